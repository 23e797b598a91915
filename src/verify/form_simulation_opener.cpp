#include "verify/form_simulation_opener.h"

#include <QGuiApplication>
#include <QScreen>

SimulationWindowOpener::SimulationWindowOpener(AppContext& context, std::function<void()> restartPolling)
    : ctx_(context), restartPolling_(std::move(restartPolling)) {}

SimulationWindowOpener::~SimulationWindowOpener() {
    // Deleting is no close: nothing is handed back to a polling that ends with the program.
    delete window_.data();
}

void SimulationWindowOpener::open() {
    if (window_) {
        window_->raise();
        window_->activateWindow();
        if (restartPolling_)
            restartPolling_();
        return;
    }
    window_ = new Form_simulation(ctx_, restartPolling_);
    window_->load();
    if (!window_)
        return;
    window_->adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        window_->move(area.center() - window_->rect().center());
    }
    window_->show();
    window_->activateWindow();
}
