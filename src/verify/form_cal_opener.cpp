#include "verify/form_cal_opener.h"

#include <QGuiApplication>
#include <QScreen>

KFactorWindowOpener::KFactorWindowOpener(AppContext& context, Printer& printer)
    : ctx_(context), printer_(printer) {}

KFactorWindowOpener::~KFactorWindowOpener() {
    delete window_.data();
}

void KFactorWindowOpener::open() {
    if (window_) {
        window_->raise();
        window_->activateWindow();
        return;
    }
    window_ = new Form_cal(ctx_, printer_);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // The frame is not known before the window shows; leave room for a usual one.
        const QRect area = screen->availableGeometry().adjusted(0, 0, -16, -40);
        const QSize size = window_->sizeHint().boundedTo(area.size());
        window_->resize(size);
        window_->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
    }
    // Shown before it reads, so the progress of a slow or silent meter is in sight.
    window_->show();
    window_->load();
}
