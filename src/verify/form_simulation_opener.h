#pragma once

#include "verify/form_simulation.h"

#include "platform/widget_single_window.h"

#include <functional>

struct AppContext;

// Opens the simulation window for the main window's polling, which has stopped itself first: one window
// at a time, loaded before it shows. The polling runs again once the window has loaded and again once it
// has closed; a window already open is brought to the front and the polling resumes at once.
class SimulationWindowOpener {
public:
    SimulationWindowOpener(AppContext& context, std::function<void()> restartPolling);

    void open();
    Form_simulation* window() const { return window_.get(); }

private:
    AppContext& ctx_;
    std::function<void()> restartPolling_;
    // Deleting is no close: nothing is handed back to a polling that ends with the program.
    SingleWindow<Form_simulation> window_;
};
