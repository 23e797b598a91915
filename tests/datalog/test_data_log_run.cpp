// A logging run against a spreadsheet office in memory, on a clock the test moves: the rows and their
// elapsed seconds, the headings and blocks, the start checks, the overwrite question, the saves off the
// window's thread, the .xls row limit, and the readings it takes while no window does.
#include "catalogue/param_catalogue.h"
#include "datalog/data_log_format.h"
#include "datalog/data_log_run.h"
#include "datalog/data_log_settings.h"
#include "link/meter_units.h"
#include "platform/clock.h"
#include "support/fake_spreadsheet.h"
#include "support/locale_scope.h"
#include "support/scripted_prompter.h"

#include <QFile>
#include <QSemaphore>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <map>

namespace {

// The run together with what it works on: its clock, prompter, office and meter are all held here,
// so a test can set each one and look at it afterwards. `run` is declared last and so destroyed
// first, while the host, the clock and the meter map it uses still exist. The reading lambda
// captures `this`, so the rig has to stay where it was built.
struct RunRig {
    QTemporaryDir dir;
    QString fileName = dir.filePath("flow_log.xls");
    ManualClock clock{QDateTime(QDate(2024, 3, 5), QTime(13, 45, 30))};
    ScriptedPrompter prompter;
    FakeSpreadsheet office;
    SpreadsheetHost host{FakeSpreadsheet::factoryFor(office)};
    DataLogShared shared;
    // 71.26 shows the rounding to one decimal in the text log, 3.5e6 shows that a large value is
    // written out without an exponent, and a number that is not in the map, such as 99, acts as a
    // parameter that cannot be read.
    std::map<int, double> meter{{0, 124.5}, {12, 71.26}, {20, 3.5e6}};
    QList<int> reads;
    std::unique_ptr<DataLogRun> run;

    // A small limit lets a test fill a workbook with a few samples instead of the tens of
    // thousands an .xls sheet holds.
    explicit RunRig(qsizetype rowLimit = DataLogWorkbook::kXlsRows) {
        DataLogRun::Seams seams{host,
                                clock,
                                prompter,
                                [this](int number) {
                                    // The request is noted before the lookup, so a reading that
                                    // fails is counted in `reads` as well.
                                    reads << number;
                                    const auto value = meter.find(number);
                                    return value == meter.end() ? DataLogShared::kNotRead : value->second;
                                },
                                [](int number) { return QStringLiteral("P%1 [u]").arg(number); },
                                rowLimit};
        run = std::make_unique<DataLogRun>(shared, std::move(seams));
    }
    // Selects and reads at once, so the first sample that start() takes already has values. Tests
    // that need a selection without values call shared.select() themselves.
    void select(const QList<int>& numbers) {
        shared.select(numbers);
        run->readValues();
    }
    // One second of the run: the clock moves, the meter is read, the tick runs.
    void second() {
        // The order matters: the clock moves first so that the row is stamped with the new second,
        // and the meter is read before the tick so that the row holds this second's values and not
        // those of the second before.
        clock.advanceMs(1000);
        run->readValues();
        run->tick();
    }
    // Every cell of every workbook the run added, by workbook in order.
    QList<QMap<QString, QVariant>> workbooks() {
        // The rows are written on the workbook's own thread, so the office's books may be looked
        // at only once that thread has finished what was queued.
        run->waitForWorkbook();
        QList<QMap<QString, QVariant>> out;
        // A saved workbook still counts here as long as its path is empty: rowsEveryFiveSeconds
        // finds its one workbook this way after the save.
        for (const FakeSpreadsheet::Book& book : office.books)
            if (book.path.isEmpty())
                out << book.cells.value("Sheet1");
        return out;
    }
};

} // namespace

