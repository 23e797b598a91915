// The K factor curve's and the simulation's writes on record as the configuration's are: each value with
// its read-back, each command as sent with whether the meter answered it.
#include "config/write_records_rig.h"
#include "verify/kfactor_curve.h"
#include "verify/simulation_mode.h"

#include <QTest>

// Runs the curve and simulation write functions against a simulated meter and compares the records
// they leave, as text, with the expected list. Each case gets a fresh WriteRecordsRig, so no
// record carries over. The whole list is compared, which makes order, missing entries and surplus
// entries count.
class CurveAndSimulationRecordsTest : public QObject {
    Q_OBJECT

private slots:
    void writesGoOnRecord() {
        const struct {
            const char* name;
            std::function<void(const ConfigMeter&)> work;
            QStringList expected; // parameter=sent, with its read-back; %1 for the value the meter holds
            int heldParameter;
        } cases[] = {
            {"curve point",
             [](const ConfigMeter& m) { QVERIFY(WriteCurveValue(m.link, 440, "3", m.recording())); },
             {"440=3 read back %1 held"},
             440},
            {"simulated flow",
             [](const ConfigMeter& m) {
                 QVERIFY(WriteSimulatedValue(m.link, SimulatedValue::Flow, "12.5", m.recording()));
             },
             {"45=12.5 read back %1 held"},
             45},
            {"start and halt",
             [](const ConfigMeter& m) {
                 QVERIFY(StartSimulation(m.link, 2, m.recording()));
                 // The false result is no failure here: the command appears among the records as
                 // answered.
                 QVERIFY(!HaltSimulation(m.link, m.recording()));
                 EndSimulation(m.link, m.recording());
             },
             {"100=2 answered", "57=3 answered", "57=4 answered", "57=4 answered"},
             0},
        };
        for (const auto& c : cases) {
            WriteRecordsRig w;
            QVERIFY(w.start());
            // A QVERIFY that fails inside the lambda leaves only the lambda, so the records are
            // still compared afterwards.
            c.work(w.meter());
            QStringList seen;
            for (const MeterRecord& record : w.records())
                seen << WrittenText(record);
            QStringList expected = c.expected;
            // Parameter 0 marks a case without a read-back. Otherwise %1 is filled from the
            // simulator itself, after the work, so the record must agree with what the meter
            // really holds.
            if (c.heldParameter)
                expected[0] =
                    expected[0].arg(QString::fromStdString(w.rig.sim.meter->param(c.heldParameter)));
            QVERIFY2(seen == expected, qPrintable(QStringLiteral("%1: %2").arg(c.name, seen.join(" | "))));
        }
    }
};

// An application object without widgets is enough, since no window is opened.
QTEST_GUILESS_MAIN(CurveAndSimulationRecordsTest)
#include "test_curve_and_simulation_records.moc"
