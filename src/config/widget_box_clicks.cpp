/*
 * Makes line edits act as buttons: watch() puts this object's event filter on a box, and the
 * filter turns a click or key press into a queued clicked signal.
 */
#include "config/widget_box_clicks.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>

void BoxClicks::watch(QLineEdit* box) {
    box->installEventFilter(this);
    box->setCursor(Qt::PointingHandCursor);
    box->setToolTip(QStringLiteral("Click to change"));
}

bool BoxClicks::eventFilter(QObject* watched, QEvent* event) {
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (!box || !box->isEnabled())
        return false;
    bool activated = false;
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // A release outside the box, after dragging off it, does not count.
        activated = mouse->button() == Qt::LeftButton && box->rect().contains(mouse->position().toPoint());
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        activated = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
    }
    if (activated) {
        // By the time the queued call runs, the box may be deleted, disabled or hidden, so it is
        // checked again.
        QMetaObject::invokeMethod(
            this,
            [this, target = QPointer<QLineEdit>(box)] {
                if (target && target->isEnabled() && target->isVisible())
                    emit clicked(target);
            },
            Qt::QueuedConnection);
    }
    // The event still reaches the box.
    return false;
}
