#include "config/form_unit_select1_opener.h"

#include <QGuiApplication>
#include <QScreen>

ConfigWindowOpener::ConfigWindowOpener(AppContext& context, Printer& printer, ConfigWindowOpeners openers)
    : ctx_(context), printer_(printer), openers_(std::move(openers)) {}

ConfigWindowOpener::~ConfigWindowOpener() {
    delete window_.data();
}

void ConfigWindowOpener::open() {
    if (window_) {
        window_->raise();
        window_->activateWindow();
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
    const QScreen* screen = window_->screen() ? window_->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The frame is not known before the window shows; leave room for a usual one.
    const QRect area = screen->availableGeometry().adjusted(0, 0, -16, -40);
    const QSize size = window_->sizeHint().expandedTo(window_->size()).boundedTo(area.size());
    window_->resize(size);
    window_->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}
