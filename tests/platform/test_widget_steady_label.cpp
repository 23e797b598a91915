// A steady label's room keeps the largest size its texts have needed: a smaller text moves nothing, a
// larger one widens the room once, and a layout short of space still squeezes it.
#include "platform/widget_steady_label.h"

#include <QHBoxLayout>
#include <QTest>

class WidgetSteadyLabelTest : public QObject {
    Q_OBJECT
private slots:
    void roomKeepsTheLargestText() {
        QWidget window;
        auto* layout = new QHBoxLayout(&window);
        auto* room = new SteadyLabel(&window);
        auto* neighbour = new QLabel(QStringLiteral("COM1"), &window);
        layout->addWidget(room);
        layout->addWidget(neighbour);
        layout->addStretch();
        QLabel* label = room->label();
        label->setText(QStringLiteral("no reply since 14:03:12"));
        window.resize(600, 60);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect placed = neighbour->geometry();

        label->setText(QStringLiteral("connected")); // smaller: nothing moves
        QCoreApplication::processEvents();
        QCOMPARE(neighbour->geometry(), placed);
        QCOMPARE(label->geometry(), room->rect());

        label->setText(QStringLiteral("reconnected at 14:05:40, after a long silence")); // larger: once
        QTRY_VERIFY(neighbour->geometry().left() > placed.left());
        QVERIFY(room->width() >= label->sizeHint().width());

        // Short of space, the room gives way rather than pushing its neighbour out of the window.
        window.resize(120, 60);
        QTRY_VERIFY(room->width() < label->sizeHint().width());
        QVERIFY(neighbour->geometry().right() <= window.width());
    }

    // Texts set before the window shows count as well.
    void hintOfAHiddenRoom() {
        SteadyLabel room;
        room.label()->setText(QStringLiteral("last update 12:00:00"));
        const QSize wide = room.sizeHint();
        room.label()->setText(QStringLiteral("-"));
        QCOMPARE(room.sizeHint(), wide);
        QVERIFY(wide.width() >= room.label()->sizeHint().width());
    }
};

QTEST_MAIN(WidgetSteadyLabelTest)
#include "test_widget_steady_label.moc"