class DataLogRunTest : public QObject {
    Q_OBJECT
private slots:
    // The minutes and seconds lists run up to 60 and not 59, so the largest choice is 24 * 3600 +
    // 60 * 60 + 60 = 90060. It has to split back into 24, 60 and 60, not carry over into a 25th
    // hour.
    void sampleTimeSplits_data() {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("hours");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("rest");
        QTest::newRow("45 s") << 45 << 0 << 0 << 45;
        QTest::newRow("1.5 h") << 5400 << 1 << 30 << 0;
        QTest::newRow("the largest choice") << 90060 << 24 << 60 << 60;
        QTest::newRow("zero") << 0 << 0 << 0 << 0;
        QTest::newRow("beyond the lists") << 999999 << 24 << 60 << 60;
    }
    void sampleTimeSplits() {
        QFETCH(int, seconds);
        QFETCH(int, hours);
        QFETCH(int, minutes);
        QFETCH(int, rest);
        const SampleTimeParts parts = SplitSampleTime(seconds);
        QCOMPARE(parts, (SampleTimeParts{hours, minutes, rest}));
        // Putting the parts together again gives the time back, except above the largest choice:
        // 999999 splits into 24, 60 and 60 and returns as 90060.
        QCOMPARE(SampleSecondsOf(parts), std::min(seconds, kMaxSampleSeconds));
    }

    // Every loggable parameter's heading carries its own unit: the meter's current unit by its kind, its
    // fixed text, or empty brackets, whatever parameter comes before it.
    void headingsOfTheLoggableParameters() {
        Catalogue catalogue;
        BuildCatalogue(catalogue, "MK3 V5.21");
        CurrentUnits units;
        // Four different names, so that a unit taken from the wrong kind, or left over from the
        // parameter before, shows up in the heading.
        units.FlowUnitName = "SCFM";
        units.TotalUnitName = "SCF";
        units.TempUnitName = "Deg F";
        units.VelocityUnitName = "SFPM";
        // A fixed count keeps the loop below from passing on an empty list, and makes a change to
        // the loggable parameters fail here first.
        QCOMPARE(catalogue.LoggableParams.size(), std::size_t(7));
        QSet<qint32> kinds;
        for (qint16 number : catalogue.LoggableParams) {
            const ParamDef& def = catalogue.ParamTable[number];
            kinds << def.UnitKind;
            // The expected unit is worked out here from the parameter's kind, separately from
            // LogHeading. A kind outside these five gets empty brackets.
            const QString expected = def.UnitKind == UnitKinds::Flow          ? "SCFM"
                                     : def.UnitKind == UnitKinds::Total       ? "SCF"
                                     : def.UnitKind == UnitKinds::Temperature ? "Deg F"
                                     : def.UnitKind == UnitKinds::Velocity    ? "SFPM"
                                     : def.UnitKind == UnitKinds::FixedText   ? def.UnitText
                                                                              : "";
            QCOMPARE(LogHeading(catalogue, units, number), def.Name + " [" + expected + "]");
        }
        QVERIFY(kinds.contains(UnitKinds::Flow)); // the list holds the flow itself
        // A number without a parameter gives an empty name and an empty unit, which leaves the
        // space and the brackets.
        QCOMPARE(LogHeading(catalogue, units, 9999), QString(" []"));
    }

