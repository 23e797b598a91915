#pragma once

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>

// A turn of the mouse wheel over the middle of a widget, as the window system delivers it: one notch away
// from the user (up, > 0) or towards the user.
inline void TurnWheel(QWidget* widget, int notches) {
    const QPointF at = QPointF(widget->rect().center());
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}
