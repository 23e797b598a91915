#include "verify/form_cal_opener.h"

#include "platform/widget_placement.h"

KFactorWindowOpener::KFactorWindowOpener(AppContext& context, Printer& printer)
    : ctx_(context), printer_(printer) {}

KFactorWindowOpener::~KFactorWindowOpener() {
    delete window_.data();
}

void KFactorWindowOpener::open() {
    if (window_) {
        BringToFront(*window_);
        return;
    }
    window_ = new Form_cal(ctx_, printer_);
    FitAndCentre(*window_, window_->sizeHint());
    // Shown before it reads, so the progress of a slow or silent meter is in sight.
    window_->show();
    window_->load();
}
