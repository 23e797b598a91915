// The service parameter list window in the running program: its lists at load, Display Parameters, the
// scan on its real 100 ms timer, a value changed by a click, the log and Exit.
#include "config/form_param_list.h"
#include "config/form_tool_window_opener.h"
#include "context_rig.h"

#include <QFile>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

namespace {

struct ListWindowRig : ContextRig {
    using ContextRig::ContextRig;
    std::unique_ptr<ToolWindowOpener<Form1>> opener;

    Form1* open() {
        if (!start())
            return nullptr;
        opener = std::make_unique<ToolWindowOpener<Form1>>(*ctx);
        opener->open();
        return opener->window();
    }
    QTableWidget* grid(const char* name) const {
        return opener->window()->findChild<QTableWidget*>(QString::fromLatin1(name));
    }
    QString cell(const char* name, int row, int column) const {
        const QTableWidgetItem* item = grid(name)->item(row, column);
        return item ? item->text() : QString();
    }
    void click(const char* button) const {
        opener->window()->findChild<QPushButton*>(QString::fromLatin1(button))->click();
    }
    // A click on a cell of the parameter grid, as the grid reports it.
    void clickCell(int row, int column) const {
        QTableWidget* list = grid("MSFlexGrid2");
        list->setCurrentCell(row, column);
        emit list->cellClicked(row, column);
    }
};

} // namespace

