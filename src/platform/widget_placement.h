#pragma once

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

// Puts a window in the middle of its screen's free area, as a newly opened window of the program stands; a
// window as tall or wide as that area starts at its edge, with its title bar in sight.
inline void CentreOnScreen(QWidget& window) {
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The frame once the window shows; before that the window alone, and the frame adds little.
    const QSize frame = window.frameGeometry().size();
    window.move(std::max(area.left(), area.left() + (area.width() - frame.width()) / 2),
                std::max(area.top(), area.top() + (area.height() - frame.height()) / 2));
}

// Gives a window the size it wants, but no more than its screen's free area holds with room for the frame
// (title bar and borders), which is not known before the window shows.
inline void FitToScreen(QWidget& window, QSize wanted) {
    if (const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen())
        wanted = wanted.boundedTo(screen->availableGeometry().adjusted(0, 0, -16, -40).size());
    window.resize(wanted);
}

// Brings a window that is already open in front of the others.
inline void BringToFront(QWidget& window) {
    window.raise();
    window.activateWindow();
}
