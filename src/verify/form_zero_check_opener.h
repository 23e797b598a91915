#pragma once

#include "verify/form_zero_check.h"

#include "platform/widget_single_window.h"

struct AppContext;

// Opens the zero verification window: one at a time, loaded before it shows; a window already open is
// brought to the front.
class ZeroCheckWindowOpener {
public:
    explicit ZeroCheckWindowOpener(AppContext& context);

    void open();
    // The program is ending: a run in progress stops at once.
    void programEnding();
    Form_Zero_check* window() const { return window_.get(); }

private:
    AppContext& ctx_;
    SingleWindow<Form_Zero_check> window_;
};
