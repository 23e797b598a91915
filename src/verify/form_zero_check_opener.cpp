#include "verify/form_zero_check_opener.h"

#include <QGuiApplication>
#include <QScreen>

ZeroCheckWindowOpener::ZeroCheckWindowOpener(AppContext& context) : ctx_(context) {}

ZeroCheckWindowOpener::~ZeroCheckWindowOpener() {
    delete window_.data();
}

void ZeroCheckWindowOpener::open() {
    if (window_) {
        window_->raise();
        window_->activateWindow();
        return;
    }
    window_ = new Form_Zero_check(ctx_);
    window_->load();
    window_->adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        window_->move(area.center() - window_->rect().center());
    }
    window_->show();
    window_->activateWindow();
}

void ZeroCheckWindowOpener::programEnding() {
    if (window_)
        window_->stopRun();
}
