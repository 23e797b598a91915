// The zero verification run against the simulated meter: the countdown followed to its end, the drift and
// status read on every fourth poll and once more at the end, the verdicts, and the runs that must end
// without the meter's help (silent, aborted, the program ending).
#include "support/locale_scope.h"
#include "support/scripted_prompter.h"
#include "support/sim_fixture.h"
#include "verify/zero_verification.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The meter's countdown runs on a clock the test moves: every poll is one second of meter time.
struct ZeroRig {
    ManualClock clock;
    SimFixture sim;
    QTemporaryDir dir;
    QString logPath = dir.filePath("Zero_DRIFT_SCAN_log.txt");
    QList<int> countdowns;
    QList<double> drifts;
    std::function<void(int countdown)> onPoll;
    std::function<ZeroRunControl()> control;

    explicit ZeroRig(int seconds = 8) : sim(Options(clock, seconds)) {
        if (!sim.start())
            qFatal("simulated meter did not start");
        sim.meter->setParam(263, std::to_string(seconds));
    }
    static sim::SimOptions Options(ManualClock& clock, int seconds) {
        sim::SimOptions options;
        options.zeroCountdownSeconds = seconds;
        options.zeroClock = [&clock] { return clock.steadyNow(); };
        return options;
    }

    ZeroRunResult run(const QString& comments = QString()) {
        ZeroRunHooks hooks;
        hooks.progress = [this](int countdown, double drift) {
            countdowns << countdown;
            drifts << drift;
            if (onPoll)
                onPoll(countdown);
            clock.advanceMs(1000);
        };
        hooks.control = [this] { return control ? control() : ZeroRunControl::Continue; };
        ZeroRunTiming timing;
        timing.pollMs = 1;
        return RunZeroVerification(*sim.link, clock, logPath, QStringLiteral("J. Smith"), QString(), comments,
                                   hooks, timing);
    }

    QStringList logLines() const { return ReadZeroLog(logPath).lines; }
};

} // namespace

class ZeroVerificationTest : public QObject {
    Q_OBJECT
private slots:
    void verdicts_data() {
        QTest::addColumn<double>("drift");
        QTest::addColumn<double>("limit");
        QTest::addColumn<long long>("status");
        QTest::addColumn<bool>("driftRead");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("word");
        const QString pass = "ZRO DRIFT-SKAN PASS ";
        const QString warning = "ZRO DRIFT-SKAN WARNING ";
        const QString fail = "ZRO DRIFT-SKAN FAIL ";
        QTest::newRow("0.5 of 1") << 0.5 << 1.0 << 0LL << true << true << "ZERO DRIFT-SCAN Pass (0.5)"
                                  << pass;
        QTest::newRow("-0.62 of 1") << -0.62 << 1.0 << 0LL << true << true
                                    << "ZERO DRIFT-SCAN Warning (-0.62)" << warning;
        QTest::newRow("1 of 1") << 1.0 << 1.0 << 0LL << true << true << "ZERO DRIFT-SCAN Fail (1.)" << fail;
        QTest::newRow("-1 of 1") << -1.0 << 1.0 << 0LL << true << true << "ZERO DRIFT-SCAN Fail (-1.)"
                                 << fail;
        QTest::newRow("0.3 of 0.2") << 0.3 << 0.2 << 0LL << true << true << "ZERO DRIFT-SCAN Fail (0.3)"
                                    << fail;
        QTest::newRow("0.1 of 0.2") << 0.1 << 0.2 << 0LL << true << true << "ZERO DRIFT-SCAN Pass (0.1)"
                                    << pass;
        QTest::newRow("limit not read")
            << 0.0 << 0.0 << 0LL << true << true << "ZERO DRIFT-SCAN Fail (0.)" << fail;
        QTest::newRow("huge drift") << -1e6 << 1.0 << 0LL << true << true
                                    << "ZERO DRIFT-SCAN Fail (-1000000.)" << fail;
        QTest::newRow("bridge shut down")
            << 0.1 << 1.0 << 8192LL << true << true << "ZRO DRIFT-SCAN Fail (Sensor failure)" << fail;
        QTest::newRow("sensor out of range")
            << 0.1 << 1.0 << 32LL << true << true << "ZRO DRIFT-SCAN Fail (Sensor failure)" << fail;
        QTest::newRow("other alarms")
            << 0.1 << 1.0 << 0x1FDFLL << true << true << "ZERO DRIFT-SCAN Pass (0.1)" << pass;
        QTest::newRow("no drift read")
            << 0.0 << 1.0 << 0LL << false << true << "ZERO DRIFT-SCAN Fail (No drift read)" << fail;
        QTest::newRow("meter fell silent")
            << 0.1 << 1.0 << 0LL << true << false << "ZERO DRIFT-SCAN Fail (No response)" << fail;
    }
    void verdicts() {
        QFETCH(double, drift);
        QFETCH(double, limit);
        QFETCH(long long, status);
        QFETCH(bool, driftRead);
        QFETCH(bool, answered);
        DECIMAL_COMMA_OR_SKIP(german);
        const ZeroJudgement judgement = JudgeZeroRun(drift, driftRead, limit, status, answered);
        QTEST(judgement.label, "label");
        QTEST(judgement.resultWord, "word");
    }

