#pragma once

#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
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

// What a window shows, scrolled on a screen too small for every control rather than cut off. Tab passes
// over the scrolled area itself: it reaches the controls inside, and the area scrolls to the one with the
// focus.
inline QScrollArea* ScrolledWhenSmall(QWidget* window, QWidget* content, const QString& name) {
    auto* scroll = new QScrollArea(window);
    scroll->setObjectName(name);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidget(content);
    return scroll;
}

// Brings a window that is already open in front of the others.
inline void BringToFront(QWidget& window) {
    window.raise();
    window.activateWindow();
}
