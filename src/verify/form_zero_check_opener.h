#pragma once

#include "verify/form_zero_check.h"

#include <QPointer>

struct AppContext;

// Opens the zero verification window: one at a time, loaded before it shows; a window already open is
// brought to the front.
class ZeroCheckWindowOpener {
public:
    explicit ZeroCheckWindowOpener(AppContext& context);
    ~ZeroCheckWindowOpener();
    ZeroCheckWindowOpener(const ZeroCheckWindowOpener&) = delete;
    ZeroCheckWindowOpener& operator=(const ZeroCheckWindowOpener&) = delete;

    void open();
    // The program is ending: a run in progress stops at once.
    void programEnding();
    Form_Zero_check* window() const { return window_; }

private:
    AppContext& ctx_;
    QPointer<Form_Zero_check> window_;
};
