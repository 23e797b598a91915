#include "config/form_unit_select1_opener.h"

#include "platform/widget_placement.h"

ConfigWindowOpener::ConfigWindowOpener(AppContext& context, Printer& printer, ConfigWindowOpeners openers)
    : ctx_(context), printer_(printer), openers_(std::move(openers)) {}

ConfigWindowOpener::~ConfigWindowOpener() {
    delete window_.data();
}

void ConfigWindowOpener::open() {
    if (window_) {
        BringToFront(*window_);
        window_->activate();
        return;
    }
    window_ = new form_unit_select1(ctx_, printer_, openers_);
    window_->load();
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
