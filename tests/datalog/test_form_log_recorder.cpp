// The data logger's window in the running program: opened from the main window behind the password gate,
// the sample time lists, the workbook's name, the grid's readings, the start refused without a selection,
// and a run that goes on, with the real timers, while the window is closed.
#include "datalog/data_log_format.h"
#include "datalog/data_log_settings.h"
#include "datalog/form_log_recorder_opener.h"
#include "datalog/log_grid.h"
#include "support/fake_spreadsheet.h"
#include "support/locale_scope.h"
#include "support/main_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

// The main program with a data logger window wired to its button, and an office in memory behind
// it. The opener is declared after the fixture because it works on the fixture's context, and so
// it is destroyed before it. The button's callback captures `this`, so the rig must not move.
struct LogWindowRig {
    FakeSpreadsheet office; // outlives the context whose office host hands it out
    MainFixture f;
    QTemporaryDir logDir;
    std::unique_ptr<DataLogWindowOpener> opener;

    LogWindowRig() {
        // Set before the opener exists, so that a run started through it writes to the fake office
        // and not to an installed one.
        f.ctx->spreadsheets.setFactory(FakeSpreadsheet::factoryFor(office));
        opener = std::make_unique<DataLogWindowOpener>(*f.ctx);
        MainWindowOpeners openers;
        openers.dataLogger = [this] { opener->open(); };
        f.window->setOpeners(openers);
    }

    // With the meter identified, through the main window's button and its password.
    Form_log_recorder* openFromMainWindow() {
        if (!f.startRunning())
            return nullptr;
        // The answer has to be waiting before the click, because the click is what brings up the
        // password box.
        f.prompter.inputAnswers << "4093";
        f.window->findChild<QPushButton*>("Command_log")->click();
        return opener->window();
    }
    // Straight from the opener: enough where no meter reading is needed.
    Form_log_recorder* open() {
        opener->open();
        return opener->window();
    }

    // Looks a control up by its object name and type in the window that is open now. The window
    // has to exist, and a name that belongs to another type of control gives null.
    template <class T> T* child(const char* name) const {
        return opener->window()->findChild<T*>(QString::fromLatin1(name));
    }
    QPushButton* button(const char* name) const { return child<QPushButton>(name); }
    // Reads what a control shows, whichever type it is: a text box first, then a drop-down list,
    // and otherwise a label. A name that fits none of the three must not be passed, since the
    // label is used without a check.
    QString text(const char* name) const {
        if (auto* box = child<QPlainTextEdit>(name))
            return box->toPlainText();
        if (auto* list = child<QComboBox>(name))
            return list->currentText();
        return child<QLabel>(name)->text();
    }
    QStringList sampleLists() const { return {text("Combo_hr"), text("Combo_min"), text("Combo_sec")}; }
    QTableWidget& grid() const { return *child<QTableWidget>("MSFlexGrid1"); }
    // A table cell that was never filled has no item, so it is reported as empty text.
    QString cell(int row, int column) const {
        const QTableWidgetItem* item = grid().item(row, column);
        return item ? item->text() : QString();
    }
    // Adds to the selection row by row, as a user's clicks would, and leaves the rows already
    // selected. Rows count from 0 in the order of the catalogue's loggable parameters.
    void selectRows(std::initializer_list<int> rows) {
        auto* list = child<QListWidget>("lstParms");
        for (int row : rows)
            list->item(row)->setSelected(true);
    }
};

} // namespace

