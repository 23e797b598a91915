#include "datalog/form_log_recorder_opener.h"

#include "context/app_context.h"
#include "platform/widget_placement.h"

DataLogWindowOpener::DataLogWindowOpener(AppContext& context)
    : ctx_(context), run_(context.dataLog, DataLogRunSeams(context)) {}

DataLogWindowOpener::~DataLogWindowOpener() {
    // The window goes before the run it shows.
    delete window_.data();
}

void DataLogWindowOpener::open() {
    if (window_) {
        BringToFront(*window_);
        return;
    }
    window_ = new Form_log_recorder(ctx_, run_);
    window_->load();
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
