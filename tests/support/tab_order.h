#pragma once
// How a keyboard user meets a window: what Tab visits and in which order, and whether the control that has
// the focus shows it.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QList>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStringList>
#include <QTest>
#include <QTextEdit>
#include <QWidget>

namespace tab_order {

inline QString Named(const QWidget* widget) {
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(widget->metaObject()->className()),
                                       widget->objectName());
}

// What Tab visits, in order, from the window's first control: the focus chain as Qt walks it.
inline QList<QWidget*> TabChain(QWidget* window) {
    QList<QWidget*> chain;
    for (QWidget* widget = window->nextInFocusChain(); widget && widget != window;
         widget = widget->nextInFocusChain())
        if (widget->window() == window && (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy() &&
            widget->isVisibleTo(window) && widget->isEnabled())
            chain << widget;
    return chain;
}

// A control a user acts on: one that is clicked, chosen from, typed into or selected in. A box or a list
// that only shows may stay out of Tab's way (a screen reader reads it all the same).
inline bool IsControl(const QWidget* widget) {
    if (const auto* box = qobject_cast<const QLineEdit*>(widget))
        return !box->isReadOnly();
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(widget))
        return !text->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(widget))
        return !text->isReadOnly();
    if (qobject_cast<const QHeaderView*>(widget))
        return false; // worked through its view
    if (const auto* view = qobject_cast<const QAbstractItemView*>(widget))
        return view->selectionMode() != QAbstractItemView::NoSelection ||
               view->editTriggers() != QAbstractItemView::NoEditTriggers;
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QComboBox*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget) ||
           (qobject_cast<const QAbstractSlider*>(widget) && !qobject_cast<const QScrollBar*>(widget));
}

// Shown and enabled controls that Tab never reaches.
inline QStringList Unreachable(QWidget* window) {
    const QList<QWidget*> chain = TabChain(window);
    QStringList missed;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!IsControl(widget) || widget->window() != window || !widget->isVisibleTo(window) ||
            !widget->isEnabled() || widget->focusProxy() || chain.contains(widget))
            continue;
        missed << Named(widget);
    }
    return missed;
}

inline QRect Place(QWidget* widget, QWidget* window) {
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

// The child of `holder` that holds `widget` (or the widget itself).
inline QWidget* ChildHolding(QWidget* holder, QWidget* widget) {
    while (widget->parentWidget() != holder)
        widget = widget->parentWidget();
    return widget;
}

// Where Tab goes back against the reading order: to a part of the window wholly above the part it
// leaves (in the same column) or wholly left of it (in the same row). The parts compared are those of the
// two controls' nearest common holder, so a column read top to bottom before the next column is fine, as
// is a row read left to right; only a step back is a fault.
inline QStringList Backwards(QWidget* window) {
    const QList<QWidget*> chain = TabChain(window);
    QStringList faults;
    for (qsizetype i = 0; i < chain.size(); ++i) {
        for (qsizetype j = i + 1; j < chain.size(); ++j) {
            QWidget* earlier = chain[i];
            QWidget* later = chain[j];
            if (earlier->isAncestorOf(later) || later->isAncestorOf(earlier))
                continue;
            QWidget* holder = earlier->parentWidget();
            while (!holder->isAncestorOf(later))
                holder = holder->parentWidget();
            const QRect from = Place(ChildHolding(holder, earlier), window);
            const QRect to = Place(ChildHolding(holder, later), window);
            const bool sameColumn = to.left() <= from.right() && from.left() <= to.right();
            const bool sameRow = to.top() <= from.bottom() && from.top() <= to.bottom();
            if ((sameColumn && to.bottom() < from.top()) || (sameRow && to.right() < from.left())) {
                faults << QStringLiteral("Tab reaches %1 after %2, which lies below or right of it")
                              .arg(Named(later), Named(earlier));
                break; // one fault for each control is enough to find the step
            }
        }
    }
    return faults;
}

// The control as it draws itself, wherever the window has scrolled it.
inline QImage Look(QWidget* control) {
    QCoreApplication::processEvents();
    return control->grab().toImage();
}

// A box one types into shows a text cursor when it has the focus; that alone is no frame, so for those
// only the box's outermost pixels count.
inline bool TakesText(const QWidget* widget) {
    const auto* box = qobject_cast<const QLineEdit*>(widget);
    return (box && !box->isReadOnly()) || qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
           (qobject_cast<const QComboBox*>(widget) && static_cast<const QComboBox*>(widget)->isEditable());
}

inline bool EdgeDiffers(const QImage& one, const QImage& other, int edge) {
    if (one.size() != other.size())
        return true;
    for (int y = 0; y < one.height(); ++y)
        for (int x = 0; x < one.width(); ++x) {
            const bool onEdge = x < edge || y < edge || x >= one.width() - edge || y >= one.height() - edge;
            if (onEdge && one.pixel(x, y) != other.pixel(x, y))
                return true;
        }
    return false;
}

// The controls whose look does not change when Tab gives them the focus: each is seen with the focus, as
// Tab gives it, and again once the focus has moved on.
inline QStringList FocusNotShown(QWidget* window) {
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        return {QStringLiteral("the window did not become active")};
    // As after a Tab key: styles show the focus only to a keyboard user.
    window->setAttribute(Qt::WA_KeyboardFocusChange);
    const QList<QWidget*> chain = TabChain(window);
    QStringList unseen;
    for (qsizetype i = 0; i < chain.size() && chain.size() > 1; ++i) {
        QWidget* control = chain[i];
        control->setFocus(Qt::TabFocusReason);
        const QImage withFocus = Look(control);
        chain[(i + 1) % chain.size()]->setFocus(Qt::TabFocusReason);
        const QImage without = Look(control);
        const bool shown = TakesText(control) ? EdgeDiffers(withFocus, without, 3) : withFocus != without;
        if (!shown)
            unseen << Named(control);
    }
    return unseen;
}

} // namespace tab_order
