#pragma once

#include "verify/form_simulation.h"

#include <QPointer>

#include <functional>

struct AppContext;

// Opens the simulation window for the main window's polling, which has stopped itself first: one window
// at a time, loaded before it shows. The polling runs again once the window has loaded and again once it
// has closed; a window already open is brought to the front and the polling resumes at once.
class SimulationWindowOpener {
public:
    SimulationWindowOpener(AppContext& context, std::function<void()> restartPolling);
    ~SimulationWindowOpener();
    SimulationWindowOpener(const SimulationWindowOpener&) = delete;
    SimulationWindowOpener& operator=(const SimulationWindowOpener&) = delete;

    void open();
    Form_simulation* window() const { return window_; }

private:
    AppContext& ctx_;
    std::function<void()> restartPolling_;
    QPointer<Form_simulation> window_;
};
