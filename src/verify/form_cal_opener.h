#pragma once

#include "verify/form_cal.h"

#include <QPointer>

struct AppContext;
class Printer;

// Opens the K-factor curve window for the configuration window's Kfactor Table button: one window at a
// time, shown in the middle of the screen, then filled from the meter while its progress shows.
class KFactorWindowOpener {
public:
    KFactorWindowOpener(AppContext& context, Printer& printer);
    ~KFactorWindowOpener();
    KFactorWindowOpener(const KFactorWindowOpener&) = delete;
    KFactorWindowOpener& operator=(const KFactorWindowOpener&) = delete;

    // A window already open is brought to the front as it is.
    void open();
    Form_cal* window() const { return window_; }

private:
    AppContext& ctx_;
    Printer& printer_;
    QPointer<Form_cal> window_;
};
