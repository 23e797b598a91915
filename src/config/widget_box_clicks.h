#pragma once

#include <QObject>

class QLineEdit;

// Turns read-only boxes into buttons for their editors: a click, or Enter or Space while the box has the
// focus, asks for a new value. The editor runs after the event has been handled, so its input box is not
// opened from inside the mouse release of the box it edits.
class BoxClicks : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void watch(QLineEdit* box);

signals:
    void clicked(QLineEdit* box);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
