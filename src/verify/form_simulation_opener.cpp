/*
 * Opens the simulation window or raises the one already there; either way restartPolling_ is
 * called, here directly or by the window's own load().
 */
#include "verify/form_simulation_opener.h"

SimulationWindowOpener::SimulationWindowOpener(AppContext& context, std::function<void()> restartPolling)
    : ctx_(context), restartPolling_(std::move(restartPolling)) {}

void SimulationWindowOpener::open() {
    if (window_.bringToFront()) {
        if (restartPolling_)
            restartPolling_();
        return;
    }
    window_.make(ctx_, restartPolling_)->load();
    // A load the meter refused closes the window.
    if (window_)
        ShowLoaded(*window_);
}