    void progressCaption_data() {
        QTest::addColumn<double>("drift");
        QTest::addColumn<int>("countdown");
        QTest::addColumn<QString>("caption");
        QTest::newRow("57") << 0.1276 << 57 << "  Verifying   0.13     057";
        QTest::newRow("5") << 0.0 << 5 << "  Verifying   0.     005";
        QTest::newRow("120") << -0.62 << 120 << "  Verifying   -0.62     120";
        QTest::newRow("1000") << 0.5 << 1000 << "  Verifying   0.5     1000";
    }
    void progressCaption() {
        QFETCH(double, drift);
        QFETCH(int, countdown);
        QTEST(ZeroProgressCaption(drift, countdown), "caption");
    }

    void runFollowsTheCountdownAndLogs() {
        ZeroRig rig;
        rig.sim.meter->setParam(34, "SN5");
        rig.sim.meter->setParam(38, "1");
        const ZeroRunResult result = rig.run();
        QCOMPARE(rig.countdowns, QList<int>({8, 7, 6, 5, 4, 3, 2, 1, 0}));
        // The drift is read on every fourth poll, after that poll's caption.
        QCOMPARE(rig.drifts.mid(3, 2), QList<double>({0.0, 0.12}));
        QCOMPARE(result.judgement.verdict, ZeroVerdict::Pass);
        QCOMPARE(result.judgement.label, QString("ZERO DRIFT-SCAN Pass (0.12)"));
        QCOMPARE(result.limit, 1.0);
        QVERIFY(result.logWritten);

        // Nine polls; polls in a row fold into one, as a retry of the link would.
        const QStringList expected{"S 57 173", "R 268", "R 106", "R 266", "R 268", "R 106", "R 266",
                                   "R 268",    "R 106", "R 266", "R 270", "R 34",  "R 12",  "R 38"};
        QCOMPARE(rig.sim.distinctCommands(), expected);

        const QStringList log = rig.logLines();
        QCOMPARE(log.size(), 4);
        const QStringList fields = log[3].split('\t');
        QCOMPARE(fields.size(), 9);
        QCOMPARE(fields[0], QString("SN5"));
        QCOMPARE(fields[1], QString("January 01 2026"));
        QCOMPARE(fields[3], QString("0.12"));
        QCOMPARE(fields[4], QString("ZRO DRIFT-SKAN PASS "));
        QVERIFY2(QRegularExpression("^ 2[12]\\.\\d C$").match(fields[5]).hasMatch(), qPrintable(fields[5]));
        QCOMPARE(fields.mid(6), QStringList({"J. Smith", " ", " "}));
    }

    // A countdown over within three polls never reached the fourth poll's drift read; the verdict rests on
    // a read after the loop, and without a drift the run fails.
    void shortCountdownReadsTheDriftAtTheEnd_data() {
        QTest::addColumn<QString>("drift"); // the meter's value for 266; "drop" loses every reply
        QTest::addColumn<QString>("label");
        QTest::newRow("drift read") << "0.12"
                                    << "ZERO DRIFT-SCAN Pass (0.12)";
        QTest::newRow("warning") << "-0.7"
                                 << "ZERO DRIFT-SCAN Warning (-0.7)";
        QTest::newRow("NaN") << "NaN"
                             << "ZERO DRIFT-SCAN Fail (No drift read)";
        QTest::newRow("no value") << ""
                                  << "ZERO DRIFT-SCAN Fail (No drift read)";
        QTest::newRow("no reply") << "drop"
                                  << "ZERO DRIFT-SCAN Fail (No drift read)";
    }
    void shortCountdownReadsTheDriftAtTheEnd() {
        QFETCH(QString, drift);
        ZeroRig rig(2);
        if (drift == "drop")
            rig.sim.meter->dropReplies(-1, "R 266");
        else
            rig.sim.meter->setParam(266, drift.toStdString());
        const ZeroRunResult result = rig.run();
        QCOMPARE(rig.countdowns, QList<int>({2, 1, 0}));
        QCOMPARE(rig.sim.distinctCommands().count("R 266"), 1);
        QTEST(result.judgement.label, "label");
        QCOMPARE(rig.logLines().last().section('\t', 4, 4), result.judgement.resultWord);
    }

    // A countdown beyond 32 bits is held at the largest one rather than wrapped round to 0.
    void hugeCountdownKeepsTheRunGoing() {
        ZeroRig rig(3);
        rig.sim.meter->setParam(268, "4294967296");
        rig.onPoll = [&rig](int) {
            if (rig.countdowns.size() == 2)
                rig.sim.meter->releaseParam(268);
        };
        const ZeroRunResult result = rig.run();
        QCOMPARE(rig.countdowns.mid(0, 2), QList<int>({2147483647, 2147483647}));
        QCOMPARE(rig.countdowns.last(), 0);
        QCOMPARE(result.judgement.verdict, ZeroVerdict::Pass);
    }

