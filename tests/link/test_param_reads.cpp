// Parameter reads and the unit refresh against the simulated meter; one read is one transaction.
#include "catalogue/param_catalogue.h"
#include "link/comm_log.h"
#include "link/comm_log_file.h"
#include "link/param_reads.h"
#include "platform/clock.h"
#include "support/fake_meter_port.h"
#include "support/scripted_prompter.h"
#include "support/sim_fixture.h"
#include "util/number_format.h"
#include "util/text_file.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>

#include <memory>

namespace {

// Checks how ParamReader turns raw meter replies into values, display texts and unit names, and
// how the communication log is saved through a prompt. Tests that need the simulator build a
// Reads, call start() before touching the reader, put raw replies into the meter with set() and
// compare both the result and the commands the meter received. Unit codes reach the reader only
// through RefreshUnitNames, so a test that expects units refreshes before it reads. The remaining
// tests use an in-memory meter, a bare log ring or the unit code mapping alone.
struct Reads {
    SimFixture fixture;
    ScriptedPrompter prompter;
    Catalogue catalogue;
    // Null until start() succeeds. Declared last, so it is destroyed before the link, prompter and
    // catalogue it was built with.
    std::unique_ptr<ParamReader> reader;

    // Reports failure through its result, so that the QVERIFY around the call ends the test
    // itself; a QVERIFY in here could leave no more than this helper. The simulator's reason goes
    // out as a warning.
    bool start() {
        QString why;
        if (!fixture.start(&why)) {
            qWarning() << "simulator:" << why;
            return false;
        }
        // The version text has the leading blank that ReadParamText also gives for parameter 23,
        // see the row "text parameter as received".
        BuildCatalogue(catalogue, QStringLiteral(" MK3 V5.21"));
        reader = std::make_unique<ParamReader>(*fixture.link, prompter, catalogue);
        // Pinned flow keeps the total where a test puts it.
        fixture.meter->setParam(0, "0");
        return true;
    }
    // Changes the simulated meter directly, without a transaction, so it adds nothing to the
    // commands a test counts later. The reader sees a new unit code only at its next
    // RefreshUnitNames.
    void set(int number, const QString& value) { fixture.meter->setParam(number, value.toStdString()); }
};

} // namespace

