/*
 * An event filter, owned by the combo box it watches, takes wheel events from the box while its
 * list is closed and passes them to the closest enclosing scroll area.
 */
#include "platform/widget_wheel_guard.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>

namespace {

class WheelGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Wheel)
            return false;
        // The cast is unchecked, so the filter may only be installed on a QComboBox.
        auto* list = static_cast<QComboBox*>(watched);
        if (list->view() && list->view()->isVisible())
            return false;
        // Handed to the nearest scrolling area around the list, as if the list were not there.
        for (QWidget* above = list->parentWidget(); above; above = above->parentWidget()) {
            if (auto* area = qobject_cast<QAbstractScrollArea*>(above)) {
                QCoreApplication::sendEvent(area->viewport(), event);
                break;
            }
        }
        // True stops the event here even when no scroll area was found.
        return true;
    }
};

} // namespace

void KeepWheelOffClosedList(QComboBox* list) {
    list->installEventFilter(new WheelGuard(list));
}
