// The service window's reads as plain procedures: the texts of the parameter list and of the live
// variables from a reply, then the same through the link against the simulated meter, failures included.
#include "config/service_list_reads.h"
#include "config_rig.h"
#include "link/meter_units.h"
#include "support/locale_scope.h"

#include <QTest>

namespace {

// Checks the text shown for a service parameter and for a live variable, first from a bare reply
// string and then from a read over the link. The string tests feed a reply, a row from
// BuildServiceLists and the fixed units below to the formatting calls, so they need no meter. The
// link tests start a ConfigRig, put values or failures into its simulated meter, and compare the
// text returned and the commands sent. The units then come from the rig, not from this function.
CurrentUnits Units() {
    CurrentUnits units;
    units.FlowUnitName = QStringLiteral("SCFM");
    units.TotalUnitName = QStringLiteral("SCF");
    units.VelocityUnitName = QStringLiteral("SFT/Min");
    units.PipeSizeUnitName = QStringLiteral("In");
    units.TempUnitName = QStringLiteral("Deg F");
    units.PressUnitName = QStringLiteral("mmHG");
    return units;
}

// The variable row that reads a parameter number.
DisplayRowDef VariableReading(const ServiceLists& lists, int number) {
    for (const DisplayRowDef& row : ServiceVariables(lists))
        if (row.Number == number)
            return row;
    // A number that is not listed gives a default row, not a failure, so variableTexts checks the
    // row's number before it uses the row.
    return {};
}

} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data fills the table for the slot of
// the same name, which then runs once per row.
class ServiceListReadsTest : public QObject {
    Q_OBJECT
private slots:
    // The slot is an index into ServiceParamList, not the meter's parameter number: slot 15 goes
    // with parameter 18, slot 17 with parameter 20.
    void paramTexts_data() {
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("text");
        // Eight decimals are kept, so the ninth digit is rounded away.
        QTest::newRow("Tot_low by its pattern") << 15 << "R 18 0.987654321"
                                                << "0.98765432";
        QTest::newRow("MassTotal without unit") << 17 << "R 20 2468.5"
                                                << "2468.5";
        QTest::newRow("ref_press with the pressure unit") << 32 << "R 35 760"
                                                          << "760 mmHG";
        QTest::newRow("ref_temp with the temperature unit") << 34 << "R 37 70.25"
                                                            << "70.25 Deg F";
        QTest::newRow("flow by its pattern and unit") << 0 << "R 0 125.048"
                                                      << "125.05 SCFM";
        // Sixteen significant digits have to survive, so the value cannot pass through a float on
        // its way to the text.
        QTest::newRow("a large total") << 17 << "R 20 98765432.123456789"
                                       << "98765432.12345679";
        QTest::newRow("a code in general form") << 48 << "R 121 8"
                                                << "8";
        QTest::newRow("text keeps its leading blank") << 20 << "R 23 MK3 V5.21"
                                                      << " MK3 V5.21";
        // The value starts after the second blank. "R 18" has only one, so there is nothing to
        // show and the placeholder appears.
        QTest::newRow("no second blank") << 15 << "R 18"
                                         << "????";
        QTest::newRow("nothing after the second blank") << 15 << "R 18 "
                                                        << "????";
        // The spelling decides: "Nan" is shown as no value and without a unit, while "NaN" in the
        // next row goes through the number format and gets the unit.
        QTest::newRow("Nan marks no value") << 0 << "R 0 Nan"
                                            << "NaN";
        QTest::newRow("NaN reads as 0") << 0 << "R 0 NaN"
                                        << "0. SCFM";
        // The pattern keeps its decimal point even when no decimals follow, hence "0." and not
        // "0".
        QTest::newRow("a word reads as 0") << 17 << "R 20 abc"
                                           << "0.";
    }
    void paramTexts() {
        QFETCH(int, slot);
        QFETCH(QString, reply);
        const ServiceLists lists = BuildServiceLists();
        // This check comes before the locale switch, so the plain case is still tested where the
        // decimal-comma locale makes the row skip.
        QTEST(ServiceParamText(reply, lists.ServiceParamList[slot], Units()), "text");
        // The same under a decimal-comma locale: the meter's point, whatever the user's.
        DECIMAL_COMMA_OR_SKIP(comma);
        QTEST(ServiceParamText(reply, lists.ServiceParamList[slot], Units()), "text");
    }

