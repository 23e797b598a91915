// Escape does what the window's Exit does, from any control of the window, and nothing while Exit is
// disabled; Enter and Space on a grid's cell do what a click on it does.
#include "platform/widget_keyboard.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

class WidgetKeyboardTest : public QObject {
    Q_OBJECT

private slots:
    void escapeDoesWhatExitDoes() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* box = new QLineEdit(&window);
        auto* exit = new QPushButton(QStringLiteral("Exit"), &window);
        layout->addWidget(box);
        layout->addWidget(exit);
        int exits = 0;
        connect(exit, &QPushButton::clicked, &window, [&exits] { ++exits; });
        CloseWithEscape(&window, exit);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        box->setFocus();

        exit->setEnabled(false); // work in hand: Exit waits, so does Escape
        QTest::keyClick(box, Qt::Key_Escape);
        QCOMPARE(exits, 0);

        exit->setEnabled(true);
        QTest::keyClick(box, Qt::Key_Escape);
        QCOMPARE(exits, 1);
    }

    void keysClickTheCurrentCell() {
        QTableWidget grid(3, 3);
        ClickCellsWithKeys(&grid);
        grid.show();
        QVERIFY(QTest::qWaitForWindowActive(&grid));
        QSignalSpy clicks(&grid, &QTableWidget::cellClicked);
        grid.setCurrentCell(1, 2);
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space})
            QTest::keyClick(&grid, key);
        QTest::keyClick(&grid, Qt::Key_A); // any other key is the grid's own
        QTRY_COMPARE(clicks.size(), 3);
        QTest::qWait(0);
        QCOMPARE(clicks.size(), 3);
        for (const QList<QVariant>& click : clicks)
            QCOMPARE(click, (QList<QVariant>{1, 2}));
    }
};

QTEST_MAIN(WidgetKeyboardTest)
#include "test_widget_keyboard.moc"
