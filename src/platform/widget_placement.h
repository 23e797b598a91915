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

// The room a window has on its screen: the free area, less room for a usual frame (title bar and borders),
// which is not known before the window shows. Empty when there is no screen.
inline QRect RoomOnScreen(const QWidget& window) {
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().adjusted(0, 0, -16, -40) : QRect();
}

// Gives a window the size it wants, but no more than its screen holds.
inline void FitToScreen(QWidget& window, QSize wanted) {
    if (const QRect room = RoomOnScreen(window); !room.isEmpty())
        wanted = wanted.boundedTo(room.size());
    window.resize(wanted);
}

// Gives a window the size it wants within its screen, and puts it in the middle of the room it has.
inline void FitAndCentre(QWidget& window, QSize wanted) {
    FitToScreen(window, wanted);
    if (const QRect room = RoomOnScreen(window); !room.isEmpty())
        window.move(room.center() - QPoint(window.width() / 2, window.height() / 2));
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
