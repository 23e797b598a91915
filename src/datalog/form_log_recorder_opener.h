#pragma once

#include "datalog/data_log_run.h"
#include "datalog/form_log_recorder.h"

#include "platform/widget_single_window.h"

struct AppContext;

// Owns the data logger's run for the whole program and opens its window: one at a time, loaded before it
// shows; a window already open is brought to the front. The run goes on while the window is closed.
class DataLogWindowOpener {
public:
    explicit DataLogWindowOpener(AppContext& context);

    void open();
    // The program is ending: a run in progress stops, its workbook saved and closed.
    void programEnding();

    Form_log_recorder* window() const { return window_.get(); }
    DataLogRun& run() { return run_; }

private:
    AppContext& ctx_;
    DataLogRun run_;
    SingleWindow<Form_log_recorder> window_; // after the run: the window goes before the run it shows
};
