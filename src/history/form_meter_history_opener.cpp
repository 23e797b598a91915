/*
 * Raises the history window if there is one; otherwise makes it, fits it to the screen and shows
 * it before the read begins.
 */
#include "history/form_meter_history_opener.h"

MeterHistoryWindowOpener::MeterHistoryWindowOpener(AppContext& context) : ctx_(context) {}

void MeterHistoryWindowOpener::open() {
    if (window_.bringToFront())
        return;
    Form_meter_history* window = window_.make(ctx_);
    FitToScreen(*window, window->sizeHint().expandedTo(QSize(980, 560)));
    CentreOnScreen(*window);
    window->show();
    BringToFront(*window);
    window->load();
}
