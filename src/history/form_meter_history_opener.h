#pragma once

#include "history/form_meter_history.h"

#include <QPointer>

struct AppContext;

// Opens the meter history window: one at a time, shown at once and filled when the records have been read;
// a window already open is brought to the front.
class MeterHistoryWindowOpener {
public:
    explicit MeterHistoryWindowOpener(AppContext& context);
    ~MeterHistoryWindowOpener();
    MeterHistoryWindowOpener(const MeterHistoryWindowOpener&) = delete;
    MeterHistoryWindowOpener& operator=(const MeterHistoryWindowOpener&) = delete;

    void open();
    Form_meter_history* window() const { return window_; }

private:
    AppContext& ctx_;
    QPointer<Form_meter_history> window_;
};
