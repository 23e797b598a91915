#pragma once

#include "platform/widget_placement.h"

#include <QPointer>

#include <utility>

// The one window of a kind the program keeps open: a second opening brings it to the front instead of
// making another. The window may close and delete itself at any time, even inside its own load, so every
// step after making it asks whether it is still there. Whatever is still open goes with the holder.
template <typename Window> class SingleWindow {
public:
    SingleWindow() = default;
    ~SingleWindow() { delete window_.data(); }
    SingleWindow(const SingleWindow&) = delete;
    SingleWindow& operator=(const SingleWindow&) = delete;

    // True when the window was open and is now in front: the opening is done.
    bool bringToFront() {
        if (!window_)
            return false;
        BringToFront(*window_);
        return true;
    }
    template <typename... Args> Window* make(Args&&... args) {
        window_ = new Window(std::forward<Args>(args)...);
        return window_;
    }

    Window* get() const { return window_; }
    Window* operator->() const { return window_; }
    Window& operator*() const { return *window_; }
    explicit operator bool() const { return !window_.isNull(); }

private:
    QPointer<Window> window_;
};

// Shows a window that has loaded at the size of what it holds, in the middle of its screen and in front.
inline void ShowLoaded(QWidget& window) {
    window.adjustSize();
    CentreOnScreen(window);
    window.show();
    BringToFront(window);
}
