/*
 * Drives a shown Form_error_list with simulated keys and checks two promises: its text box takes
 * no edits, and Escape hides the window while its text survives until the next show. The controls
 * are found by object name, so renaming one in the form breaks these tests.
 */
#include "main/form_error_list.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

class TestFormErrorList : public QObject {
    Q_OBJECT
private slots:
    void typingChangesNothing();
    void escapeHidesTheWindow_data();
    void escapeHidesTheWindow();
};

void TestFormErrorList::typingChangesNothing() {
    Form_error_list list;
    list.show();
    auto* text = list.findChild<QPlainTextEdit*>(QStringLiteral("Text_error_list"));
    QVERIFY(text);
    const QString before = text->toPlainText();
    text->setFocus();
    // Delete needs text after the cursor and Backspace needs text before it. At the wrong end of
    // the text either key would change nothing even in an editable box, and the check would prove
    // nothing.
    text->moveCursor(QTextCursor::Start);

    QTest::keyClicks(text, QStringLiteral("99 = typed"));
    QTest::keyClick(text, Qt::Key_Delete);
    QTest::keyClick(text, Qt::Key_Return);
    text->moveCursor(QTextCursor::End);
    QTest::keyClick(text, Qt::Key_Backspace);
    QTest::keyClick(text, Qt::Key_V, Qt::ControlModifier);

    QVERIFY(text->isReadOnly());
    QCOMPARE(text->toPlainText(), before);
    QVERIFY(list.isVisible());
}

// Escape closes the list whichever control has the focus, and the list comes back as it was.
void TestFormErrorList::escapeHidesTheWindow_data() {
    // The column holds object names; they are looked up as plain QWidget because the two rows name
    // controls of different types.
    QTest::addColumn<QString>("focused");
    QTest::newRow("text box") << "Text_error_list";
    QTest::newRow("Exit button") << "Command_exit";
}

void TestFormErrorList::escapeHidesTheWindow() {
    QFETCH(QString, focused);

    Form_error_list list;
    list.show();
    auto* target = list.findChild<QWidget*>(focused);
    QVERIFY(target);
    const QString shown = list.findChild<QPlainTextEdit*>(QStringLiteral("Text_error_list"))->toPlainText();

    QTest::keyClick(target, Qt::Key_Escape);

    QVERIFY(list.isHidden());
    list.show();
    QCOMPARE(list.findChild<QPlainTextEdit*>(QStringLiteral("Text_error_list"))->toPlainText(), shown);
}

QTEST_MAIN(TestFormErrorList)
#include "test_form_error_list.moc"