class FormLogRecorderTest : public QObject {
    Q_OBJECT
private slots:
    void opensFromTheMainWindowWithTheLoggableParameters() {
        LogWindowRig rig;
        Form_log_recorder* window = rig.openFromMainWindow();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        // The last box shown is the password, so nothing else was asked or reported on the way to
        // the window.
        QCOMPARE(rig.f.prompter.shown.last().kind, QString("password"));
        QCOMPARE(window->windowTitle(), Form_main::MainCaption());

        const Catalogue& catalogue = rig.f.ctx->catalogue;
        QCOMPARE(catalogue.LoggableParams.size(), size_t(7));
        auto* list = rig.child<QListWidget>("lstParms");
        QCOMPARE(list->count(), 7);
        // Row i of the list stands for entry i of LoggableParams. selectRows() and the tests that
        // use it depend on this order.
        for (int i = 0; i < list->count(); ++i) {
            const int number = catalogue.LoggableParams[size_t(i)];
            QCOMPARE(list->item(i)->text(), catalogue.param(number)->Name);
            QVERIFY(!list->item(i)->text().isEmpty());
            QVERIFY(!list->item(i)->isSelected());
        }
        QCOMPARE(rig.text("lblStatus"), QString("Logging: Off"));
        // The ampersand marks the shortcut letter and is part of the text that Qt returns, so it
        // has to appear in the comparison.
        QCOMPARE(rig.button("btnDataLogEnable")->text(), QString("St&art Data Logging"));
        QCOMPARE(rig.button("Command_exit")->text(), QString("E&xit"));
        QVERIFY(rig.button("Command_exit")->isEnabled());
        QCOMPARE(rig.text("txtDataLogFilename"), StoredLogFileName(rig.f.settings));
        // The grid has one row for each selected parameter, so it starts without any.
        QCOMPARE(rig.grid().rowCount(), 0);

        // The button again brings the same window forward.
        rig.f.window->findChild<QPushButton*>("Command_log")->click();
        QCOMPARE(rig.opener->window(), window);
    }