    void sensorFailureFailsTheRun() {
        ZeroRig rig(4);
        rig.sim.meter->failSensor(true);
        const ZeroRunResult result = rig.run();
        QCOMPARE(result.judgement.label, QString("ZRO DRIFT-SCAN Fail (Sensor failure)"));
        QCOMPARE(rig.logLines().last().section('\t', 4, 4), QString("ZRO DRIFT-SKAN FAIL "));
    }

    // A meter that stops answering ends the run after a minute of silence on the program's clock; the
    // record says the run failed.
    void silentMeterEndsTheRun_data() {
        QTest::addColumn<int>(
            "silentAt"); // the countdown at which the meter falls silent; 0 = before the start
        QTest::addColumn<QList<int>>("countdowns");
        // Silent polls are 30 s apart; the one that finds the meter silent for 60 s ends the run.
        QTest::newRow("from the start") << 0 << QList<int>({1, 1});
        QTest::newRow("mid countdown") << 5 << QList<int>({8, 7, 6, 5, 5, 5});
    }
    void silentMeterEndsTheRun() {
        QFETCH(int, silentAt);
        ZeroRig rig(8);
        bool silent = silentAt == 0;
        rig.sim.meter->setSilent(silent);
        rig.onPoll = [&rig, &silent, silentAt](int countdown) {
            if (countdown == silentAt && !silent) {
                rig.sim.meter->setSilent(true);
                silent = true;
                return;
            }
            if (silent)
                rig.clock.advanceMs(29'000);
        };
        const ZeroRunResult result = rig.run();
        QVERIFY(!result.answered);
        QTEST(rig.countdowns, "countdowns");
        QCOMPARE(result.judgement.verdict, ZeroVerdict::NoResponse);
        rig.sim.meter->setSilent(false);
        QCOMPARE(rig.logLines().last().section('\t', 4, 4), QString("ZRO DRIFT-SKAN FAIL "));
    }

    void abortStopsTheMeter_data() {
        QTest::addColumn<bool>("meterAnswers");
        QTest::newRow("meter stops its countdown") << true;
        QTest::newRow("meter silent after the abort") << false;
    }
    void abortStopsTheMeter() {
        QFETCH(bool, meterAnswers);
        ZeroRig rig(30);
        if (!meterAnswers)
            rig.sim.meter->goSilentAt("S 57 174");
        bool abort = false;
        rig.onPoll = [&abort](int countdown) { abort = abort || countdown == 25; };
        rig.control = [&abort] { return abort ? ZeroRunControl::Abort : ZeroRunControl::Continue; };
        const ZeroRunResult result = rig.run();
        QVERIFY(result.aborted);
        QCOMPARE(rig.sim.distinctCommands().count("S 57 174"), 1);
        QCOMPARE(result.answered, meterAnswers);
        // The meter's countdown reads 0 at the poll after the abort, or that poll fails.
        QCOMPARE(rig.countdowns.last(), meterAnswers ? 0 : 25);
        // Whatever drift the meter holds, an aborted run is no pass, and the log does not hold it.
        QCOMPARE(result.judgement.verdict, ZeroVerdict::Aborted);
        QCOMPARE(result.judgement.label, kZeroAbortedLabel);
        QVERIFY(!QFile::exists(rig.logPath));
    }

    void programEndStopsWithoutARecord() {
        ZeroRig rig(30);
        rig.control = [&rig] {
            return rig.countdowns.size() == 2 ? ZeroRunControl::Stop : ZeroRunControl::Continue;
        };
        const ZeroRunResult result = rig.run();
        QVERIFY(result.stopped);
        QCOMPARE(rig.sim.distinctCommands().last(), QString("S 57 174"));
        QVERIFY(!QFile::exists(rig.logPath));
        // The meter is no longer counting down.
        QString reply;
        QVERIFY(rig.sim.link->MeterTransact("R 268\r", reply));
        QCOMPARE(reply, QString("R 268 0"));
    }

    void preparationChecksFolderAndAsks() {
        QTemporaryDir dir;
        ScriptedPrompter prompter;
        prompter.messageAnswers << PromptAnswer::Cancel;
        prompter.expect(kZeroConfirmText);
        QVERIFY(!PrepareZeroRun(dir.filePath("log.txt"), prompter));
        QVERIFY2(prompter.strictViolations().isEmpty(), qPrintable(prompter.strictViolations()));
        QCOMPARE(prompter.shown.first().buttons, PromptButtons::OkCancel);

        ScriptedPrompter declined; // the folder is missing and not to be created: no question about the flow
        declined.messageAnswers << PromptAnswer::No;
        declined.expect("Directory Does Dot Exist, Create a new one?");
        QVERIFY(!PrepareZeroRun(dir.filePath("none/log.txt"), declined));
        QVERIFY2(declined.strictViolations().isEmpty(), qPrintable(declined.strictViolations()));
    }
};

QTEST_GUILESS_MAIN(ZeroVerificationTest)
#include "test_zero_verification.moc"
