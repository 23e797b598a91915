#pragma once

#include "verify/form_cal.h"

#include "platform/widget_single_window.h"

struct AppContext;
class Printer;

// Opens the K-factor curve window for the configuration window's Kfactor Table button: one window at a
// time, shown in the middle of the screen, then filled from the meter while its progress shows.
class KFactorWindowOpener {
public:
    KFactorWindowOpener(AppContext& context, Printer& printer);

    // A window already open is brought to the front as it is.
    void open();
    Form_cal* window() const { return window_.get(); }

private:
    AppContext& ctx_;
    Printer& printer_;
    SingleWindow<Form_cal> window_;
};
