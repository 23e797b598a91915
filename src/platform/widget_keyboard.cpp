/*
 * Adds keyboard handling to widgets that exist already. Both CloseWithEscape overloads take their
 * shortcut from Escape and differ in what it triggers, while ClickCellsWithKeys puts a CellKeys
 * filter on a grid. Shortcut and filter are children of the widget they serve, so they are deleted
 * with it.
 */
#include "platform/widget_keyboard.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QKeyEvent>
#include <QPointer>
#include <QShortcut>
#include <QTableWidget>

namespace {

QShortcut* Escape(QWidget* window) {
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    escape->setObjectName(QStringLiteral("escapeCloses"));
    return escape;
}

class CellKeys : public QObject {
public:
    explicit CellKeys(QTableWidget* grid) : QObject(grid), grid_(grid) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != grid_ || event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Space)
            return false;
        // After the key's own handling, as a click comes after its press.
        QMetaObject::invokeMethod(
            grid_,
            [grid = QPointer<QTableWidget>(grid_)] {
                // Checked when the queued call runs, as the grid may be gone or disabled by then;
                // a row or column of -1 means there is no current cell.
                if (grid && grid->isEnabled() && grid->currentRow() >= 0 && grid->currentColumn() >= 0)
                    emit grid->cellClicked(grid->currentRow(), grid->currentColumn());
            },
            Qt::QueuedConnection);
        // Consumed, so the table does not act on the key as well.
        return true;
    }

private:
    QTableWidget* grid_;
};

} // namespace

void CloseWithEscape(QWidget* window, QAbstractButton* exit) {
    // The button is the connection's context, so the captured pointer is not used after the button
    // is deleted.
    QObject::connect(Escape(window), &QShortcut::activated, exit, [exit] {
        if (exit->isEnabled() && exit->isVisible())
            exit->click();
    });
}

void ClickCellsWithKeys(QTableWidget* grid) {
    grid->installEventFilter(new CellKeys(grid));
}

void CloseWithEscape(QWidget* window) {
    QObject::connect(Escape(window), &QShortcut::activated, window, &QWidget::close);
}

void ShowFocusFrame(QAbstractScrollArea* view) {
    // Only the focused state is styled: without the focus the view keeps the style's own frame.
    view->setStyleSheet(
        view->styleSheet() +
        QStringLiteral("QAbstractScrollArea:focus { border: 2px solid palette(highlight); }"));
}
