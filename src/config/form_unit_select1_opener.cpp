#include "config/form_unit_select1_opener.h"

ConfigWindowOpener::ConfigWindowOpener(AppContext& context, Printer& printer, ConfigWindowOpeners openers)
    : ctx_(context), printer_(printer), openers_(std::move(openers)) {}

void ConfigWindowOpener::open() {
    if (window_.bringToFront()) {
        window_->activate();
        return;
    }
    window_.make(ctx_, printer_, openers_)->load();
    fitToScreen();
    window_->show();
    window_->activate();
    // The first refresh shows the frames this meter has; make room for them too.
    if (window_)
        fitToScreen();
}

void ConfigWindowOpener::fitToScreen() {
    FitAndCentre(*window_, window_->sizeHint().expandedTo(window_->size()));
}
