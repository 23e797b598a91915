#include "datalog/form_log_recorder_opener.h"

#include "context/app_context.h"

DataLogWindowOpener::DataLogWindowOpener(AppContext& context)
    : ctx_(context), run_(context.dataLog, DataLogRunSeams(context)) {}

void DataLogWindowOpener::open() {
    if (window_.bringToFront())
        return;
    Form_log_recorder* window = window_.make(ctx_, run_);
    window->load();
    window->fitToScreen();
    CentreOnScreen(*window);
    window->show();
    BringToFront(*window);
}

void DataLogWindowOpener::programEnding() {
    if (run_.logging())
        run_.stop();
    run_.waitForWorkbook();
}
