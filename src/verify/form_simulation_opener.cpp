#include "verify/form_simulation_opener.h"

#include "platform/widget_placement.h"

SimulationWindowOpener::SimulationWindowOpener(AppContext& context, std::function<void()> restartPolling)
    : ctx_(context), restartPolling_(std::move(restartPolling)) {}

SimulationWindowOpener::~SimulationWindowOpener() {
    // Deleting is no close: nothing is handed back to a polling that ends with the program.
    delete window_.data();
}

void SimulationWindowOpener::open() {
    if (window_) {
        BringToFront(*window_);
        if (restartPolling_)
            restartPolling_();
        return;
    }
    window_ = new Form_simulation(ctx_, restartPolling_);
    window_->load();
    if (!window_)
        return;
    window_->adjustSize();
    CentreOnScreen(*window_);
    window_->show();
    BringToFront(*window_);
}