    void storedSampleTimeFillsTheLists_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("lists");
        // The lists show two digits each: 5400 seconds become 01, 30 and 00. The largest time,
        // 90060, needs the last entry of all three.
        QTest::newRow("seconds") << "45" << QStringList{"00", "00", "45"};
        QTest::newRow("hours and minutes") << "5400" << QStringList{"01", "30", "00"};
        QTest::newRow("largest") << "90060" << QStringList{"24", "60", "60"};
    }
    void storedSampleTimeFillsTheLists() {
        QFETCH(QString, stored);
        QFETCH(QStringList, lists);
        LogWindowRig rig;
        // Stored before the window opens, because that is when the lists are filled from it.
        rig.f.settings.setValue(kSampleTimeSection, kSampleTimeKey, stored);
        Form_log_recorder* window = rig.open();
        QVERIFY(window);
        // The entries are counted from zero: 0 to 24 hours make 25, and 0 to 60 minutes or seconds
        // make 61.
        QCOMPARE(rig.child<QComboBox>("Combo_hr")->count(), 25);
        QCOMPARE(rig.child<QComboBox>("Combo_min")->count(), 61);
        QCOMPARE(rig.child<QComboBox>("Combo_sec")->count(), 61);
        QCOMPARE(rig.sampleLists(), lists);
        QCOMPARE(QString::number(window->sampleSeconds()), stored);

        // Exit keeps the lists' time for the next time.
        rig.f.settings.setValue(kSampleTimeSection, kSampleTimeKey, "7");
        rig.button("Command_exit")->click();
        QCOMPARE(rig.f.settings.value(kSampleTimeSection, kSampleTimeKey, QString()), stored);
        // The window goes away through the event loop and not within the click, so the test has to
        // wait for it.
        QTRY_VERIFY(!rig.opener->window());
    }

    void secondsListCannotMakeTheTimeZero_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("seconds");
        QTest::addColumn<int>("sampleSeconds");
        // With 45 there are no hours or minutes to fall back on, so choosing 00 seconds is turned
        // into 01. With 65 the minute remains, and with 3605 the hour, so 00 is allowed and gives
        // 60 and 3600.
        QTest::newRow("nothing else") << "45"
                                      << "01" << 1;
        QTest::newRow("a minute") << "65"
                                  << "00" << 60;
        QTest::newRow("an hour") << "3605"
                                 << "00" << 3600;
    }
    void secondsListCannotMakeTheTimeZero() {
        QFETCH(QString, stored);
        QFETCH(QString, seconds);
        QFETCH(int, sampleSeconds);
        LogWindowRig rig;
        rig.f.settings.setValue(kSampleTimeSection, kSampleTimeKey, stored);
        Form_log_recorder* window = rig.open();
        QVERIFY(window);
        // Entry 0 is 00 seconds. Setting it from code sets off the same change handling as a
        // user's choice.
        rig.child<QComboBox>("Combo_sec")->setCurrentIndex(0);
        QCOMPARE(rig.text("Combo_sec"), seconds);
        QCOMPARE(window->sampleSeconds(), sampleSeconds);
        // The run has to hold the corrected time too, or the window would show one interval and
        // the log would use another.
        QCOMPARE(rig.opener->run().sampleSeconds(), sampleSeconds);
    }

    void fileChoice_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QStringList>("messages");
        // An empty answer stands for a cancelled file box. It is passed over without a message,
        // whereas a name with the wrong extension is refused with one.
        QTest::newRow("cancelled") << "" << false << QStringList();
        QTest::newRow("not a workbook")
            << "/data/flow.txt" << false << QStringList{"Log Filename needs to be an Excel type"};
        QTest::newRow("xls") << "/data/flow.xls" << true << QStringList();
        QTest::newRow("xlsx") << "/data/flow.xlsx" << true << QStringList();
    }
    void fileChoice() {
        QFETCH(QString, answer);
        QFETCH(bool, taken);
        QFETCH(QStringList, messages);
        LogWindowRig rig;
        // A known name is stored first, so that a refused choice can be seen to leave it alone.
        const QString before = rig.logDir.filePath("before.xls");
        rig.f.settings.setValue(kLogFileSection, kLogFileKey, before);
        QVERIFY(rig.open());
        rig.f.prompter.fileAnswers << answer;
        for (const QString& message : messages)
            rig.f.prompter.expect(message);
        rig.button("Command_excel_file_select")->click();

        QCOMPARE(rig.f.prompter.shown.first().kind, QString("file"));
        // The file box starts from the name in use.
        QCOMPARE(rig.f.prompter.shown.first().text, before);
        QCOMPARE(rig.f.prompter.messageTexts(), messages);
        for (const ScriptedPrompter::Shown& box : rig.f.prompter.shown)
            if (box.kind == "message")
                QCOMPARE(box.title, QString("Q-7300View"));
        // A choice that is taken has to reach the window, the shared state and the settings alike.
        // One that is refused or cancelled changes none of the three.
        const QString now = taken ? answer : before;
        QCOMPARE(rig.text("txtDataLogFilename"), now);
        QCOMPARE(rig.f.ctx->dataLog.LogFileName, now);
        QCOMPARE(rig.f.settings.value(kLogFileSection, kLogFileKey, QString()), now);
    }

    // The grid shows a second reading of each selected parameter in the user's format; the log keeps the
    // first. A failed reading is logged as such and leaves the value shown before.
    void gridShowsTheSelectedParametersValues() {
        LogWindowRig rig;
        Form_log_recorder* window = rig.openFromMainWindow();
        QVERIFY(window);
        const std::vector<qint16>& loggable = rig.f.ctx->catalogue.LoggableParams;
        const int first = loggable[0], second = loggable[1];
        // Set before the rows are selected, so that a reading made on selection already finds
        // these values.
        rig.f.sim.meter->setParam(first, "12.5");
        rig.f.sim.meter->setParam(second, "-0.75");
        rig.selectRows({0, 1});
        // The selection is kept as parameter numbers in list order, and LogValues below follows
        // that same order.
        QCOMPARE(rig.f.ctx->dataLog.LogSelection, QList<int>({first, second}));
        QCOMPARE(rig.grid().rowCount(), 2);

        struct Case {
            const char* locale;
            QString first, second;
        };
        // The display format drops the zero before the separator, so -0.75 shows as -.75, or as
        // -,75 where the locale has a decimal comma.
        for (const Case& c : {Case{"C", "12.5", "-.75"}, Case{kDecimalCommaLocale, "12,5", "-,75"}}) {
            const LocaleScope scope(c.locale);
            if (!scope.active())
                QSKIP(
                    "the decimal-comma locale de_DE.UTF-8 is not installed (scripts/setup.sh generates it)");
            // The grid is refreshed again under each locale, because the cells hold finished text
            // that would otherwise keep the separator of the pass before.
            window->UpdateLogGrid();
            QCOMPARE(rig.cell(0, 0), QString::number(first));
            QCOMPARE(rig.cell(1, 0), QString::number(second));
            QCOMPARE(rig.cell(0, 2), c.first);
            QCOMPARE(rig.cell(1, 2), c.second);
        }
        const ParamDef* def = rig.f.ctx->catalogue.param(first);
        QVERIFY(rig.cell(0, 1).startsWith(def->Name + " ["));
        QCOMPARE(rig.cell(0, 1), LogHeading(rig.f.ctx->catalogue, rig.f.ctx->reads.units(), first));
        // The logged values are numbers, so neither the display format nor the locale changes
        // them.
        QCOMPARE(rig.f.ctx->dataLog.LogValues, QList<double>({12.5, -0.75}));

        const QString shownBefore = rig.cell(1, 2);
        // Only the replies to the second parameter's read command are dropped, so the first one
        // still reads 12.5 in the same refresh.
        rig.f.sim.meter->dropReplies(-1, "R " + std::to_string(second));
        window->UpdateLogGrid();
        // Replies are restored right after the refresh, so that later traffic with the meter goes
        // through normally.
        rig.f.sim.meter->dropReplies(0);
        // The log and the grid part here: the log must not repeat an old value as if it were new,
        // while the grid goes on showing the last good one, -,75.
        QCOMPARE(rig.f.ctx->dataLog.LogValues, QList<double>({12.5, DataLogShared::kNotRead}));
        QCOMPARE(rig.cell(1, 2), shownBefore);
    }

    // Exit while the grid's timer waits for the meter: the window stays until that refresh has ended, then
    // closes by itself with the sample time kept.
    void exitWaitsForARunningRefresh() {
        LogWindowRig rig;
        Form_log_recorder* window = rig.openFromMainWindow();
        QVERIFY(window);
        const int last = int(rig.f.ctx->catalogue.LoggableParams.size()) - 1;
        const std::string read = "R " + std::to_string(rig.f.ctx->catalogue.LoggableParams.back());
        rig.selectRows({last});
        // Changes the time before Exit. Two minutes with the 5 seconds already in the list make
        // the 125 checked at the end.
        rig.child<QComboBox>("Combo_min")->setCurrentIndex(2);
        // The slow reply holds the refresh open long enough for the polling timer to fire while it
        // is still waiting.
        rig.f.sim.meter->delayReplies(-1, 60, read);

        bool stayedOpen = false;
        // Owned by the window, so it goes when the window does and cannot fire afterwards.
        auto* poll = new QTimer(window);
        QObject::connect(poll, &QTimer::timeout, [&] {
            // The read command among those the meter received shows that the refresh has begun.
            // Clicking before that would test an ordinary exit.
            if (!rig.f.sim.commands().contains(QString::fromStdString(read)))
                return;
            // Stopped before the click, so that Exit is pressed once and not again at the next
            // poll.
            poll->stop();
            rig.button("Command_exit")->click();
            // Noted right after the click, while the refresh is still running. The window is
            // checked for null first, in case the click had closed it.
            stayedOpen = rig.opener->window() && rig.opener->window()->isVisible();
        });
        poll->start(5);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.opener->window(), 20000);
        QVERIFY(stayedOpen);
        QCOMPARE(rig.f.settings.value(kSampleTimeSection, kSampleTimeKey, QString()), QString("125"));
    }

    void startWithNothingSelectedIsRefused() {
        LogWindowRig rig;
        QVERIFY(rig.open());
        rig.f.prompter.expect("Please choose at least one parameter to log");
        rig.button("btnDataLogEnable")->click();
        // Exactly one message, and the checks below show that the window's state, its button and
        // the shared flag are as they were before the click.
        QCOMPARE(rig.f.prompter.messageTexts(), QStringList{"Please choose at least one parameter to log"});
        QCOMPARE(rig.f.prompter.shown.last().title, QString("Note"));
        QVERIFY(!rig.f.ctx->dataLog.LoggingOn);
        QCOMPARE(rig.text("lblStatus"), QString("Logging: Off"));
        QCOMPARE(rig.button("btnDataLogEnable")->text(), QString("St&art Data Logging"));
        QVERIFY(rig.button("Command_exit")->isEnabled());
    }

    // With the real timers: the run samples each second, reads the meter itself once the window is
    // closed, and the window opened again finds it running and shows its lines.
    void closingTheWindowKeepsLogging() {
        LogWindowRig rig;
        const QString path = rig.logDir.filePath("flow.xls");
        // The file name and a one second interval are stored before the window opens, so the run
        // can start without going through the lists or the file box.
        rig.f.settings.setValue(kLogFileSection, kLogFileKey, path);
        rig.f.settings.setValue(kSampleTimeSection, kSampleTimeKey, "1");
        Form_log_recorder* window = rig.openFromMainWindow();
        QVERIFY(window);
        const int number = rig.f.ctx->catalogue.LoggableParams[0];
        rig.f.sim.meter->setParam(number, "12.5");
        rig.selectRows({0});
        // Reads the meter once now, so that the first line, written as logging starts, already
        // holds 12.5.
        window->UpdateLogGrid();

        rig.button("btnDataLogEnable")->click();
        QVERIFY(rig.f.ctx->dataLog.LoggingOn);
        QCOMPARE(rig.text("lblStatus"), QString("Logging: On"));
        QCOMPARE(rig.button("btnDataLogEnable")->text(), QString("St&op Data Logging"));
        // Exit is disabled during a run, which is why the test closes the window itself further
        // down and does not press the button.
        QVERIFY(!rig.button("Command_exit")->isEnabled());
        QVERIFY(rig.text("Text_log").contains("12.5"));
        // The sample time stays as the run started: no list takes a pick while it logs.
        for (const char* name : {"Combo_hr", "Combo_min", "Combo_sec"})
            QVERIFY2(!rig.child<QComboBox>(name)->isEnabled(), name);

        window->close();
        QTRY_VERIFY(!rig.opener->window());
        QVERIFY(rig.f.ctx->dataLog.LoggingOn);
        // Only the run reads the meter now; its lines follow the meter's new value.
        rig.f.sim.meter->setParam(number, "7.4");
        QTRY_VERIFY_WITH_TIMEOUT(LogText(rig.f.ctx->dataLog).contains("7.4"), 20000);

        // The run belongs to the opener and not to the window, so this new window joins the run
        // that is still going.
        QVERIFY(rig.open());
        QVERIFY(rig.f.ctx->dataLog.LoggingOn);
        QCOMPARE(rig.text("lblStatus"), QString("Logging: On"));
        QVERIFY(!rig.button("Command_exit")->isEnabled());
        QCOMPARE(rig.sampleLists(), QStringList({"00", "00", "01"}));
        // The new window's list is filled from the shared selection, so the logged parameter is
        // marked without being picked again.
        QVERIFY(rig.child<QListWidget>("lstParms")->item(0)->isSelected());
        QCOMPARE(rig.text("txtDataLogFilename"), path);
        // Both values have to be there: 12.5 was logged before the window closed and 7.4 while
        // there was none. The text log keeps only eight lines, so this has to be checked soon
        // after the value changes.
        const QString shown = rig.text("Text_log");
        QVERIFY2(shown.contains("12.5") && shown.contains("7.4"), qPrintable(shown));
        QVERIFY(!shown.contains("-1000000000"));

        // The same button stops the run, also from a window other than the one that started it.
        rig.button("btnDataLogEnable")->click();
        QVERIFY(!rig.f.ctx->dataLog.LoggingOn);
        QCOMPARE(rig.text("lblStatus"), QString("Logging: Off"));
        QVERIFY(rig.button("Command_exit")->isEnabled());
        QVERIFY(rig.child<QComboBox>("Combo_sec")->isEnabled());
        // stop hands the save to the workbook's thread, so the file can be looked for only after
        // this wait.
        rig.opener->run().waitForWorkbook();
        QVERIFY(QFileInfo::exists(path));
    }
};

// These tests create real widgets, which need a full application object and not just an event
// loop.
QTEST_MAIN(FormLogRecorderTest)
#include "test_form_log_recorder.moc"
