// A scroll area's accessible children are Qt's own (the viewport, the scroll bars that show), and an index
// past them, as a screen reader asks after a scroll bar went away, gives none instead of a read past the end;
// item views keep Qt's own table interface.
#include "platform/widget_accessibility.h"

#include <QAccessible>
#include <QGraphicsView>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

class WidgetAccessibilityTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { InstallAccessibilityRepairs(); }

    void aScrollAreaAnswersOnlyForChildrenItHas() {
        QScrollArea area;
        auto* content = new QWidget;
        content->setFixedSize(600, 100);
        area.setWidget(content);
        area.resize(300, 300);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        QAccessibleInterface* scroll = QAccessible::queryAccessibleInterface(&area);
        QVERIFY(scroll);
        QTRY_COMPARE(scroll->childCount(), 2);
        QCOMPARE(scroll->child(0)->object(), area.viewport());
        QCOMPARE(scroll->child(1)->object(), area.horizontalScrollBar()->parentWidget());
        QCOMPARE(scroll->indexOfChild(scroll->child(1)), 1);

        content->setFixedSize(100, 100); // the scroll bar goes
        QTRY_COMPARE(scroll->childCount(), 1);
        for (int index : {-1, 1, 2, 50})
            QCOMPARE(scroll->child(index), nullptr);
        QCOMPARE(scroll->child(0)->object(), area.viewport());
    }

    // The charts are graphics views: a scroll area by their class, checked the same way.
    void aGraphicsViewIsCheckedToo() {
        QGraphicsView view;
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QAccessibleInterface* graphics = QAccessible::queryAccessibleInterface(&view);
        QVERIFY(graphics);
        QCOMPARE(graphics->child(graphics->childCount()), nullptr);
    }

    void itemViewsKeepTheirTables() {
        QListWidget list;
        list.addItems({"Flow", "Total"});
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QAccessibleInterface* view = QAccessible::queryAccessibleInterface(&list);
        QVERIFY(view && view->tableInterface());
        QCOMPARE(view->tableInterface()->rowCount(), 2);
    }
};

QTEST_MAIN(WidgetAccessibilityTest)
#include "test_widget_accessibility.moc"
