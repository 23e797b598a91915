#include "verify/form_zero_check_opener.h"

#include "platform/widget_placement.h"

ZeroCheckWindowOpener::ZeroCheckWindowOpener(AppContext& context) : ctx_(context) {}

ZeroCheckWindowOpener::~ZeroCheckWindowOpener() {
    delete window_.data();
}

void ZeroCheckWindowOpener::open() {
    if (window_) {
        BringToFront(*window_);
        return;
    }
    window_ = new Form_Zero_check(ctx_);
    window_->load();
    window_->adjustSize();
    CentreOnScreen(*window_);
    window_->show();
    BringToFront(*window_);
}

void ZeroCheckWindowOpener::programEnding() {
    if (window_)
        window_->stopRun();
}
