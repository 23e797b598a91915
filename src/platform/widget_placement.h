#pragma once

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

// Puts a window in the middle of the screen's free area, as a newly opened window of the program stands.
inline void CentreOnScreen(QWidget& window) {
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window.move(screen->availableGeometry().center() - window.rect().center());
}

// Brings a window that is already open in front of the others.
inline void BringToFront(QWidget& window) {
    window.raise();
    window.activateWindow();
}