// Every test, and every row of a table-driven one, builds its own objects, so no units, answers or
// error counts carry over from one to the next.
class ParamReadsTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this first and then calls displayText() once per row. Number is the parameter
    // that is read, while row selects the entry that gives the pattern and unit: parameter 12 with
    // row 10 turns 21.94 into one decimal and the current temperature unit, "21.9 Deg C".
    void displayText_data() {
        QTest::addColumn<QString>("flowCode");
        QTest::addColumn<QString>("tempCode");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("text");
        QTest::newRow("gas temperature in Deg F") << "0"
                                                  << "0" << 12 << "71.5" << 10 << "71.5 Deg F";
        QTest::newRow("gas temperature in Deg C") << "0"
                                                  << "1" << 12 << "21.94" << 10 << "21.9 Deg C";
        QTest::newRow("flow, code 17 is SLPM") << "17"
                                               << "0" << 0 << "12.3456" << 0 << "12.346 SLPM";
        // Codes 12 to 14 share row 0 with code 0, so code 13 shows SCFM. The pattern keeps its
        // decimal point even without decimals: 125 becomes "125.".
        QTest::newRow("flow, code 13 reads as SCFM") << "13"
                                                     << "0" << 0 << "125" << 0 << "125. SCFM";
        QTest::newRow("total, code 16 is LB") << "16"
                                              << "0" << 20 << "2468.5" << 8 << "2468.5 LB";
        QTest::newRow("velocity") << "2"
                                  << "0" << 7 << "3.26" << 6 << "3.3 NM/Hr";
        // The fixed unit comes from the parameter table at the row's index, which is empty for row 14.
        QTest::newRow("elapsed time, fixed unit left to the caller") << "0"
                                                                     << "0" << 21 << "12.5" << 14 << "12.5 ";
        QTest::newRow("Kelvin text without its unit kind") << "0"
                                                           << "0" << 101 << "295.04" << 15 << "295.";
        QTest::newRow("no pattern: general form") << "0"
                                                  << "0" << 9 << "12.50" << 11 << "12.5";
        QTest::newRow("row outside the table: general form, no unit") << "0"
                                                                      << "0" << 9 << "4.0" << 31 << "4";
        // A text parameter skips number formatting and units, although row 10 gives Deg F to a
        // number. The blank that separates the echo from the value stays in front.
        QTest::newRow("text parameter as received") << "0"
                                                    << "0" << 23 << "MK3 V5.21" << 10 << " MK3 V5.21";
        QTest::newRow("NaN reads as zero when not asked") << "0"
                                                          << "0" << 12 << "NaN" << 10 << "0.0 Deg F";
        // The link takes a reply without a value field for no reply at all.
        QTest::newRow("bare echo") << "0"
                                   << "0" << 29 << "" << 10 << "no_resp/";
    }
    void displayText() {
        QFETCH(QString, flowCode);
        QFETCH(QString, tempCode);
        QFETCH(int, number);
        QFETCH(QString, value);
        QFETCH(int, row);
        QFETCH(QString, text);
        Reads r;
        QVERIFY(r.start());
        // Otherwise the NaN row would raise the question, for which this test has no answer
        // prepared.
        r.reader->NanWarningOff = true;
        r.set(22, flowCode);
        r.set(38, tempCode);
        // Must come after the two unit codes are set and before the transcript is cleared: the
        // refresh sends reads of its own, which would spoil the command count below.
        r.reader->RefreshUnitNames();
        r.set(number, value);
        r.fixture.meter->clearTranscript();
        QCOMPARE(r.reader->ReadParamText(number, row), text);
        // A read that gets an answer costs one command; "no_resp/" appears after the link has used
        // up all its attempts. The number is padded to three digits, so parameter 7 is requested
        // as "R 007".
        const int attempts = text == QLatin1String("no_resp/") ? MeterLink::kAttempts : 1;
        QCOMPARE(r.fixture.commands(),
                 QStringList(attempts, QStringLiteral("R %1").arg(number, 3, 10, QLatin1Char('0'))));
    }

    // The number at the start of the reply counts and what follows is dropped, so "12.5 SCFM"
    // gives 12.5. Text without a number gives 0, which is kept apart from kReadFailed, the result
    // of a read without an answer.
    void value_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<double>("value");
        QTest::newRow("number") << "2468.5" << 2468.5;
        QTest::newRow("number with unit") << "12.5 SCFM" << 12.5;
        QTest::newRow("negative exponent") << "-1.5e-3" << -0.0015;
        QTest::newRow("text without number") << "abc" << 0.0;
        QTest::newRow("bare echo") << "" << ParamReader::kReadFailed;
    }
    void value() {
        QFETCH(QString, reply);
        QFETCH(double, value);
        Reads r;
        QVERIFY(r.start());
        r.set(29, reply);
        r.fixture.meter->clearTranscript();
        QCOMPARE(r.reader->ReadParamValue(29), value);
        // The scaled text has no mark for failure: a failed read is shown as the text of 0.
        QCOMPARE(r.reader->ReadParamScaled(29, 11),
                 ScaledNumberText(value == ParamReader::kReadFailed ? 0 : value));
        // Plain decimal for the number read, three digits for the text read behind the scaled one; a bare
        // echo is no answer, so it costs every attempt.
        const int attempts = value == ParamReader::kReadFailed ? MeterLink::kAttempts : 1;
        // Both reads are in the transcript, in call order, so a bare echo leaves twice kAttempts
        // commands: first the "R 29" ones, then the "R 029" ones.
        QCOMPARE(r.fixture.commands(), QStringList(attempts, QStringLiteral("R 29")) +
                                           QStringList(attempts, QStringLiteral("R 029")));
    }

    // Each kind of read reports silence in its own way: kReadFailed, "no_resp/" or a plain zero
    // text. A caller that must tell a dead meter from a true zero cannot use ReadParamScaled. None
    // of them asks the user anything.
    void silentMeter() {
        Reads r;
        QVERIFY(r.start());
        r.fixture.meter->setSilent(true);
        QCOMPARE(r.reader->ReadParamValue(20), ParamReader::kReadFailed);
        QCOMPARE(r.reader->ReadParamText(12, 10), QStringLiteral("no_resp/"));
        QCOMPARE(r.reader->ReadParamScaled(0, 0), QStringLiteral("0.00000"));
        QVERIFY(r.prompter.shown.isEmpty());
    }

    // The question comes back on every read until the user answers Yes.
    void nanQuestion() {
        Reads r;
        QVERIFY(r.start());
        r.set(12, QStringLiteral("NaN"));
        // Answers for the first and second read. The third read must not ask, as NanWarningOff is
        // set by then.
        r.prompter.messageAnswers = {PromptAnswer::No, PromptAnswer::Yes};
        QCOMPARE(r.reader->ReadParamValue(12), 0.0);
        QCOMPARE(r.prompter.shown.size(), 1);
        // A reference into the prompter's list, so it is used up before the next read adds another
        // entry there.
        const ScriptedPrompter::Shown& asked = r.prompter.shown.first();
        QCOMPARE(asked.text,
                 QStringLiteral(
                     "Invalid value detected (NaN), Index =12     Do you want to disable Nan Detect ?"));
        QCOMPARE(asked.title, QStringLiteral("Q-7300View"));
        QCOMPARE(asked.buttons, PromptButtons::YesNo);
        QVERIFY(!r.reader->NanWarningOff);

        QCOMPARE(r.reader->ReadParamValue(12), 0.0);
        QCOMPARE(r.prompter.shown.size(), 2);
        QVERIFY(r.reader->NanWarningOff);
        QCOMPARE(r.reader->ReadParamValue(12), 0.0);
        QCOMPARE(r.prompter.shown.size(), 2);
        // Three NaN replies and no error counted: to the link they are complete answers, and the
        // value 0 comes from the reader.
        QCOMPARE(r.fixture.link->CommErrorCount(), 0);
    }

    // The other spelling is counted as an error and shown as NaN, without a question.
    void nanSpellingCounted() {
        Reads r;
        QVERIFY(r.start());
        r.set(12, QStringLiteral("Nan"));
        QCOMPARE(r.reader->ReadParamText(12, 10), QStringLiteral("NaN"));
        QCOMPARE(r.reader->ReadParamScaled(12, 10), QStringLiteral("0.00000"));
        // One error for each of the two reads. The error text puts the running count before the
        // reason, hence "2: Nan".
        QCOMPARE(r.fixture.link->CommErrorCount(), 2);
        QCOMPARE(r.fixture.link->commErrorText(), QStringLiteral("2: Nan"));
        QVERIFY(r.prompter.shown.isEmpty());
    }

    // One flow code sets four names at once: flow, total, velocity and pipe size. Code 16, for
    // example, selects row 13 and with it LBS/D, LB, SFT/D and In. Temperature and pressure codes
    // are used as row indices directly.
    void refreshUnits_data() {
        QTest::addColumn<QString>("flow");
        QTest::addColumn<QString>("temp");
        QTest::addColumn<QString>("press");
        QTest::addColumn<QStringList>("names");  // flow, total, velocity, pipe, temperature, pressure
        QTest::addColumn<QList<int>>("indices"); // flow row, temperature, pressure
        QTest::newRow("codes 13, 1, 2")
            << "13"
            << "1"
            << "2" << QStringList{"SCFM", "SCF", "SFT/Min", "In", "Deg C", "Bara"} << QList<int>{0, 1, 2};
        QTest::newRow("codes 16, 0, 1")
            << "16"
            << "0"
            << "1" << QStringList{"LBS/D", "LB", "SFT/D", "In", "Deg F", "Psia"} << QList<int>{13, 0, 1};
        // Above the gap the row is the code less 3: 15 gives 12 and 27 gives 24.
        QTest::newRow("code 15 is the first row after the gap")
            << "15"
            << "1"
            << "0" << QStringList{"MMSCFD", "MMSCF", "MMSFPD", "In", "Deg C", "mmHG"} << QList<int>{12, 1, 0};
        QTest::newRow("code 27 is the last row")
            << "27"
            << "0"
            << "0" << QStringList{"SM3/D", "SM3", "SMPD", "mm", "Deg F", "mmHG"} << QList<int>{24, 0, 0};
        // Codes outside the tables leave the units of the first refresh (NM3/Hr, Deg C, Psia).
        QTest::newRow("codes outside the tables")
            << "28"
            << "2"
            << "3" << QStringList{"NM3/Hr", "NM3", "NM/Hr", "mm", "Deg C", "Psia"} << QList<int>{2, 1, 1};
        QTest::newRow("negative codes")
            << "-1"
            << "-1"
            << "-1" << QStringList{"NM3/Hr", "NM3", "NM/Hr", "mm", "Deg C", "Psia"} << QList<int>{2, 1, 1};
    }
    void refreshUnits() {
        QFETCH(QString, flow);
        QFETCH(QString, temp);
        QFETCH(QString, press);
        QFETCH(QStringList, names);
        QFETCH(QList<int>, indices);
        Reads r;
        QVERIFY(r.start());
        // The first refresh gives the units known values, so that the rows with codes outside the
        // tables can show that the second one left them alone instead of resetting them.
        r.set(22, QStringLiteral("2"));
        r.set(38, QStringLiteral("1"));
        r.set(36, QStringLiteral("1"));
        r.reader->RefreshUnitNames();
        r.set(22, flow);
        r.set(38, temp);
        r.set(36, press);
        r.fixture.meter->clearTranscript();
        r.reader->RefreshUnitNames();
        const CurrentUnits& u = r.reader->units();
        QCOMPARE((QStringList{u.FlowUnitName, u.TotalUnitName, u.VelocityUnitName, u.PipeSizeUnitName,
                              u.TempUnitName, u.PressUnitName}),
                 names);
        QCOMPARE((QList<int>{u.FlowUnitIndex, u.TempUnitIndex, u.PressUnitIndex}), indices);
        // One read per code, in the order flow, temperature, pressure, even when the flow code is
        // outside the table: a bad code does not end the refresh, a failed read does.
        QCOMPARE(r.fixture.commands(), (QStringList{"R 022", "R 038", "R 036"}));
    }

    // With an in-memory meter that ignores chosen reads: a failed flow read ends the refresh, a failed
    // temperature or pressure read keeps that unit and the refresh goes on.
    void refreshUnitsWithFailedReads() {
        // Shared with the device's responder, so assigning a new table through the pointer changes
        // what the meter answers from then on, without building the bench again.
        auto values = std::make_shared<QHash<QByteArray, QByteArray>>();
        *values = {{"R 022", "1"}, {"R 038", "1"}, {"R 036", "2"}};
        FakeMeterBench bench;
        FakeMeterBench::Device device;
        device.respond = [values](const QByteArray& written) {
            // The lookup key is the part before the CR; the checksum that may follow it is cut
            // off.
            const QByteArray command = written.left(written.indexOf('\r'));
            const QByteArray value = values->value(command);
            // An empty result means the meter stays silent, which the link sees as a missing reply
            // and tries again.
            return value.isEmpty() ? QByteArray() : FakeMeterBench::meterResponder(true, value)(written);
        };
        bench.addDevice(3, device);
        ManualClock clock;
        MeterLink link(bench.factory(), clock);
        QVERIFY(link.openPort(3).ok());
        ScriptedPrompter prompter;
        Catalogue catalogue;
        BuildCatalogue(catalogue, QString());
        ParamReader reader(link, prompter, catalogue);
        reader.RefreshUnitNames();
        QCOMPARE(reader.units().FlowUnitName, QStringLiteral("SCFH"));
        QCOMPARE(reader.units().TempUnitName, QStringLiteral("Deg C"));
        QCOMPARE(reader.units().PressUnitName, QStringLiteral("Bara"));

        *values = {{"R 022", "4"}, {"R 038", ""}, {"R 036", "0"}};
        // Only the temperature read fails here: Deg C and index 1 stay from the first refresh,
        // while the pressure read after it still takes effect, Bara becoming mmHG.
        reader.RefreshUnitNames();
        QCOMPARE(reader.units().FlowUnitName, QStringLiteral("KG/Hr"));
        QCOMPARE(reader.units().TempUnitName, QStringLiteral("Deg C"));
        QCOMPARE(reader.units().TempUnitIndex, 1);
        QCOMPARE(reader.units().PressUnitName, QStringLiteral("mmHG"));

        *values = {{"R 022", ""}, {"R 038", "0"}, {"R 036", "1"}};
        // Counts writes from here on, since the two refreshes before have already left theirs in
        // the list.
        const qsizetype before = bench.written(3).size();
        // The meter would now answer Deg F and Psia, so the unchanged names show that the failed
        // flow read ended the refresh before these two were requested.
        reader.RefreshUnitNames();
        QCOMPARE(reader.units().TempUnitName, QStringLiteral("Deg C"));
        QCOMPARE(reader.units().PressUnitName, QStringLiteral("mmHG"));
        QCOMPARE(bench.written(3).size() - before, MeterLink::kAttempts); // only the flow read, retried
    }

    // The mapping does not always lead back to the same code: 12, 13 and 14 go to row 0, which
    // writes back 0. Codes outside 0 to 27 give -1, and -1 passes through the way back unchanged,
    // so it must be checked before it is used as a row.
    void unitCodeMap_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("back"); // the code the row writes back
        QTest::newRow("0") << 0 << 0 << 0;
        QTest::newRow("11") << 11 << 11 << 11;
        QTest::newRow("12") << 12 << 0 << 0;
        QTest::newRow("13") << 13 << 0 << 0;
        QTest::newRow("14") << 14 << 0 << 0;
        QTest::newRow("15") << 15 << 12 << 15;
        QTest::newRow("16") << 16 << 13 << 16;
        QTest::newRow("27") << 27 << 24 << 27;
        QTest::newRow("28") << 28 << -1 << -1;
        QTest::newRow("-1") << -1 << -1 << -1;
    }
    void unitCodeMap() {
        QFETCH(int, code);
        QFETCH(int, row);
        QFETCH(int, back);
        QCOMPARE(FlowUnitCodeToIndex(code), row);
        QCOMPARE(FlowUnitIndexToCode(row), back);
    }

    // The log as the transaction engine fills it, saved through the input box: Windows text, slot order,
    // the password masked.
    void saveCommLog() {
        Reads r;
        QVERIFY(r.start());
        QString reply;
        // The log-in puts a password into the traffic, and the read after it an ordinary request,
        // so the file can be checked for both masking and plain lines.
        QVERIFY(r.fixture.link->MeterTransact(QStringLiteral("S 024 4093\r"), reply));
        r.reader->ReadParamText(12, 10);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("comm.xls"));
        // The file exists beforehand, to show that saving replaces it rather than appending to it.
        QVERIFY(WriteTextLines(path, {QStringLiteral("old content that must go")}));
        r.prompter.inputAnswers = {path};
        SaveCommLog(r.fixture.link->CommLog(), r.prompter);
        QCOMPARE(r.prompter.shown.size(), 1);
        QCOMPARE(r.prompter.shown[0].text, QStringLiteral("Enter Log Filename"));
        QCOMPARE(r.prompter.shown[0].title, QStringLiteral("Log Filename"));
        QCOMPARE(r.prompter.shown[0].defaultText, QDir::toNativeSeparators(QDir::homePath() + "/log.xls"));

        QFile file(path);
        // Opened without the text flag, so that the line ends are compared as they are on disk.
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(!bytes.contains("old content"));
        QVERIFY(!bytes.contains("4093"));
        QVERIFY(bytes.contains("********"));
        QVERIFY(bytes.contains("R 012\r"));
        QVERIFY(bytes.endsWith("\r\n"));
        // Every logged line ends in exactly one CR LF. The lone CR inside a request, between
        // command and checksum, is kept and is not counted as a line end.
        QCOMPARE(bytes.count("\r\n"), r.fixture.link->CommLog().lines().size());
    }

    void saveCommLogCancelled() {
        Reads r;
        QVERIFY(r.start());
        // Puts lines into the log, so that an empty folder afterwards is due to the cancelled
        // prompt and not to an empty log.
        r.reader->ReadParamText(12, 10);
        QTemporaryDir dir;
        const QString before = QDir::currentPath();
        QDir::setCurrent(dir.path());         // where an empty name would land if it were written
        r.prompter.inputAnswers << QString(); // the file name box cancelled
        SaveCommLog(r.fixture.link->CommLog(), r.prompter);
        // Restored before the checks, because a failing check returns at once and would leave
        // later tests in a folder that is about to be removed.
        QDir::setCurrent(before);
        QCOMPARE(r.prompter.shown.size(), 1);
        QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    }

    // A log that cannot be written is not passed over in silence.
    void saveCommLogFailureIsTold() {
        CommLogRing ring;
        ring.append(QDateTime(QDate(2026, 12, 15), QTime(4, 5, 6)), QStringLiteral("line"));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("no such folder/log.xls"));
        ScriptedPrompter prompter;
        // Two prompts are expected: the question for the file name and then the message about the
        // failure. Anything that departs from this shows up in strictViolations().
        prompter.expect(QStringLiteral("Enter Log Filename"));
        // Why, and that nothing was lost.
        prompter.expect(QStringLiteral("The communication log could not be written to ") + path +
                        QStringLiteral(" (Cannot create a file in ") +
                        dir.filePath(QStringLiteral("no such folder")) + QStringLiteral(": ") +
                        QString::fromLocal8Bit(std::strerror(ENOENT)) +
                        QStringLiteral("); whatever the file held before is unchanged."));
        prompter.inputAnswers = {path};
        SaveCommLog(ring, prompter);
        QVERIFY2(prompter.strictViolations().isEmpty(), qPrintable(prompter.strictViolations()));
        QCOMPARE(prompter.shown.last().title, QStringLiteral("Q-7300View"));
        QVERIFY(!QFileInfo::exists(path));
    }

    // After 9999 lines the ring starts over at slot 0; a saved file then holds the slots in slot order.
    void logRingWrapsAndSavesInSlotOrder() {
        CommLogRing ring;
        const QDateTime when(QDate(2026, 12, 15), QTime(4, 5, 6));
        for (int i = 1; i <= CommLogRing::kRingSize + 1; ++i)
            ring.append(when, QStringLiteral("line %1").arg(i));
        ScriptedPrompter prompter;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("log.txt"));
        prompter.inputAnswers = {path};
        SaveCommLog(ring, prompter);
        const std::optional<QStringList> lines = ReadTextLines(path);
        // Ends the test if the file could not be read, before the optional is dereferenced below.
        QVERIFY(lines.has_value());
        QCOMPARE(lines->size(), CommLogRing::kRingSize);
        QVERIFY(lines->first().endsWith(QStringLiteral(" line 10000")));
        QVERIFY(lines->last().endsWith(QStringLiteral(" line 9999")));
    }
};

// No GUI application is needed, as the prompts go to ScriptedPrompter instead of windows. The moc
// output is included below because the Q_OBJECT class is defined in this source file and must be
// known first.
QTEST_GUILESS_MAIN(ParamReadsTest)
#include "test_param_reads.moc"
