#pragma once

#include "config/form_unit_select1.h"

#include "platform/widget_single_window.h"

struct AppContext;
class Printer;

// Opens the configuration window for the main window's Configure button: one window at a time, loaded,
// shown in the middle of the screen and through its first activation before open() returns.
class ConfigWindowOpener {
public:
    ConfigWindowOpener(AppContext& context, Printer& printer, ConfigWindowOpeners openers = {});

    // A window already open is brought to the front, which counts as an activation.
    void open();
    form_unit_select1* window() const { return window_.get(); }

private:
    void fitToScreen();

    AppContext& ctx_;
    Printer& printer_;
    ConfigWindowOpeners openers_;
    SingleWindow<form_unit_select1> window_;
};