    void rowsEveryFiveSeconds() {
        // Runs under a locale with a decimal comma, so that the points expected in the text line
        // below prove that the log does not follow the locale.
        DECIMAL_COMMA_OR_SKIP(comma);
        RunRig rig;
        rig.select({0, 12, 20});
        // start() takes the first sample itself. With the eleven seconds that follow, samples fall
        // at 0, 5 and 10 seconds, and the eleventh second adds none.
        QVERIFY(rig.run->start(rig.fileName, 5));
        for (int s = 0; s < 11; ++s)
            rig.second();
        rig.run->stop();

        const auto books = rig.workbooks();
        QCOMPARE(books.size(), 1);
        const QMap<QString, QVariant>& cells = books[0];
        // Row 9 is the heading row. Columns A and B are the two times, and the parameters follow
        // from C in the order selected: 0 in C, 12 in D and 20 in E.
        QCOMPARE(cells.value("A9").toString(), QString("Time Stamp"));
        QCOMPARE(cells.value("B9").toString(), QString("Time (sec)"));
        QCOMPARE(cells.value("C9").toString(), QString("P0 [u]"));
        QCOMPARE(cells.value("E9").toString(), QString("P20 [u]"));
        for (int row = 1; row < 9; ++row)
            QVERIFY(!cells.contains(QString("A%1").arg(row)));
        // At the start, then every five seconds.
        const QDateTime start(QDate(2024, 3, 5), QTime(13, 45, 30));
        // Sample i is in row 10 + i. For i = 2 that is row 12, stamped 13:45:40, with 10 elapsed
        // seconds.
        for (int i = 0; i < 3; ++i) {
            const QString row = QString::number(10 + i);
            QCOMPARE(cells.value("A" + row).toDateTime(), start.addSecs(5 * i));
            QCOMPARE(cells.value("B" + row).toDouble(), 5.0 * i);
            QCOMPARE(cells.value("C" + row).toDouble(), 124.5);
            QCOMPARE(cells.value("E" + row).toDouble(), 3.5e6);
        }
        QVERIFY(!cells.contains("A13"));
        // The formatting has to cover exactly the rows written: the date format runs over the
        // three samples, and the centring takes in the heading row and all five columns.
        QVERIFY(rig.office.calls.contains("format A10:A12 m/d/yy h:mm:ss"));
        QVERIFY(rig.office.calls.contains("width 0 18"));
        QVERIFY(rig.office.calls.contains("width 5 11"));
        QVERIFY(rig.office.calls.contains("centre A9:E12"));
        QVERIFY(rig.office.calls.contains("save " + rig.fileName));
        // stop() closes the workbook as well as saving it. workbooks() has already waited, so the
        // close is finished by now.
        QCOMPARE(rig.office.openBooks(), 0);
        // The text line has one decimal for each value, so 71.26 becomes 71.3, with two spaces
        // after each value and a carriage return and line feed at the end.
        QCOMPARE(rig.shared.LogTextLines[0], QString("3/5/24 13:45:30  124.5  71.3  3500000.0  \r\n"));
        QCOMPARE(rig.shared.LogTextCount, 3);
        QCOMPARE(rig.prompter.messageTexts(), QStringList());
    }

    // Twelve samples are taken, from 13:45:30 to 13:45:41. Keeping eight drops the first four, so
    // the oldest line left is the one at 13:45:34.
    void theTextLogKeepsTheLastEight() {
        RunRig rig;
        rig.select({0});
        QVERIFY(rig.run->start(rig.fileName, 1));
        for (int s = 0; s < 11; ++s)
            rig.second();
        // Each line ends in a line break, so a plain split would give an empty ninth part after
        // the last one.
        const QStringList lines = LogText(rig.shared).split("\r\n", Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 8);
        QVERIFY(lines.first().startsWith("3/5/24 13:45:34"));
        QVERIFY(lines.last().startsWith("3/5/24 13:45:41"));
    }

    void stopAndStartAgainAsksToOverwrite_data() {
        QTest::addColumn<bool>("overwrite");
        QTest::newRow("ok") << true;
        QTest::newRow("cancel") << false;
    }
    void stopAndStartAgainAsksToOverwrite() {
        QFETCH(bool, overwrite);
        RunRig rig;
        rig.select({0});
        QVERIFY(rig.run->start(rig.fileName, 1));
        rig.second();
        rig.run->stop();
        // The question depends on the file being on disk, and the save runs on another thread.
        // Without this wait the second start could come before the file exists and ask nothing.
        rig.run->waitForWorkbook();
        QVERIFY(QFile::exists(rig.fileName));

        rig.prompter.expect("File " + rig.fileName + " already exists. Do you want to overwrite it?");
        rig.prompter.messageAnswers = {overwrite ? PromptAnswer::Ok : PromptAnswer::Cancel};
        const bool started = rig.run->start(rig.fileName, 1);
        QCOMPARE(rig.prompter.strictViolations(), QString());
        // The answer decides both the return value and the shared flag, and a cancelled start has
        // to leave the flag off, as stop() set it.
        QCOMPARE(started, overwrite);
        QCOMPARE(rig.shared.LoggingOn, overwrite);
        if (!overwrite)
            return;
        QCOMPARE(rig.run->row(), 11); // the heading at row 9 again, the first sample at row 10
        rig.run->stop();
        const auto books = rig.workbooks();
        // Overwriting adds a new workbook and does not go on in the first one, so its heading is
        // at row 9 again and its elapsed time starts from zero.
        QCOMPARE(books.size(), 2);
        QCOMPARE(books[1].value("A9").toString(), QString("Time Stamp"));
        QCOMPARE(books[1].value("B10").toDouble(), 0.0);
    }

