/*
 * Holds the logging run for the whole program and shows it in a window that comes and goes.
 */
#include "datalog/form_log_recorder_opener.h"

#include "context/app_context.h"

DataLogWindowOpener::DataLogWindowOpener(AppContext& context)
    : ctx_(context), run_(context.dataLog, DataLogRunSeams(context)) {}

void DataLogWindowOpener::open() {
    if (window_.bringToFront())
        return;
    window_.make(ctx_, run_)->load();
    // The window may be gone once load() returns, so it is asked for again.
    if (!window_)
        return;
    window_->fitToScreen();
    CentreOnScreen(*window_);
    window_->show();
    BringToFront(*window_);
}

void DataLogWindowOpener::programEnding() {
    if (run_.logging())
        run_.stop();
    run_.waitForWorkbook();
}