class FormParamListTest : public QObject {
    Q_OBJECT
private slots:
    void loadListsEveryParameterAndReadsNothing() {
        ListWindowRig rig;
        Form1* window = rig.open();
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QString("Form Entry"));
        QTableWidget* list = rig.grid("MSFlexGrid2");
        QVERIFY(list->rowCount() >= 65);
        QCOMPARE(rig.cell("MSFlexGrid2", 2, 0), QString("0"));
        QCOMPARE(rig.cell("MSFlexGrid2", 2, 1), QString("Flow Eng"));
        QCOMPARE(rig.cell("MSFlexGrid2", 17, 1), QString("Tot_low"));
        QCOMPARE(rig.cell("MSFlexGrid2", 64, 0), QString("247"));
        QCOMPARE(rig.cell("MSFlexGrid2", 64, 1), QString("Status2"));
        QCOMPARE(rig.cell("MSFlexGrid2", 17, 2), QString());
        QVERIFY(list->isRowHidden(0) && list->isRowHidden(1));
        QCOMPARE(rig.cell("MSFlexGrid1", 16, 1), QString("Gas Temp(K)"));
        QVERIFY(!window->scanOn());
        QVERIFY(window->findChild<QPushButton*>("Command_change")->isHidden());
        QTest::qWait(300);
        QCOMPARE(rig.sim.commands(), QStringList());
    }

    // Every listed parameter read in order, the scan started afterwards and the units refreshed; a change
    // asked for meanwhile is refused.
    void displayParametersReadsTheList() {
        ListWindowRig rig;
        Form1* window = rig.open();
        QVERIFY(window);
        rig.sim.meter->setParam(18, "0.987654321");
        rig.sim.meter->setParam(0, "125.048");
        bool busySeen = false;
        bool progressSeen = false;
        rig.sim.atCommand("R 10", window, [&] {
            busySeen = window->serviceListBusy();
            progressSeen = window->findChild<QProgressBar*>("barListProgress")->isVisible();
            // The click reads the units, so it is queued; the late reply below makes the window handle
            // its events, the click among them, inside this very read.
            QMetaObject::invokeMethod(
                window, [&] { rig.clickCell(17, 2); }, Qt::QueuedConnection);
        });
        rig.sim.meter->delayReplies(1, 50, "R 10");
        rig.click("Command_display");
        QVERIFY(busySeen);
        QVERIFY(progressSeen);
        QCOMPARE(rig.prompter.shown.size(), 0);
        QVERIFY(!window->serviceListBusy());
        QVERIFY(window->scanOn());

        QStringList expected;
        for (int slot = 0; slot < 63; ++slot)
            expected << QStringLiteral("R %1").arg(window->lists().ServiceParamList[slot].Number, 3, 10,
                                                   QLatin1Char('0'));
        // In this order, with the unit refresh of the refused click (every click on the list has one) in
        // between.
        const QStringList reads = rig.sim.distinctCommands();
        qsizetype at = 0;
        for (const QString& command : reads)
            if (at < expected.size() && command == expected[at])
                ++at;
        QCOMPARE(at, expected.size());
        QCOMPARE(reads.first(), QString("R 000"));
        QCOMPARE(rig.writes(), QStringList());
        QCOMPARE(rig.cell("MSFlexGrid2", 17, 2), QString("0.98765432"));
        QCOMPARE(rig.cell("MSFlexGrid2", 2, 2), QString("125.05 SCFM"));
        QCOMPARE(rig.cell("MSFlexGrid2", 34, 2), QString("760 mmHG"));
        QCOMPARE(rig.cell("MSFlexGrid2", 22, 2), QString(" MK3 V5.21"));
        QVERIFY(!window->findChild<QProgressBar*>("barListProgress")->isVisible());
    }

    // The scan on its real timer: names and values fill the left grid, and a variable without a value or
    // without a reply shows its failure text until the meter answers again.
    void scanRunsOnItsTimer() {
        ListWindowRig rig;
        Form1* window = rig.open();
        QVERIFY(window);
        rig.click("Command1");
        QVERIFY(window->scanOn());
        QTRY_VERIFY_WITH_TIMEOUT(rig.cell("MSFlexGrid1", 2, 2).endsWith(" SCFM"), 5000);
        QCOMPARE(rig.cell("MSFlexGrid1", 2, 1), QString("FlowEng"));
        QTRY_VERIFY_WITH_TIMEOUT(!rig.cell("MSFlexGrid1", 16, 2).isEmpty(), 5000);

        rig.sim.meter->valuelessReplies(-1, "R 20");
        QTRY_COMPARE_WITH_TIMEOUT(rig.cell("MSFlexGrid1", 10, 2), QString("----"), 5000);
        rig.sim.meter->dropReplies(-1, "R 20");
        QTRY_COMPARE_WITH_TIMEOUT(rig.cell("MSFlexGrid1", 10, 2), QString("No resp/"), 5000);
        rig.sim.meter->dropReplies(0);
        rig.sim.meter->valuelessReplies(0);
        QTRY_VERIFY_WITH_TIMEOUT(rig.cell("MSFlexGrid1", 10, 2).endsWith(" SCF"), 5000);
        QCOMPARE(rig.writes(), QStringList());

        rig.click("Command1");
        QVERIFY(!window->scanOn());
        QTest::qWait(200); // a pass under way ends
        rig.sim.meter->clearTranscript();
        QTest::qWait(300);
        QCOMPARE(rig.sim.commands(), QStringList());
    }

    // Only a value cell of a listed parameter asks for a value; the answer is written as typed, re-read,
    // and the scan runs again. No answer leaves the scan off.
    void valueChangeByClick_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QStringList>("writes");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<bool>("scanOn");
        QTest::newRow("value cell") << 17 << 2 << "0.5" << true << QStringList{"S 018 0.5"} << "0.5" << true;
        QTest::newRow("refused by the meter")
            << 64 << 2 << "3" << true << QStringList{"S 247 3"} << "0" << true;
        QTest::newRow("empty answer") << 17 << 2 << QString() << true << QStringList{} << QString() << false;
        QTest::newRow("name column") << 17 << 1 << "0.5" << false << QStringList{} << QString() << true;
        QTest::newRow("heading row") << 1 << 2 << "0.5" << false << QStringList{} << QString() << true;
        QTest::newRow("past the list") << 65 << 2 << "0.5" << false << QStringList{} << QString() << true;
    }
    void valueChangeByClick() {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, answer);
        QFETCH(bool, asked);
        ListWindowRig rig;
        Form1* window = rig.open();
        QVERIFY(window);
        rig.sim.meter->setReadOnly(247, true);
        QTableWidget* list = rig.grid("MSFlexGrid2");
        if (row >= list->rowCount())
            list->setRowCount(row + 1); // a grid with rows to spare past the list
        rig.click("Command1");          // the scan on
        rig.prompter.inputAnswers << answer;
        rig.clickCell(row, column);
        QCOMPARE(rig.prompter.shown.size(), asked ? 1 : 0);
        if (asked) {
            QCOMPARE(rig.prompter.shown[0].text, QString("Enter Value"));
            QCOMPARE(rig.prompter.shown[0].title, QString("ALV7300View"));
            QCOMPARE(rig.prompter.shown[0].defaultText, QString());
        }
        QTEST(rig.sim.distinctWrites(), "writes");
        QTEST(rig.cell("MSFlexGrid2", row, 2), "cell");
        QTEST(window->scanOn(), "scanOn");
        // Every click on the list refreshes the units.
        QVERIFY(rig.sim.commands().contains("R 022"));
    }

    // A real mouse click on a value cell.
    void mouseClickOnAValue() {
        ListWindowRig rig;
        Form1* window = rig.open();
        QVERIFY(window);
        QTableWidget* list = rig.grid("MSFlexGrid2");
        list->scrollToItem(list->item(17, 1));
        const QRect cell = list->visualRect(list->model()->index(17, 2));
        rig.prompter.inputAnswers << "0.25";
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
        QTRY_COMPARE(rig.cell("MSFlexGrid2", 17, 2), QString("0.25"));
        QCOMPARE(rig.writes(), QStringList{"S 018 0.25"});
    }

    void printComLogWritesTheLog() {
        ListWindowRig rig;
        Form1* window = rig.open();
        QVERIFY(window);
        QTemporaryDir dir;
        const QString path = dir.filePath("log.txt");
        rig.prompter.inputAnswers << path;
        rig.click("Command_print_log");
        QCOMPARE(rig.prompter.shown.value(0).text, QString("Enter Log Filename"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("R 022"));
    }

    // Exit while the list is read from a slow meter: the window hides at once, the reading stops, and the
    // window goes once the read in progress has ended.
    void exitDuringDisplayParameters() {
        ListWindowRig rig;
        Form1* window = rig.open();
        QVERIFY(window);
        QPointer<Form1> alive(window);
        rig.sim.meter->delayReplies(-1, 20);
        bool hiddenAtOnce = false;
        rig.sim.atCommand("R 5", window, [&] {
            // Queued: the window's events run inside this read's (late) reply wait.
            QMetaObject::invokeMethod(
                window,
                [&] {
                    rig.click("Command3");
                    hiddenAtOnce = window->isHidden();
                },
                Qt::QueuedConnection);
        });
        rig.click("Command_display");
        QTRY_VERIFY_WITH_TIMEOUT(alive.isNull(), 5000);
        QVERIFY(hiddenAtOnce);
        const QStringList reads = rig.sim.distinctCommands();
        QVERIFY(reads.size() < 10);
        rig.sim.meter->clearTranscript();
        QTest::qWait(300);
        QCOMPARE(rig.sim.commands(), QStringList());
    }
};

QTEST_MAIN(FormParamListTest)
#include "test_form_param_list.moc"
