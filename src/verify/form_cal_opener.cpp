#include "verify/form_cal_opener.h"

KFactorWindowOpener::KFactorWindowOpener(AppContext& context, Printer& printer)
    : ctx_(context), printer_(printer) {}

void KFactorWindowOpener::open() {
    if (window_.bringToFront())
        return;
    Form_cal* window = window_.make(ctx_, printer_);
    FitAndCentre(*window, window->sizeHint());
    // Shown before it reads, so the progress of a slow or silent meter is in sight.
    window->show();
    window->load();
}
