/*
 * Loads a new window before showing it, tests the pointer again in between, and passes the
 * program's end on.
 */
#include "verify/form_zero_check_opener.h"

ZeroCheckWindowOpener::ZeroCheckWindowOpener(AppContext& context) : ctx_(context) {}

void ZeroCheckWindowOpener::open() {
    if (window_.bringToFront())
        return;
    window_.make(ctx_)->load();
    if (window_)
        ShowLoaded(*window_);
}

void ZeroCheckWindowOpener::programEnding() {
    if (window_)
        window_->stopRun();
}
