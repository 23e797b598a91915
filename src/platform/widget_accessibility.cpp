#include "platform/widget_accessibility.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QScrollBar>

namespace {

// Qt 6.4 answers a scroll area's child past its end by reading past the end of its list of children, and
// a screen reader asks for one whenever a scroll bar went away between its count and its question (a
// window that grows to fit its content): the program then dies in QAccessibleCache::idForObject. This
// one has the same children (the viewport, the scroll bars that show, the corner widget) and answers
// none for an index it does not have.
class CheckedScrollAreaAccessible : public QAccessibleWidget {
public:
    explicit CheckedScrollAreaAccessible(QAbstractScrollArea* area)
        : QAccessibleWidget(area, QAccessible::Client) {}

    int childCount() const override { return static_cast<int>(children().size()); }

    QAccessibleInterface* child(int index) const override {
        const QWidgetList list = children();
        return index >= 0 && index < list.size() ? QAccessible::queryAccessibleInterface(list.at(index))
                                                 : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child || !child->object() || !child->object()->isWidgetType())
            return -1;
        return static_cast<int>(children().indexOf(static_cast<QWidget*>(child->object())));
    }

private:
    QWidgetList children() const {
        QWidgetList list;
        const auto* area = qobject_cast<const QAbstractScrollArea*>(object());
        if (!area)
            return list;
        if (QWidget* viewport = area->viewport())
            list << viewport;
        for (const QScrollBar* bar : {area->horizontalScrollBar(), area->verticalScrollBar()})
            if (bar && bar->isVisible() && bar->parentWidget())
                list << bar->parentWidget();
        if (QWidget* corner = area->cornerWidget(); corner && corner->isVisible())
            list << corner;
        return list;
    }
};

// Asked for each class of an object, most derived first, before Qt's own: item views and text editors keep
// Qt's interfaces (their classes come first); plain scroll areas and graphics views get the checked one.
QAccessibleInterface* ScrollAreaFactory(const QString& className, QObject* object) {
    if ((className == QLatin1String("QScrollArea") || className == QLatin1String("QAbstractScrollArea")) &&
        qobject_cast<QAbstractScrollArea*>(object))
        return new CheckedScrollAreaAccessible(static_cast<QAbstractScrollArea*>(object));
    return nullptr;
}

} // namespace

void InstallAccessibilityRepairs() {
    QAccessible::installFactory(ScrollAreaFactory);
}
