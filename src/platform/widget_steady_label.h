#pragma once

#include <QLabel>
#include <QWidget>

// A label whose text changes all the time (a clock, a count, a state) without moving or laying out what
// is around it. The label sits in a room of its own that asks its layout for the largest size any of its
// texts has needed so far: a new text no larger than that reaches the room only, and the window lays out
// nothing again; a larger one widens the room once. A layout short of space still squeezes the room, and
// the text is then cut.
class SteadyLabel : public QWidget {
    Q_OBJECT
public:
    explicit SteadyLabel(QWidget* parent = nullptr);

    QLabel* label() const { return label_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* label_;
    mutable QSize widest_;
};
