#pragma once

#include "platform/widget_single_window.h"

#include <QLayout>
#include <QWidget>

struct AppContext;

// Opens one of the windows behind the configuration window's buttons (the serial bus settings, the service
// parameter list): one at a time, loaded afresh at each opening, in the middle of the screen. A window
// already open comes to the front. The window shows before its load reads the meter, so a slow meter
// never leaves the user looking at nothing.
template <typename Window> class ToolWindowOpener {
public:
    explicit ToolWindowOpener(AppContext& context) : ctx_(context) {}

    void open() {
        if (window_.bringToFront())
            return;
        window_.make(ctx_);
        centre();
        window_->show();
        window_->load();
        // The load shows the fields the meter has; the window has grown by them.
        if (window_ && window_->isVisible())
            centre();
    }
    Window* window() const { return window_.get(); }

private:
    void centre() {
        if (QLayout* layout = window_->layout())
            layout->activate();
        if (window_->layout() && window_->layout()->sizeConstraint() != QLayout::SetFixedSize)
            FitToScreen(*window_, window_->sizeHint().expandedTo(window_->minimumSizeHint()));
        CentreOnScreen(*window_);
    }

    AppContext& ctx_;
    SingleWindow<Window> window_;
};