    // A new block for a new selection, and values that were never read for it written as not read,
    // never as the old parameters' values under the new headings.
    void selectionChangeStartsABlock() {
        RunRig rig;
        rig.select({0});
        QVERIFY(rig.run->start(rig.fileName, 1));
        rig.second();
        // Goes past the rig's select(), which would read the meter at once. Here the new selection
        // has to be logged once before anything was read for it.
        rig.shared.select({12, 99});
        rig.run->selectionChanged();
        // A tick without a reading: it writes row 14 while both new parameters are still unread.
        // The next second() reads the meter first, so row 15 has 71.26 for parameter 12.
        rig.run->tick();
        rig.second();
        rig.run->stop();

        const QMap<QString, QVariant> cells = rig.workbooks().value(0);
        QCOMPARE(cells.value("C10").toDouble(), 124.5);
        QCOMPARE(cells.value("C11").toDouble(), 124.5);
        // Row 12 stays blank between the two blocks. The new heading follows in row 13 and its
        // samples begin in row 14.
        QVERIFY(!cells.value("A12").isValid());
        QCOMPARE(cells.value("C13").toString(), QString("P12 [u]"));
        QCOMPARE(cells.value("D13").toString(), QString("P99 [u]"));
        QCOMPARE(cells.value("C14").toDouble(), DataLogShared::kNotRead);
        QCOMPARE(cells.value("D14").toDouble(), DataLogShared::kNotRead);
        QCOMPARE(cells.value("C15").toDouble(), 71.26);
        // Parameter 99 is not in the meter's map, so it is logged as not read even after the meter
        // has been asked for it.
        QCOMPARE(cells.value("D15").toDouble(), DataLogShared::kNotRead);
    }

    void startChecks_data() {
        // The text is compared by its ending, because the folder messages begin with a temporary
        // path that differs from run to run.
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QString>("told");
        QTest::addColumn<QString>("title");
        QTest::newRow("nothing selected") << "selection"
                                          << "Please choose at least one parameter to log"
                                          << "Note";
        QTest::newRow("zero sample time") << "time"
                                          << "Sample Time Interval is zero, select it and try again"
                                          << "Q-7300View";
        QTest::newRow("folder not wanted") << "decline"
                                           << "does not exist.?\rDo you wish to create it?"
                                           << "Q-7300View";
        QTest::newRow("folder cannot be made") << "blocked"
                                               << "Error creating folder, Err = 0003"
                                               << "Q-7300View";
    }
    void startChecks() {
        QFETCH(QString, problem);
        QFETCH(QString, told);
        QFETCH(QString, title);
        RunRig rig;
        if (problem != "selection")
            rig.select({0});
        QString fileName = rig.fileName;
        rig.prompter.messageAnswers = {PromptAnswer::Ok};
        // The folder `new` does not exist, so the start has to ask, and the answer No ends it
        // there.
        if (problem == "decline") {
            fileName = rig.dir.filePath("new/log.xlsx");
            rig.prompter.messageAnswers = {PromptAnswer::No};
        }
        if (problem == "blocked") {
            // A plain file stands where a folder would have to be, so making `file/sub` fails for
            // any user. Two boxes follow: the question, answered Yes, and then the error.
            QFile blocker(rig.dir.filePath("file"));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            fileName = rig.dir.filePath("file/sub/log.xlsx");
            rig.prompter.messageAnswers = {PromptAnswer::Yes, PromptAnswer::Ok}; // make it: it cannot be
        }
        QVERIFY(!rig.run->start(fileName, problem == "time" ? 0 : 5));
        QVERIFY(!rig.shared.LoggingOn);
        // The checks come before the office is used at all, so a refused start leaves no workbook
        // behind.
        QVERIFY(rig.office.calls.isEmpty());
        // The last box is the one compared, since the blocked folder shows its question before the
        // error.
        QVERIFY2(rig.prompter.shown.last().text.endsWith(told), qPrintable(rig.prompter.shown.last().text));
        QCOMPARE(rig.prompter.shown.last().title, title);
    }

