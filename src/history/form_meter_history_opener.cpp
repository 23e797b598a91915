#include "history/form_meter_history_opener.h"

#include "platform/widget_placement.h"

MeterHistoryWindowOpener::MeterHistoryWindowOpener(AppContext& context) : ctx_(context) {}

MeterHistoryWindowOpener::~MeterHistoryWindowOpener() {
    delete window_.data();
}

void MeterHistoryWindowOpener::open() {
    if (window_) {
        BringToFront(*window_);
        return;
    }
    window_ = new Form_meter_history(ctx_);
    FitToScreen(*window_, window_->sizeHint().expandedTo(QSize(980, 560)));
    CentreOnScreen(*window_);
    window_->show();
    BringToFront(*window_);
    window_->load();
}
