#pragma once

#include "history/form_meter_history.h"

#include "platform/widget_single_window.h"

struct AppContext;

// Opens the meter history window: one at a time, shown at once and filled when the records have been read;
// a window already open is brought to the front.
class MeterHistoryWindowOpener {
public:
    explicit MeterHistoryWindowOpener(AppContext& context);

    void open();
    Form_meter_history* window() const { return window_.get(); }

private:
    AppContext& ctx_;
    SingleWindow<Form_meter_history> window_;
};
