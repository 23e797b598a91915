#pragma once

#include "config/form_unit_select1.h"

#include <QPointer>

struct AppContext;
class Printer;

// Opens the configuration window for the main window's Configure button: one window at a time, loaded,
// shown in the middle of the screen and through its first activation before open() returns.
class ConfigWindowOpener {
public:
    ConfigWindowOpener(AppContext& context, Printer& printer, ConfigWindowOpeners openers = {});
    ~ConfigWindowOpener();
    ConfigWindowOpener(const ConfigWindowOpener&) = delete;
    ConfigWindowOpener& operator=(const ConfigWindowOpener&) = delete;

    // A window already open is brought to the front, which counts as an activation.
    void open();
    form_unit_select1* window() const { return window_; }

private:
    void fitToScreen();

    AppContext& ctx_;
    Printer& printer_;
    ConfigWindowOpeners openers_;
    QPointer<form_unit_select1> window_;
};
