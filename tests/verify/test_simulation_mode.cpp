// The simulation mode's procedures without a window, against the simulated meter: the load, the enable
// words, Start and Halt as the meter reports them afterwards, and the value edits.
#include "support/locale_scope.h"
#include "support/sim_fixture.h"
#include "verify/simulation_mode.h"

#include <QTest>

// Judges the simulation procedures by two witnesses: what each one returns, and what the simulated
// meter recorded and did. Each test that needs a meter builds its own SimFixture, starts it and
// sets parameter 17 before calling the procedure, so no state passes from one test or data row to
// the next. The expected command lists are compared in order, so a change in the sequence fails as
// surely as a wrong command.
class SimulationModeTest : public QObject {
    Q_OBJECT
private slots:
    // Parameter 100 counts as running when its 128 bit is set: 130 is 128 + 2 and runs, 2 alone
    // does not. Text that is no number must read as stopped.
    void loadReadsValuesAndState_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("running");
        QTest::newRow("stopped") << "2" << false;
        QTest::newRow("running with flow simulated") << "130" << true;
        QTest::newRow("running, nothing simulated") << "128" << true;
        QTest::newRow("no number") << "x" << false;
    }
    void loadReadsValuesAndState() {
        QFETCH(QString, state);
        QFETCH(bool, running);
        SimFixture sim;
        QVERIFY(sim.start());
        sim.meter->setParam(17, "4"); // logged in, as the password gate leaves the meter
        sim.meter->setParam(100, state.toStdString());
        const SimulationLoad load = LoadSimulation(*sim.link, "4093");
        QCOMPARE(load.flow, QString("100"));
        QCOMPARE(load.csv, QString("1.5"));
        QCOMPARE(load.temperature, QString("70"));
        QCOMPARE(load.running, running);
        // The S 024 command with the given code goes out before the reads. Flow (45), sensor
        // signal (58) and temperature (46) follow, and the state comes last.
        QCOMPARE(sim.distinctCommands(), QStringList({"S 024 4093", "R 045", "R 058", "R 046", "R 100"}));
        QCOMPARE(sim.meter->accessLevel(), 4);
    }

    // Feeds reply texts straight to the parser, with no meter. 127 has every bit below 128 set and
    // still means stopped.
    void runningBitOfTheStateReply_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("running");
        QTest::newRow("130") << "R 100 130" << true;
        QTest::newRow("127") << "R 100 127" << false;
        // The number is rounded before the bit is tested: 127.6 becomes 128. Cutting off the
        // fraction would give 127 and a stopped simulation.
        QTest::newRow("rounded up to 128") << "R 100 127.6" << true;
        // 65664 is 65536 + 128, so its 128 bit is set. The expected false shows that a number too
        // large for the word is refused, not reduced to its low 16 bits.
        QTest::newRow("beyond a 16-bit word") << "R 100 65664" << false;
        QTest::newRow("empty reply") << "" << false;
    }
    void runningBitOfTheStateReply() {
        QFETCH(QString, reply);
        QTEST(SimulationRunning(reply), "running");
    }

    void aFailedReadShowsNothing() {
        SimFixture sim;
        QVERIFY(sim.start());
        sim.meter->setParam(17, "4"); // logged in, as the password gate leaves the meter
        // A lost reply must not leave the flow's value in the temperature's box.
        sim.meter->dropReplies(1, "R 46");
        const SimulationLoad load = LoadSimulation(*sim.link, "4093");
        QCOMPARE(load.flow, QString("100"));
        QCOMPARE(load.temperature, QString());
        // The same meter answered the flow read a moment ago. The second load must come back
        // empty, not with the 100 of the first.
        sim.meter->setSilent(true);
        const SimulationLoad silent = LoadSimulation(*sim.link, "4093");
        QCOMPARE(silent.flow, QString());
        QVERIFY(!silent.running);
    }

    // The word is a sum of bits: sensor signal 1, flow 2, temperature 4. Flow and temperature
    // together give 2 + 4 = 6.
    void startSendsTheEnableWord_data() {
        QTest::addColumn<bool>("csv");
        QTest::addColumn<bool>("flow");
        QTest::addColumn<bool>("temperature");
        QTest::addColumn<QString>("word");
        QTest::newRow("temperature only") << false << false << true << "S 100 4";
        QTest::newRow("flow and temperature") << false << true << true << "S 100 6";
        // With nothing ticked the word 0 is still sent and the start still follows, so the meter
        // reports running.
        QTest::newRow("nothing ticked") << false << false << false << "S 100 0";
        QTest::newRow("sensor signal") << true << false << false << "S 100 1";
    }
    void startSendsTheEnableWord() {
        QFETCH(bool, csv);
        QFETCH(bool, flow);
        QFETCH(bool, temperature);
        QFETCH(QString, word);
        SimFixture sim;
        QVERIFY(sim.start());
        sim.meter->setParam(17, "4"); // logged in, as the password gate leaves the meter
        QVERIFY(StartSimulation(*sim.link, SimulationEnableWord(csv, flow, temperature), {}));
        // The enable word precedes the start command S 57 3, and R 100 comes last because it asks
        // for the state after the start.
        QCOMPARE(sim.distinctCommands(), QStringList({word, "S 57 3", "R 100"}));
        QVERIFY(sim.meter->simulationRunning());
    }

    void startReportsWhatTheMeterDid_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("running");
        // The start reached the meter, only its echo got lost: simulation runs, and the window says so.
        QTest::newRow("echo lost") << "echo" << true;
        // Nothing reached the meter: the window must not claim a running simulation.
        QTest::newRow("meter silent") << "silent" << false;
    }
    void startReportsWhatTheMeterDid() {
        QFETCH(QString, fault);
        QFETCH(bool, running);
        SimFixture sim;
        QVERIFY(sim.start());
        sim.meter->setParam(17, "4"); // logged in, as the password gate leaves the meter
        if (fault == "echo")
            sim.meter->dropReplies(1, "S 57 3");
        else
            sim.meter->setSilent(true);
        // The result follows the state read back, not the echo. With only the echo of S 57 3 lost,
        // the later R 100 is still answered and gives true; with a silent meter nothing confirms a
        // start, so it is false.
        QCOMPARE(StartSimulation(*sim.link, 2, {}), running);
        QCOMPARE(sim.meter->simulationRunning(), running);
    }

    void haltAndEnd() {
        SimFixture sim;
        QVERIFY(sim.start());
        sim.meter->setParam(17, "4"); // logged in, as the password gate leaves the meter
        QVERIFY(StartSimulation(*sim.link, 4, {}));
        sim.meter->clearTranscript();
        // Halt returns whether the simulation still runs, so false is the success here.
        QVERIFY(!HaltSimulation(*sim.link, {}));
        QCOMPARE(sim.distinctCommands(), QStringList({"S 57 4", "R 100"}));
        QVERIFY(!sim.meter->simulationRunning());

        // Exit halts even when nothing runs.
        sim.meter->clearTranscript();
        // Unlike Halt, the end sends its command without reading the state afterwards.
        EndSimulation(*sim.link, {});
        QCOMPARE(sim.distinctCommands(), QStringList({"S 57 4"}));
    }

    // Each row gives the typed text, the command it must become and the value read back. A value
    // the meter does not take is still sent as typed, and the box then returns to the 100 the
    // meter kept.
    void writesAValueAndShowsWhatTheMeterHolds_data() {
        QTest::addColumn<bool>("decimalComma");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("shown");
        QTest::newRow("flow") << false << int(SimulatedValue::Flow) << "250.5"
                              << "S 045 250.5"
                              << "250.5";
        QTest::newRow("temperature") << false << int(SimulatedValue::Temperature) << "-12"
                                     << "S 046 -12"
                                     << "-12";
        QTest::newRow("sensor signal") << false << int(SimulatedValue::Csv) << "2.2"
                                       << "S 058 2.2"
                                       << "2.2";
        // The comma typed under the regional locale must reach the meter as a point: 250,5 goes
        // out as 250.5.
        QTest::newRow("regional number") << true << int(SimulatedValue::Flow) << "250,5"
                                         << "S 045 250.5"
                                         << "250.5";
        QTest::newRow("refused by the meter") << false << int(SimulatedValue::Flow) << "much"
                                              << "S 045 much"
                                              << "100";
        QTest::newRow("large") << false << int(SimulatedValue::Flow) << "1e12"
                               << "S 045 1e12"
                               << "100";
    }
    void writesAValueAndShowsWhatTheMeterHolds() {
        QFETCH(bool, decimalComma);
        QFETCH(int, value);
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        QFETCH(QString, shown);
        // The scope must be set before the write and last until the checks are done, since the
        // conversion under test depends on the locale.
        LocaleScope scope(decimalComma ? kDecimalCommaLocale : "C");
        if (decimalComma && !scope.active())
            QSKIP("the decimal-comma locale is not installed");
        SimFixture sim;
        QVERIFY(sim.start());
        sim.meter->setParam(17, "4"); // logged in, as the password gate leaves the meter
        const auto which = static_cast<SimulatedValue>(value);
        QCOMPARE(WriteSimulatedValue(*sim.link, which, typed, {}), std::optional<QString>(shown));
        // The enumerator's number is also the parameter number: 45, padded to three digits, gives
        // the read R 045.
        QCOMPARE(sim.distinctCommands(), QStringList({sent, QString("R %1").arg(value, 3, 10, QChar('0'))}));
    }

    // The text after the carriage return has the form of a command of its own. The whole entry is
    // refused, with no value returned and not even a read sent.
    void aValueWithALineBreakIsNotSent() {
        SimFixture sim;
        QVERIFY(sim.start());
        sim.meter->setParam(17, "4"); // logged in, as the password gate leaves the meter
        QCOMPARE(WriteSimulatedValue(*sim.link, SimulatedValue::Flow, "5\rS 57 2", {}), std::nullopt);
        QVERIFY(sim.commands().isEmpty());
    }
};

QTEST_GUILESS_MAIN(SimulationModeTest)
#include "test_simulation_mode.moc"