    void missingFolderIsMadeOnRequest() {
        RunRig rig;
        rig.select({0});
        // Two levels are missing, so one answer has to be enough to make both `a` and `b`.
        const QString fileName = rig.dir.filePath("a/b/log.xlsx");
        rig.prompter.messageAnswers = {PromptAnswer::Yes};
        QVERIFY(rig.run->start(fileName, 5));
        QCOMPARE(rig.prompter.messageTexts(), QStringList{"Directory :" + rig.dir.filePath("a/b/") +
                                                          " does not exist.?\rDo you wish to "
                                                          "create it?"});
        QCOMPARE(QDir(rig.dir.filePath("a/b")).entryList(QDir::Files), QStringList()); // no test file left
    }

    // The save runs on the workbook's thread: samples taken while it is under way are queued and
    // written after it, none lost.
    void samplesDuringASaveAreKept() {
        RunRig rig;
        rig.select({0});
        // `saving` tells the test that the save has begun, and `release` holds the save until the
        // test lets it go. The time limits on both keep a failure from hanging the program.
        QSemaphore saving, release;
        rig.office.onSave = [&] {
            saving.release();
            release.tryAcquire(1, 30'000);
        };
        QVERIFY(rig.run->start(rig.fileName, 1));
        rig.run->save();
        QVERIFY(saving.tryAcquire(1, 30'000)); // the save is under way, holding the office
        for (int s = 0; s < 5; ++s)
            rig.second(); // returns: the window's thread does not wait for the office
        // One permit is used by each save. The save made by stop() goes through the same hook, so
        // more than one is needed or it would wait out its 30 seconds.
        release.release(10);
        rig.run->stop();
        const QMap<QString, QVariant> cells = rig.workbooks().value(0);
        // Row 10 is the sample from the start, and rows 11 to 15 are the five taken while the
        // office was held.
        for (int row = 10; row <= 15; ++row)
            QCOMPARE(cells.value(QString("B%1").arg(row)).toDouble(), double(row - 10));
        QFile saved(rig.fileName);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The first save began with only the starting sample taken. Finding B15 in the file shows
        // that it was saved again after the queued rows were written.
        QVERIFY(saved.readAll().contains("B15=5"));
    }

    void xlsRowLimitContinuesInAFollowOn() {
        RunRig rig(14); // rows 9 to 14: a heading and five samples a workbook
        rig.select({0});
        QVERIFY(rig.run->start(rig.fileName, 1));
        for (int s = 0; s < 11; ++s)
            rig.second(); // twelve samples in all
        rig.run->stop();

        const auto books = rig.workbooks();
        // Twelve samples at five to a workbook make 5, 5 and 2, so the third workbook has only
        // rows 10 and 11 filled.
        QCOMPARE(books.size(), 3);
        QList<double> elapsed;
        for (const auto& cells : books) {
            QCOMPARE(cells.value("A9").toString(), QString("Time Stamp"));
            // Row 14 is the last one a workbook may use. The next sample has to go to a new
            // workbook and not to row 15.
            QVERIFY(!cells.contains("A15"));
            for (int row = 10; row <= 14; ++row)
                if (cells.contains(QString("B%1").arg(row)))
                    elapsed << cells.value(QString("B%1").arg(row)).toDouble();
        }
        // The elapsed seconds count on from one workbook to the next: the second begins at 5 and
        // the third at 10.
        QCOMPARE(elapsed, (QList<double>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
        QVERIFY(QFile::exists(rig.dir.filePath("flow_log_2.xls")));
        QVERIFY(QFile::exists(rig.dir.filePath("flow_log_3.xls")));
        // The switch is also told in the text log, with the full path of the workbook in which the
        // rows go on.
        QVERIFY(LogText(rig.shared).contains("continues in " + rig.dir.filePath("flow_log_3.xls")));
    }

    void followOnNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("part");
        QTest::addColumn<QString>("followOn");
        // Part 1 keeps the name as it is. Later parts put their number before the extension, whose
        // case is kept, and a dot in the folder's name must not be taken for the extension's.
        QTest::newRow("first") << "/data/log.xls" << 1 << "/data/log.xls";
        QTest::newRow("second") << "/data/log.xls" << 2 << "/data/log_2.xls";
        QTest::newRow("dots in the folder") << "/data.v2/log.XLS" << 3 << "/data.v2/log_3.XLS";
    }
    void followOnNames() {
        QFETCH(QString, name);
        QFETCH(int, part);
        QFETCH(QString, followOn);
        QCOMPARE(FollowOnFileName(name, part), followOn);
    }

    void failedSaveIsToldAndLoggingGoesOn() {
        RunRig rig;
        rig.select({0});
        rig.office.saveError = "read-only";
        rig.prompter.messageAnswers = {PromptAnswer::Ok};
        QVERIFY(rig.run->start(rig.fileName, 1));
        rig.run->save();
        // The result of the save comes from the workbook's thread, so the message can be checked
        // only after this wait.
        rig.run->waitForWorkbook();
        QCOMPARE(rig.prompter.messageTexts(),
                 QStringList{rig.fileName + " was not saved.\r\rPossible cause is insufficient permission or "
                                            "file is read-only.\rPlease try changing folder or file name."});
        QVERIFY(rig.shared.LoggingOn);
        rig.second();
        // One line from the start and one from the second after the failure: a failed save does
        // not end the run.
        QCOMPARE(rig.shared.LogTextCount, 2);
    }

    // Without an office the text log still runs; every save and the close say they failed.
    void withoutAnOfficeTheTextLogRuns() {
        RunRig rig;
        // The rig's constructor has already given the host a working office, so this has to
        // replace it before the run starts.
        rig.host.setFactory(FakeSpreadsheet::missing("LibreOffice is not installed."));
        rig.prompter.messageAnswers = {PromptAnswer::Ok, PromptAnswer::Ok}; // the save, then the close
        rig.select({0});
        QVERIFY(rig.run->start(rig.fileName, 1));
        rig.second();
        QCOMPARE(rig.shared.LogTextCount, 2);
        rig.run->stop();
        rig.run->waitForWorkbook();
        const QStringList told = rig.prompter.messageTexts();
        // stop() both saves and closes, and each of them fails with a message of its own, the save
        // first.
        QCOMPARE(told.size(), 2);
        QVERIFY(told[0].startsWith(rig.fileName + " was not saved."));
        QCOMPARE(told[1], QString("Error closing file "));
        QCOMPARE(rig.prompter.shown.last().title, QString("Error"));
        QCOMPARE(rig.prompter.shown.last().icon, PromptIcon::Warning);
    }

    // With no window taking the readings, the run reads its parameters itself every second, so the rows
    // follow the meter; its real timers run here.
    void logsOnItsOwnTimersWithoutAWindow() {
        RunRig rig;
        // Selected without a reading, so the single read checked below can have come only from
        // start() itself.
        rig.shared.select({0});
        QVERIFY(rig.run->start(rig.fileName, 1));
        QCOMPARE(rig.reads, QList<int>{0}); // read for the first sample
        QVERIFY(LogText(rig.shared).contains("124.5"));
        rig.meter[0] = 250.0;
        // The macro runs the event loop while it waits, which the run's timers need. The manual
        // clock stands still here, so the new value is what tells the later line from the first.
        QTRY_VERIFY_WITH_TIMEOUT(LogText(rig.shared).contains("250.0"), 10'000);
        rig.run->stop();
    }
};

// No window is opened here, so a core application is enough. It still supplies the event loop that
// the timers need.
QTEST_GUILESS_MAIN(DataLogRunTest)
#include "test_data_log_run.moc"