    void variableTexts_data() {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("text");
        // The live flow keeps three decimals where the same quantity in the parameter list keeps
        // two: 125.0487 gives 125.049 here.
        QTest::newRow("flow") << 0 << "R 0 125.0487"
                              << "125.049 SCFM";
        // The tenth decimal rounds to 0 and is dropped, which leaves nine. The total carries its
        // unit here, though parameter 20 has none in the parameter list.
        QTest::newRow("total to ten places") << 20 << "R 20 2468.12345678901"
                                             << "2468.123456789 SCF";
        // This unit belongs to the row itself; Units() holds no such text.
        QTest::newRow("fixed unit text") << 8 << "R 8 12.5"
                                         << "12.5 M/Hr";
        QTest::newRow("Kelvin text but no unit kind") << 101 << "R 101 295.09"
                                                      << "295.1";
        QTest::newRow("no pattern") << 9 << "R 9 12.50"
                                    << "12.5";
        // With a pattern, a reply that is no number is passed through and still gets its unit;
        // without one, as in the next row, it is converted and gives 0.
        QTest::newRow("a text stays as it is") << 12 << "R 12 NaN"
                                               << "NaN Deg F";
        QTest::newRow("no pattern: a text reads as 0") << 9 << "R 9 NaN"
                                                       << "0";
        // An absent value is shown as dashes here, not as the question marks of the parameter
        // list.
        QTest::newRow("no second blank") << 0 << "R 0"
                                         << "----";
        QTest::newRow("nothing after the second blank") << 0 << "R 0 "
                                                        << "----";
    }
    void variableTexts() {
        QFETCH(int, number);
        QFETCH(QString, reply);
        const DisplayRowDef row = VariableReading(BuildServiceLists(), number);
        QCOMPARE(row.Number, number);
        QTEST(ServiceVariableText(reply, row, Units()), "text");
        DECIMAL_COMMA_OR_SKIP(comma);
        QTEST(ServiceVariableText(reply, row, Units()), "text");
    }

    // Only the rows that hold a listed parameter can be changed: not the heading rows, not a row past the
    // end.
    void slotsOfGridRows() {
        const ServiceLists lists = BuildServiceLists();
        // Two heading rows come first, so slot = row - 2: row 2 is slot 0, row 64 is slot 62, the
        // last of 63, and row 65 is already past the end.
        QCOMPARE(ServiceParamCount(lists), 63);
        QCOMPARE(ServiceSlotAtRow(lists, 0), std::nullopt);
        QCOMPARE(ServiceSlotAtRow(lists, 1), std::nullopt);
        QCOMPARE(ServiceSlotAtRow(lists, 2), 0);
        QCOMPARE(ServiceSlotAtRow(lists, 64), 62);
        QCOMPARE(ServiceSlotAtRow(lists, 65), std::nullopt);
        QCOMPARE(ServiceSlotAtRow(lists, -1), std::nullopt);
        QCOMPARE(ServiceVariables(lists).size(), 15);
        QCOMPARE(ServiceVariables(lists).first().GridRow, 2);
    }

