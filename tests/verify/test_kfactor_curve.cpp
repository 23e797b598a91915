// The K-factor curve's procedures without a window: the flow of a point in each kind of unit, what a typed
// entry becomes, and the reads and writes against the simulated meter.
#include "support/locale_scope.h"
#include "support/sim_fixture.h"
#include "util/number_format.h"
#include "verify/kfactor_curve.h"

#include <QTest>

#include <cmath>

namespace {

// The meter as the curve examples have it: NM3/HR on a 100 mm pipe, divisor 1.2.
void SetUpMeter(sim::MeterSimulator& meter) {
    // Parameter 22 is the unit code, 41 the divisor and 32 the pipe diameter. Tests that need
    // another value set it after this call.
    meter.setParam(22, "2");
    meter.setParam(41, "1.2");
    meter.setParam(32, "100");
}

} // namespace

// The first tests call the calculations directly and need no meter. The later ones run ReadCurve
// and WriteCurveValue over the simulator's link and check both the result and the commands the
// meter received.
class KFactorCurveTest : public QObject {
    Q_OBJECT
private slots:
    // The expected flows use pi as 3.14159: 3.14159 x 0.05 x 0.05 gives the area 0.007853975,
    // times velocity 10 and 3600 gives 282.7431, and divided by 1.2 gives 235.61925. Other units
    // multiply one of these two by their factor.
    void flowOfAVelocity_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<double>("rho");
        QTest::addColumn<double>("diameter");
        QTest::addColumn<double>("velocity");
        QTest::addColumn<double>("flow");
        // Area 0.0078539750, m = 282.74310.
        QTest::newRow("NM3/HR divides by rho") << 2 << 1.2 << 100.0 << 10.0 << 235.61925;
        QTest::newRow("KG/HR does not") << 4 << 1.2 << 100.0 << 10.0 << 282.74310;
        // 100 / 25.4 inches is the same 100 mm pipe. The divisor of 0 shows that a mass unit never
        // uses it.
        QTest::newRow("LBS/HR, a mass unit in inches")
            << 7 << 0.0 << 100 / 25.4 << 10.0 << 282.74310 * 2.204622622;
        // About 138.68: the divided flow times the unit's factor, for the same pipe given as 3.937
        // inches.
        QTest::newRow("SCFM takes the diameter in inches")
            << 0 << 1.2 << 100 / 25.4 << 10.0 << 235.61925 * 0.588577791;
        QTest::newRow("NLPM in millimetres") << 11 << 1.2 << 100.0 << 10.0 << 235.61925 * 16.66666666;
        QTest::newRow("unused code 13 has no factor") << 13 << 1.2 << 100.0 << 10.0 << 0.0;
        // A code past the end of the table counts as factor 0 and is not looked up.
        QTest::newRow("a code beyond the table") << 31 << 1.2 << 100.0 << 10.0 << 0.0;
        QTest::newRow("no diameter, no flow") << 2 << 1.2 << 0.0 << 10.0 << 0.0;
        // Worked out plainly this would be 0 / 0, which is no number; a standing flow has to come
        // out as 0.
        QTest::newRow("zero velocity with a zero divisor") << 2 << 0.0 << 100.0 << 0.0 << 0.0;
        // The flow is proportional to the velocity: 100000 times 10 gives 100000 times 235.61925.
        QTest::newRow("a large velocity") << 2 << 1.2 << 100.0 << 1e6 << 235.61925e5;
    }
    void flowOfAVelocity() {
        QFETCH(int, code);
        QFETCH(double, rho);
        QFETCH(double, diameter);
        QFETCH(double, velocity);
        QFETCH(double, flow);
        // The unit code also decides how the diameter is read, in inches or millimetres, so the
        // code and the diameter have to belong together.
        const CurveSetup setup = CurveSetup::from(code, rho, diameter);
        const double computed = PointFlow(velocity, setup);
        // The tolerance is relative for large flows, about 0.00024 at 235.6, and never below
        // 0.000001, so an expected 0 can be met. A result that is no number fails the comparison.
        QVERIFY2(std::fabs(computed - flow) <= 1e-6 * std::max(1.0, std::fabs(flow)),
                 qPrintable(QString::number(computed, 'g', 12)));
        // The way back gives the velocity again wherever there is a way back.
        if (const std::optional<double> back = FlowToVelocity(computed, setup); back && flow != 0)
            QVERIFY(std::fabs(*back - velocity) <= 1e-9 * velocity);
    }

    void aVolumetricFlowWithoutDivisorIsNoNumber() {
        // With a velocity of 10 the division by 0 has no meaningful result, unlike the case of
        // velocity 0 above, which gives 0.
        const CurveSetup setup = CurveSetup::from(2, 0, 100);
        QVERIFY(std::isnan(PointFlow(10, setup)));
        QVERIFY(!FlowToVelocity(100, setup));
        // A mass unit does not divide.
        QVERIFY(FlowToVelocity(100, CurveSetup::from(4, 0, 100)));
    }

    void cellParameters_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("parameter"); // 0: none
        // Velocity and correction alternate from 436 on: row n has its velocity at 436 + 2(n - 1)
        // and its correction one higher, so row 20 has 474 and 475.
        QTest::newRow("row 1 velocity") << 1 << 0 << 436;
        QTest::newRow("row 1 correction") << 1 << 1 << 437;
        // A flow typed in column 2 is turned into a velocity before it is sent, so this column
        // shares the parameter of column 0.
        QTest::newRow("row 3 flow writes the velocity") << 3 << 2 << 440;
        QTest::newRow("row 20 correction") << 20 << 1 << 475;
        QTest::newRow("row 20 flow") << 20 << 2 << 474;
        QTest::newRow("header row") << 0 << 1 << 0;
        QTest::newRow("below the points") << 21 << 0 << 0;
        QTest::newRow("negative row") << -1 << 0 << 0;
        QTest::newRow("beyond the columns") << 5 << 3 << 0;
    }
    void cellParameters() {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(int, parameter);
        // A cell without a parameter gives an empty optional, which becomes the 0 of the table.
        QCOMPARE(CurveCellParameter(row, column).value_or(0), parameter);
    }

    void typedEntries_data() {
        QTest::addColumn<bool>("decimalComma");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("code");
        QTest::addColumn<double>("diameter");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("text"); // what is sent, or a word of the refusal
        // Kept as plain integers to match the int column that the test fetches them from.
        const int send = int(CurveEntry::Outcome::Send);
        const int refused = int(CurveEntry::Outcome::Refused);
        const int nothing = int(CurveEntry::Outcome::Nothing);
        QTest::newRow("velocity as typed") << false << 0 << 2 << 100.0 << "12.5" << send << "12.5";
        // Velocities and corrections are not checked for being numbers; the text goes out as it is
        // and the meter accepts or ignores it.
        QTest::newRow("text the meter decides on") << false << 1 << 2 << 100.0 << "abc" << send << "abc";
        QTest::newRow("regional velocity gets a point") << true << 0 << 2 << 100.0 << "2,5" << send << "2.5";
        QTest::newRow("regional correction") << true << 1 << 2 << 100.0 << "-0,35" << send << "-0.35";
        QTest::newRow("point under a comma locale") << true << 1 << 2 << 100.0 << "0.35" << send << "0.35";
        QTest::newRow("cancelled") << false << 0 << 2 << 100.0 << "" << nothing << "";
        // The text after the carriage return reads as a command of its own, so an entry with a
        // line break is refused whole.
        QTest::newRow("line break") << false << 0 << 2 << 100.0 << "1\rS 057 2" << refused << "line break";
        // 235.61925 is the flow at velocity 10 in this setup. The pattern 0.### keeps its point
        // when no decimals follow, hence "10.".
        QTest::newRow("flow to velocity") << false << 2 << 2 << 100.0 << "235.61925" << send << "10.";
        QTest::newRow("regional flow") << true << 2 << 2 << 100.0 << "235,61925" << send << "10.";
        // 100 / 235.61925 x 10 = 4.24414, rounded to three decimals.
        QTest::newRow("flow rounds to 0.###") << false << 2 << 2 << 100.0 << "100" << send << "4.244";
        QTest::newRow("flow that is no number") << false << 2 << 2 << 100.0 << "lots" << refused << "number";
        // The way back divides by the unit's factor, so with factor 0 no velocity can be found,
        // and the message names the code.
        QTest::newRow("unit with factor 0") << false << 2 << 12 << 100.0 << "100" << refused << "code 12";
        QTest::newRow("pipe without area") << false << 2 << 2 << 0.0 << "100" << refused << "diameter";
    }
    void typedEntries() {
        QFETCH(bool, decimalComma);
        QFETCH(int, column);
        QFETCH(int, code);
        QFETCH(double, diameter);
        QFETCH(QString, typed);
        QFETCH(int, outcome);
        QFETCH(QString, text);
        // Set for every row, to "C" where no comma is wanted, so the computer's own locale does
        // not decide the outcome.
        LocaleScope scope(decimalComma ? kDecimalCommaLocale : "C");
        if (decimalComma && !scope.active())
            QSKIP("the decimal-comma locale is not installed");
        const CurveEntry entry = CurveEntryFor(column, typed, CurveSetup::from(code, 1.2, diameter));
        QCOMPARE(int(entry.outcome), outcome);
        // A refusal is recognised by a word within its message, while text to be sent must match
        // exactly.
        if (entry.outcome == CurveEntry::Outcome::Refused)
            QVERIFY2(entry.message.contains(text), qPrintable(entry.message));
        else
            QCOMPARE(entry.text, text);
    }

    void readsTheWholeCurve() {
        DECIMAL_COMMA_OR_SKIP(scope); // numbers from the meter keep their point
        SimFixture sim;
        QVERIFY(sim.start());
        sim.meter->setParam(17, "4"); // logged in, as the password gate leaves the meter
        SetUpMeter(*sim.meter);
        sim.meter->setParam(436, "10");
        sim.meter->setParam(437, "0.35");
        sim.meter->setParam(438, "");    // a point without a value: the bare echo
        sim.meter->setParam(440, "NaN"); // a value the meter cannot produce
        sim.meter->setParam(443, "Nan");
        sim.meter->setParam(446, "123456.123456");
        // Emptied here so that the exact list of commands checked below comes from ReadCurve
        // alone.
        sim.meter->clearTranscript();
        QList<int> progress;
        // Called after each point with the number done so far; returning true lets the reading go
        // on.
        const CurveTable table = ReadCurve(*sim.link, [&progress](int done) {
            progress << done;
            return true;
        });

        QCOMPARE(table.setup.unitCode, 2);
        QCOMPARE(table.header[0], QString("  Velocity [mol/s]"));
        QCOMPARE(table.header[1], QString("  Correction [%]"));
        QCOMPARE(table.header[2], QString("  Flow [NM3/HR]"));
        const auto& cells = table.cells;
        QCOMPARE(cells[0][0], QString("Vel1 = 10."));
        QCOMPARE(cells[0][1], QString("Corr1 = 0.35"));
        // The correction of 0.35 % is shown but not worked into the flow, which would then be
        // 236.44. The second comparison fixes the text itself, so a decimal comma could not slip
        // through the formatter unnoticed.
        QCOMPARE(cells[0][2], QString("Flow1 = ") + FormatDecimals(235.61925));
        QCOMPARE(cells[0][2], QString("Flow1 = 235.62"));
        // A missing velocity is shown as dashes, yet it counts as 0 in the flow.
        QCOMPARE(cells[1][0], QString("Vel2 = -----"));
        QCOMPARE(cells[1][2], QString("Flow2 = 0."));
        // Text that is no number is shown as the meter sent it, and the flow again takes it as 0.
        QCOMPARE(cells[2][0], QString("Vel3 = NaN"));
        QCOMPARE(cells[2][2], QString("Flow3 = 0."));
        QCOMPARE(cells[3][1], QString("Corr4 = Nan"));
        QCOMPARE(cells[5][0], QString("Vel6 = 123456.12346"));
        QCOMPARE(cells[19][0], QString("Vel20 = 0."));
        QCOMPARE(cells[19][1], QString("Corr20 = 0."));

        // Four setup reads come first, then each point's velocity and correction in turn, from R
        // 436 and R 437 up to R 474 and R 475.
        QStringList expected{"R 22", "R 41", "R 127", "R 32"};
        for (int k = 0; k < 20; ++k)
            expected << QString("R %1").arg(436 + 2 * k) << QString("R %1").arg(437 + 2 * k);
        QCOMPARE(sim.distinctCommands(), expected);
        QCOMPARE(progress.size(), 20);
        QCOMPARE(progress.last(), 20);
    }

    void failedReadsAreSkipped() {
        SimFixture sim;
        QVERIFY(sim.start());
        sim.meter->setParam(17, "4"); // logged in, as the password gate leaves the meter
        SetUpMeter(*sim.meter);
        // Set to 4 so that the fallback to code 0 can be told from a successful read.
        sim.meter->setParam(22, "4");
        // The unit read fails: code 0, whose diameter is in inches.
        sim.meter->dropReplies(-1, "R 22");
        const CurveTable noUnit = ReadCurve(*sim.link, [](int done) { return done < 2; });
        QCOMPARE(noUnit.setup.unitCode, 0);
        // The 100 read from the meter is taken as inches under code 0, which makes 2540 mm.
        QCOMPARE(noUnit.setup.diameterMm, 100 * 25.4);
        QCOMPARE(noUnit.header[2], QString("  Flow [SCFM]"));
        QCOMPARE(noUnit.cells[0][0], QString("Vel1 = 0.5"));
        // Stopped after the second point: the rest stays empty and unread.
        QVERIFY(noUnit.cells[2][0].isEmpty());
        // Parameter 440 is the velocity of point 3, the first one that must not be asked for.
        QVERIFY(!sim.distinctCommands().contains("R 440"));

        // The diameter read fails: no area, all flows 0.
        sim.meter->dropReplies(-1, "R 32");
        const CurveTable noDiameter = ReadCurve(*sim.link, [](int done) { return done < 1; });
        // Code 4 is read again, so dropping the reply to "R 32" has replaced the earlier drop of
        // "R 22".
        QCOMPARE(noDiameter.setup.unitCode, 4);
        QCOMPARE(noDiameter.setup.area, 0.0);
        QCOMPARE(noDiameter.cells[0][2], QString("Flow1 = 0."));

        // Ends the dropping of single replies, so that the silence alone is at work below.
        sim.meter->dropReplies(0);
        sim.meter->setSilent(true);
        const CurveTable silent = ReadCurve(*sim.link, [](int done) { return done < 1; });
        QCOMPARE(silent.cells[0][0], QString("Vel1 = -----"));
        QCOMPARE(silent.cells[0][1], QString("Corr1 = -----"));
        QCOMPARE(silent.cells[0][2], QString("Flow1 = 0."));
    }

    void aVolumetricUnitWithoutDivisorShowsNoFlow() {
        SimFixture sim;
        QVERIFY(sim.start());
        sim.meter->setParam(17, "4"); // logged in, as the password gate leaves the meter
        SetUpMeter(*sim.meter);
        // Overrides the 1.2 from SetUpMeter, so it has to come after that call.
        sim.meter->setParam(41, "0");
        const CurveTable table = ReadCurve(*sim.link, [](int done) { return done < 1; });
        QCOMPARE(table.cells[0][0], QString("Vel1 = 0.5"));
        // Dashes mean that the flow cannot be worked out; a point without a velocity shows "0."
        // instead.
        QCOMPARE(table.cells[0][2], QString("Flow1 = -----"));
    }

    void writesAPointAndReadsItBack_data() {
        QTest::addColumn<int>("parameter");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("held"); // what the meter holds afterwards
        QTest::newRow("velocity as the pattern writes it") << 438 << "10."
                                                           << "10.";
        QTest::newRow("velocity of point 3") << 440 << "4.244"
                                             << "4.244";
        QTest::newRow("correction of point 20") << 475 << "-0.5"
                                                << "-0.5";
        // The meter ignores a correction of 99 and keeps the 0 it had.
        QTest::newRow("correction out of the meter's range") << 437 << "99"
                                                             << "0";
        QTest::newRow("velocity that is no number") << 436 << "abc"
                                                    << "0.5";
    }
    void writesAPointAndReadsItBack() {
        QFETCH(int, parameter);
        QFETCH(QString, text);
        QFETCH(QString, held);
        SimFixture sim;
        QVERIFY(sim.start());
        sim.meter->setParam(17, "4"); // logged in, as the password gate leaves the meter
        // True means that the meter replied, not that it took the value: the rows with "99" and
        // "abc" pass here too. What it holds is checked separately below.
        QVERIFY(WriteCurveValue(*sim.link, parameter, text, {}));
        // One write and then one read of the same parameter, in that order and with the text
        // unchanged.
        QCOMPARE(sim.distinctCommands(),
                 QStringList({QString("S %1 %2").arg(parameter).arg(text), QString("R %1").arg(parameter)}));
        QCOMPARE(QString::fromStdString(sim.meter->param(parameter)), held);
    }

    void aWriteWithoutReplySaysSo() {
        SimFixture sim;
        QVERIFY(sim.start());
        sim.meter->setParam(17, "4"); // logged in, as the password gate leaves the meter
        // Silenced only after the start and the login, so the write is the first thing to go
        // unanswered.
        sim.meter->setSilent(true);
        QVERIFY(!WriteCurveValue(*sim.link, 440, "3", {}));
    }
};

// Nothing here needs a window, so the tests run with a plain QCoreApplication and without a
// display.
QTEST_GUILESS_MAIN(KFactorCurveTest)
#include "test_kfactor_curve.moc"