    // Against the meter: the read's three digits, the meter's values, and each failure's text.
    void readsThroughTheLink() {
        ConfigRig rig;
        QVERIFY(rig.start());
        const ServiceLists lists = BuildServiceLists();
        rig.set(18, "0.987654321");
        QCOMPARE(ReadServiceParam(rig.meter(), lists.ServiceParamList[15]), QStringLiteral("0.98765432"));
        QCOMPARE(ReadServiceParam(rig.meter(), lists.ServiceParamList[20]), QStringLiteral(" MK3 V5.21"));
        // The whole list is compared, so a command without its three-digit padding or an
        // additional read would fail here.
        QCOMPARE(rig.sim.distinctCommands(), (QStringList{"R 018", "R 023"}));

        // The simulated meter is told of the parameter as "R 18", although the command on the wire
        // is "R 018".
        rig.sim.meter->valuelessReplies(1, "R 18");
        QCOMPARE(ReadServiceParam(rig.meter(), lists.ServiceParamList[15]), QStringLiteral("????"));
        // Silence has a text of its own, different from that of a reply that came without a value.
        rig.sim.meter->dropReplies(4, "R 18");
        QCOMPARE(ReadServiceParam(rig.meter(), lists.ServiceParamList[15]), QStringLiteral("no_resp/"));

        const DisplayRowDef flow = VariableReading(lists, 0);
        rig.set(0, "125.5");
        ServiceVariableCells cells = ReadServiceVariable(rig.meter(), flow);
        QCOMPARE(cells.row, 2);
        QCOMPARE(cells.nameColumn, 1);
        QCOMPARE(cells.valueColumn, 2);
        QCOMPARE(cells.name, QStringLiteral("FlowEng"));
        QCOMPARE(cells.value, QStringLiteral("125.5 SCFM"));
        rig.sim.meter->valuelessReplies(1, "R 0");
        QCOMPARE(ReadServiceVariable(rig.meter(), flow).value, QStringLiteral("----"));
        rig.sim.meter->dropReplies(4, "R 0");
        // The wording for no reply differs between the two grids: "No resp/" here, "no_resp/" for
        // a parameter.
        QCOMPARE(ReadServiceVariable(rig.meter(), flow).value, QStringLiteral("No resp/"));
        // A bare echo fails the link's reply check, and so reads as no reply.
        rig.set(0, "");
        QCOMPARE(ReadServiceVariable(rig.meter(), flow).value, QStringLiteral("No resp/"));
        // None of these failures may open a message; they show only in the returned text.
        QCOMPARE(rig.prompter.shown.size(), 0);
    }

    // The NaN question through the program's reads: once per read until answered Yes, then never again.
    void nanQuestion() {
        ConfigRig rig;
        QVERIFY(rig.start());
        const ServiceLists lists = BuildServiceLists();
        rig.set(0, "NaN");
        // One answer for each question expected: the first read is told No, so the second asks
        // again and is told Yes.
        rig.prompter.messageAnswers << PromptAnswer::No << PromptAnswer::Yes;
        QCOMPARE(ReadServiceParam(rig.meter(), lists.ServiceParamList[0]), QStringLiteral("0. SCFM"));
        // The same NaN from the meter stays as text for a variable but became "0." for the
        // parameter above.
        QCOMPARE(ReadServiceVariable(rig.meter(), VariableReading(lists, 0)).value,
                 QStringLiteral("NaN SCFM"));
        // The third read gets the same text as the first but must not ask, which the count of two
        // messages below confirms.
        QCOMPARE(ReadServiceParam(rig.meter(), lists.ServiceParamList[0]), QStringLiteral("0. SCFM"));
        QCOMPARE(rig.prompter.messageTexts(),
                 QStringList(2, QStringLiteral("Invalid value detected (NaN), Index =0     Do you want to "
                                               "disable Nan Detect ?")));
        QVERIFY(rig.reads->NanWarningOff);
    }

    void writeSendsTheTypedText() {
        ConfigRig rig;
        QVERIFY(rig.start());
        // The number is the meter's parameter number, not a slot. It is padded to three digits,
        // and the blank inside "A B" goes out unchanged.
        WriteServiceParam(rig.meter(), 18, QStringLiteral("0.5"));
        WriteServiceParam(rig.meter(), 282, QStringLiteral("A B"));
        QCOMPARE(rig.writes(), (QStringList{"S 018 0.5", "S 282 A B"}));
        QCOMPARE(rig.sim.meter->param(18), std::string("0.5"));
    }
};

// QTEST_MAIN supplies main() and the application object. The moc output is included after it
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(ServiceListReadsTest)
#include "test_service_list_reads.moc"
