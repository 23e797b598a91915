// The parameter catalogue and the service window's lists: table contents, the generation blocks chosen by
// the meter's version text, and rebuilding from scratch.
#include "catalogue/param_catalogue.h"
#include "catalogue/service_lists.h"

#include <QTest>

namespace {

// Gives each caller a fresh catalogue, so no test sees slots left by another. An empty version
// text selects the base tables alone.
Catalogue Built(const QString& versionText) {
    Catalogue catalogue;
    BuildCatalogue(catalogue, versionText);
    return catalogue;
}

// Every field of every table, one line per slot, so two catalogues compare with a readable difference.
QStringList Dump(const Catalogue& c) {
    // Every slot is written, empty ones and those after END included, so a leftover row anywhere
    // shows up as a differing line.
    QStringList lines;
    const UnitNameTables& u = c.units;
    for (int row = 0; row < UnitNameTables::kFlowRows; ++row)
        lines << QStringList{u.FlowUnitNames[row], u.TotalUnitNames[row], u.VelocityUnitNames[row],
                             u.PipeSizeUnitNames[row]}
                     .join(u'|');
    lines << QStringList(u.TempUnitNames.begin(), u.TempUnitNames.end()).join(u'|');
    lines << QStringList(u.PressureUnitNames.begin(), u.PressureUnitNames.end()).join(u'|');
    // Strings passed together to arg() are put in at one go, while numbers need calls of their
    // own. Texts such as "%f" or "K Factor %" survive the later calls because no digit follows
    // their percent sign.
    for (const ParamDef& p : c.ParamTable)
        lines << QStringLiteral("%1|%2|%3|%4|%5|%6")
                     .arg(p.Name, p.ValueFormat)
                     .arg(p.UnitKind)
                     .arg(p.UnitText, p.DisplayFormat)
                     .arg(p.Number);
    for (const DisplayRowDef& r : c.DisplayRows)
        lines << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
                     .arg(r.Name)
                     .arg(r.Shown)
                     .arg(r.GridRow)
                     .arg(r.GridCol)
                     .arg(r.Number)
                     .arg(r.UnitKind)
                     .arg(r.UnitText, r.DisplayFormat);
    // Joined in stored order, so a changed order or a doubled entry counts as a difference.
    QStringList loggable;
    for (qint16 n : c.LoggableParams)
        loggable << QString::number(n);
    lines << loggable.join(u',');
    return lines;
}

} // namespace

// Most tests are a table of rows and a function run once for each row. They build their own
// catalogues and share no state, so they can run singly or in any order.
class ParamCatalogueTest : public QObject {
    Q_OBJECT
private slots:
    void unitNames_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("names"); // flow, total, velocity, pipe size
        QTest::newRow("0") << 0 << QStringList{"SCFM", "SCF", "SFT/Min", "In"};
        QTest::newRow("11") << 11 << QStringList{"NLPM", "NLP", "NM/Min", "mm"};
        QTest::newRow("12") << 12 << QStringList{"MMSCFD", "MMSCF", "MMSFPD", "In"};
        QTest::newRow("24") << 24 << QStringList{"SM3/D", "SM3", "SMPD", "mm"};
        // Rows 25 and 27 exist but hold empty names: the tables have more rows than units, and a
        // reader must expect blanks after row 24.
        QTest::newRow("25 empty") << 25 << QStringList{"", "", "", ""};
        QTest::newRow("27 empty") << 27 << QStringList{"", "", "", ""};
    }
    void unitNames() {
        QFETCH(int, row);
        QFETCH(QStringList, names);
        // The unit tables are moved out of the temporary catalogue, so they stay valid after it is
        // gone.
        const UnitNameTables units = Built("MK3").units;
        QCOMPARE((QStringList{units.FlowUnitNames[row], units.TotalUnitNames[row],
                              units.VelocityUnitNames[row], units.PipeSizeUnitNames[row]}),
                 names);
    }

    void temperatureAndPressureNames() {
        const UnitNameTables units = Built("").units;
        // The whole list is compared, so order and length are fixed: index 0 is Deg F and index 1
        // is Deg C, and a third name would fail.
        QCOMPARE(QStringList(units.TempUnitNames.begin(), units.TempUnitNames.end()),
                 (QStringList{"Deg F", "Deg C"}));
        QCOMPARE(QStringList(units.PressureUnitNames.begin(), units.PressureUnitNames.end()),
                 (QStringList{"mmHG", "Psia", "Bara"}));
    }

    // These slots come from a build with no version text. A FixedText row carries its unit in
    // UnitText, while the Flow and Total rows leave that text empty.
    void baseRows_data() {
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("unitKind");
        QTest::addColumn<QString>("unitText");
        QTest::addColumn<QString>("displayFormat");
        QTest::newRow("flow") << 0 << "Flow"
                              << "%f" << int(UnitKinds::Flow) << ""
                              << "0.##";
        QTest::newRow("velocity m/hr") << 8 << "FloVel_mhr"
                                       << "%f" << int(UnitKinds::FixedText) << "m/hr"
                                       << "";
        QTest::newRow("long") << 19 << "Tot_Hi_Cnt"
                              << "%l" << 0 << ""
                              << "";
        QTest::newRow("total") << 20 << "Total"
                               << "%f" << int(UnitKinds::Total) << ""
                               << "0.########";
        QTest::newRow("kelvin") << 41 << "gas_max_temp"
                                << "%f" << int(UnitKinds::FixedText) << "Kelvin"
                                << "";
        QTest::newRow("model") << 59 << "Model"
                               << "%s" << 0 << ""
                               << "";
        // The curve takes slots in pairs: point n has its volt at 58 + 2n and its flow at 59 + 2n.
        // Point 1 is therefore 60 and 61, and point 20 is 98 and 99.
        QTest::newRow("first curve volt") << 60 << "volt 1"
                                          << "%f" << int(UnitKinds::FixedText) << "volt"
                                          << "";
        QTest::newRow("first curve flow") << 61 << "flow 1"
                                          << "%f" << int(UnitKinds::FixedText) << "M/Hr"
                                          << "";
        QTest::newRow("last curve volt") << 98 << "volt 20"
                                         << "%f" << int(UnitKinds::FixedText) << "volt"
                                         << "";
        QTest::newRow("last curve flow") << 99 << "flow 20"
                                         << "%f" << int(UnitKinds::FixedText) << "M/Hr"
                                         << "";
        // The slot straight after the 20 curve pairs, which would be overwritten if the curve ran
        // one point too far.
        QTest::newRow("after curve") << 100 << "sim_stat"
                                     << "%c" << 0 << ""
                                     << "";
        QTest::newRow("signed") << 106 << "Status"
                                << "%d" << 0 << ""
                                << "";
        QTest::newRow("ohm") << 113 << "Rx"
                             << "%f" << int(UnitKinds::FixedText) << "ohm"
                             << "";
        QTest::newRow("deg F") << 112 << "RtdLoTemp_F"
                               << "%f" << int(UnitKinds::FixedText) << "Deg F"
                               << "";
        // An empty value format is a legal row, not the end of the table: slots with data follow
        // it up to 137.
        QTest::newRow("no format") << 129 << "ADC24_cnt"
                                   << "" << 0 << ""
                                   << "";
        QTest::newRow("last") << 137 << "K Factor %"
                              << "%f" << 0 << ""
                              << "";
    }
    void baseRows() {
        QFETCH(int, slot);
        QFETCH(QString, name);
        QFETCH(QString, format);
        QFETCH(int, unitKind);
        QFETCH(QString, unitText);
        QFETCH(QString, displayFormat);
        const ParamDef p = Built("").ParamTable[slot];
        QCOMPARE(p.Name, name);
        QCOMPARE(p.ValueFormat, format);
        QCOMPARE(p.UnitKind, unitKind);
        QCOMPARE(p.UnitText, unitText);
        QCOMPARE(p.DisplayFormat, displayFormat);
        // In the base table the parameter number equals the slot. The generation blocks break
        // this, so code that needs the number must read Number and not use the index.
        QCOMPARE(p.Number, slot);
    }

    // A generation block writes its rows from slot 128 and closes them with END, but does not
    // clear what lies behind it. When the text names two generations, the later block covers the
    // start of the earlier one and the tail stays readable by slot.
    void generationBlocks_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("number");
        QTest::newRow("none: base 128") << "" << 128 << "RTD_ratio"
                                        << "" << 128;
        // The base rows stop at 137, so the end marker stands at 138 with number 0. That is also
        // the number of Flow, so only the name tells them apart.
        QTest::newRow("none: end") << "" << 138 << "END"
                                   << "" << 0;
        QTest::newRow("none: 234 empty") << "" << 234 << ""
                                         << "" << 0;
        // From here slot and number part ways: slot 128 now stands for parameter 234.
        QTest::newRow("MK3: 128") << "Q7300 MK3 1.2" << 128 << "ADC24 volt"
                                  << "%f" << 234;
        QTest::newRow("MK3: exponent") << "Q7300 MK3 1.2" << 129 << "ADC24 cv"
                                       << "%e" << 235;
        QTest::newRow("MK3: 145") << "Q7300 MK3 1.2" << 145 << "Curve_Sel"
                                  << "%c" << 211;
        // The MK3 block fills slots 128 to 145, 18 rows, and puts its END at 146.
        QTest::newRow("MK3: end") << "Q7300 MK3 1.2" << 146 << "END"
                                  << "" << 0;
        // MK3 also fills slot 234 under its own number, far behind END, so parameter 234 is found
        // both at slot 128 and at slot 234. Without MK3 this slot is empty.
        QTest::newRow("MK3: 234") << "Q7300 MK3 1.2" << 234 << "CSV volt"
                                  << "%f" << 234;
        // Both blocks run, and MK2 S lies on top: slot 128 would be "ADC24 volt" with MK3 alone.
        QTest::newRow("MK3+MK2 S: 128") << "MK3 MK2 S" << 128 << "Tmp1_ref"
                                        << "%f" << 208;
        QTest::newRow("MK3+MK2 S: 133") << "MK3 MK2 S" << 133 << "KFact"
                                        << "%f" << 231;
        // The shorter MK2 S block has six rows, 128 to 133, so its END at 134 comes before the MK3
        // one. A walk that stops at the first END sees only the MK2 S rows.
        QTest::newRow("MK3+MK2 S: end") << "MK3 MK2 S" << 134 << "END"
                                        << "" << 0;
        // First slot behind the new END, still holding the MK3 row.
        QTest::newRow("MK3+MK2 S: 135 kept") << "MK3 MK2 S" << 135 << "USB cksm dsbl"
                                             << "%c" << 241;
        QTest::newRow("MK3+MK2 S: 145 kept") << "MK3 MK2 S" << 145 << "Curve_Sel"
                                             << "%c" << 211;
        // Two END rows now stand in one table, at 134 and at 146.
        QTest::newRow("MK3+MK2 S: old end kept") << "MK3 MK2 S" << 146 << "END"
                                                 << "" << 0;
        QTest::newRow("MK3+MK2 S: 234 kept") << "MK3 MK2 S" << 234 << "CSV volt"
                                             << "%f" << 234;
        // The G block has ten rows, 128 to 137, so its END replaces the MK3 row at 138 and slot
        // 139 is the first MK3 row left.
        QTest::newRow("MK3+MK2 G: end over 138") << "MK3 MK2 G" << 138 << "END"
                                                 << "" << 0;
        QTest::newRow("MK3+MK2 G: 139 kept") << "MK3 MK2 G" << 139 << "RTD9 Ratio"
                                             << "%f" << 245;
        // Vr puts CRC at slot 130 with number 134 and format %l, while the base row for the same
        // parameter remains at slot 134 with %u, behind the Vr END at 133.
        QTest::newRow("Vr: 130") << "Vr 3.1" << 130 << "CRC"
                                 << "%l" << 134;
        QTest::newRow("Vr: end") << "Vr 3.1" << 133 << "END"
                                 << "" << 0;
        QTest::newRow("Vr: base after end") << "Vr 3.1" << 134 << "CRC"
                                            << "%u" << 134;
        QTest::newRow("MK2 G: 128") << "MK2 G" << 128 << "Tot1"
                                    << "%f" << 20;
        QTest::newRow("MK2 G: end") << "MK2 G" << 138 << "END"
                                    << "" << 0;
        QTest::newRow("MK2 S: end") << "MK2 S" << 134 << "END"
                                    << "" << 0;
        // The version text is matched with its case, so "mk3" leaves the base table as it was.
        QTest::newRow("lower case mk3") << "mk3" << 128 << "RTD_ratio"
                                        << "" << 128;
        // The same rule the other way round: "VR" does not count as "Vr".
        QTest::newRow("lower case vr") << "VR" << 128 << "RTD_ratio"
                                       << "" << 128;
        // MK2 alone chooses nothing; a letter such as S or G has to come with it.
        QTest::newRow("MK2 without letter") << "MK2" << 128 << "RTD_ratio"
                                            << "" << 128;
        // An unlisted letter falls back to the base table, whose END stays at 138.
        QTest::newRow("MK2 V has no block") << "MK2 V" << 138 << "END"
                                            << "" << 0;
    }
    void generationBlocks() {
        QFETCH(QString, version);
        QFETCH(int, slot);
        QFETCH(QString, name);
        QFETCH(QString, format);
        QFETCH(int, number);
        const Catalogue c = Built(version);
        QCOMPARE(c.ParamTable[slot].Name, name);
        QCOMPARE(c.ParamTable[slot].ValueFormat, format);
        QCOMPARE(c.ParamTable[slot].Number, number);
        // No slot from 114 up carries a unit or a pattern, whichever blocks ran.
        for (int s = 114; s < Catalogue::kParamSlots; ++s) {
            // Slot 113 still has the unit ohm, which is why the sweep starts just behind it. It
            // runs to the end of the table for each version, not only for the slot named in the
            // row.
            const ParamDef& p = c.ParamTable[s];
            QVERIFY2(p.UnitKind == 0 && p.UnitText.isEmpty() && p.DisplayFormat.isEmpty(),
                     qPrintable(QString::number(s)));
        }
    }

    // Display rows are packed, so the slot says nothing about the parameter: slot 6 shows
    // parameter 7 and slot 20 shows parameter 31.
    void displayRows_data() {
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("unitKind");
        QTest::addColumn<QString>("unitText");
        QTest::addColumn<QString>("displayFormat");
        QTest::newRow("flow") << 0 << "Flow" << 0 << int(UnitKinds::Flow) << ""
                              << "0.###";
        QTest::newRow("velocity") << 6 << "FloVelEng" << 7 << int(UnitKinds::Velocity) << ""
                                  << "0.#";
        QTest::newRow("total") << 8 << "Total" << 20 << int(UnitKinds::Total) << ""
                               << "0.###";
        QTest::newRow("gas temp") << 10 << "Gas Temp" << 12 << int(UnitKinds::Temperature) << ""
                                  << "0.0";
        QTest::newRow("elapsed") << 14 << "Elapsed Time" << 21 << int(UnitKinds::FixedText) << "Hr"
                                 << "0.#";
        // Unit kind 0 does not mean an empty unit text. The leading space in " Kelvin" belongs to
        // the stored text and is compared as well.
        QTest::newRow("kelvin text, no kind") << 15 << "Gas Temp(K)" << 101 << 0 << " Kelvin"
                                              << "0.#";
        QTest::newRow("no format") << 17 << "Tsi_cur" << 118 << int(UnitKinds::FixedText) << "Amp"
                                   << "";
        QTest::newRow("last") << 20 << "RTD9_res" << 31 << int(UnitKinds::FixedText) << "Ohm"
                              << "0.###";
    }
    void displayRows() {
        QFETCH(int, slot);
        QFETCH(QString, name);
        QFETCH(int, number);
        QFETCH(int, unitKind);
        QFETCH(QString, unitText);
        QFETCH(QString, displayFormat);
        const DisplayRowDef r = Built("").DisplayRows[slot];
        QCOMPARE(r.Name, name);
        QVERIFY(r.Shown);
        // Grid rows start at 2, so slot 0 sits in row 2 and slot 20 in row 22.
        QCOMPARE(r.GridRow, slot + 2);
        QCOMPARE(r.GridCol, 1);
        QCOMPARE(r.Number, number);
        QCOMPARE(r.UnitKind, unitKind);
        QCOMPARE(r.UnitText, unitText);
        QCOMPARE(r.DisplayFormat, displayFormat);
    }

    // Covers what follows the 21 common rows, slots 0 to 20. The rows with MK3 in the text add
    // three more, and the others go straight to END.
    void extraDisplayRows_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QStringList>("extraNames");
        QTest::addColumn<QList<int>>("extraNumbers");
        QTest::newRow("none") << "" << QStringList{} << QList<int>{};
        QTest::newRow("MK2 S") << "MK2 S" << QStringList{} << QList<int>{};
        QTest::newRow("lower case") << "mk3" << QStringList{} << QList<int>{};
        const QStringList mk3Names{"ADC24", "CSV24 Volts", "RTD9 Volts"};
        QTest::newRow("MK3") << "Q7300 MK3" << mk3Names << QList<int>{129, 234, 244};
        // MK2 S changes the parameter table but neither adds display rows nor removes those of
        // MK3.
        QTest::newRow("MK3 with MK2 S") << "MK3 MK2 S" << mk3Names << QList<int>{129, 234, 244};
    }
    void extraDisplayRows() {
        QFETCH(QString, version);
        QFETCH(QStringList, extraNames);
        QFETCH(QList<int>, extraNumbers);
        const Catalogue c = Built(version);
        // The slot after the last common row, which is 20.
        constexpr int first = 21;
        for (int i = 0; i < extraNames.size(); ++i) {
            const DisplayRowDef& r = c.DisplayRows[first + i];
            QCOMPARE(r.Name, extraNames[i]);
            QCOMPARE(r.Number, extraNumbers[i]);
            // The extra rows carry on the same grid rule: the third has i = 2, so slot 23 and grid
            // row 25.
            QCOMPARE(r.GridRow, first + i + 2);
            QCOMPARE(r.UnitKind, int(UnitKinds::FixedText));
            QVERIFY(r.Shown);
        }
        // END moves with the number of extras: slot 21 with none, 21 + 3 = 24 with MK3.
        const DisplayRowDef& end = c.DisplayRows[first + extraNames.size()];
        QCOMPARE(end.Name, QStringLiteral("END"));
        // The marker must stay hidden and have no place in the grid, or it would show up as a row
        // reading END.
        QVERIFY(!end.Shown);
        QCOMPARE(end.GridRow, 0);
        QCOMPARE(end.GridCol, 0);
        QCOMPARE(end.Number, 0);
        // The slot behind END is blank, so unlike the parameter table no older rows remain there.
        QVERIFY(c.DisplayRows[first + extraNames.size() + 1].Name.isEmpty());
    }

    // Checks the unit and pattern of the first and third MK3 rows, which the shared test of the
    // extra rows leaves out: whole counts for one, six decimals for the other.
    void mk3DisplayRowFormats() {
        const Catalogue c = Built("MK3");
        QCOMPARE(c.DisplayRows[21].UnitText, QStringLiteral("Cnt"));
        QCOMPARE(c.DisplayRows[21].DisplayFormat, QStringLiteral("####"));
        QCOMPARE(c.DisplayRows[23].UnitText, QStringLiteral("Volts"));
        QCOMPARE(c.DisplayRows[23].DisplayFormat, QStringLiteral("0.000000"));
    }

    void loggableParams() {
        // The order is part of the result: 15 comes before 0, and a sorted list would fail.
        QCOMPARE(Built("MK3").LoggableParams, (std::vector<qint16>{15, 0, 8, 12, 20, 21, 117}));
    }

    // The blocks overwrite only their own slots, so a catalogue used again must be reset first.
    // After MK3, for example, slots 139 to 146 and slot 234 would otherwise keep their rows in a
    // base build.
    void rebuildLeavesNoTrace_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("MK3 then none") << "MK3"
                                       << "";
        QTest::newRow("MK3 and MK2 G then Vr") << "MK3 MK2 G"
                                               << "Vr";
        // The growing direction: the base END at slot 138 must give way to an MK3 row.
        QTest::newRow("none then MK3") << ""
                                       << "MK3";
        // Building the same text twice catches lists that are appended to, such as the loggable
        // numbers, which would come out doubled.
        QTest::newRow("same twice") << "MK3 MK2 S"
                                    << "MK3 MK2 S";
    }
    void rebuildLeavesNoTrace() {
        QFETCH(QString, first);
        QFETCH(QString, second);
        Catalogue reused;
        BuildCatalogue(reused, first);
        BuildCatalogue(reused, second);
        // The expected side is a new catalogue that has seen only the second text, so a remainder
        // of the first shows as a difference.
        QCOMPARE(Dump(reused), Dump(Built(second)));
    }

    // The last valid slot and the first one past it are both tried: the parameter table has 280
    // slots, 0 to 279, and the display table 31, 0 to 30.
    void bounds_data() {
        QTest::addColumn<bool>("display");
        QTest::addColumn<int>("slot");
        QTest::addColumn<bool>("inside");
        QTest::newRow("param -1") << false << -1 << false;
        QTest::newRow("param 0") << false << 0 << true;
        QTest::newRow("param 279") << false << 279 << true;
        QTest::newRow("param 280") << false << 280 << false;
        QTest::newRow("display -1") << true << -1 << false;
        QTest::newRow("display 30") << true << 30 << true;
        QTest::newRow("display 31") << true << 31 << false;
    }
    void bounds() {
        QFETCH(bool, display);
        QFETCH(int, slot);
        QFETCH(bool, inside);
        const Catalogue c = Built("MK3");
        // The two accessors return different pointer types, so both are brought to const void* to
        // fit one expression.
        const void* found = display ? static_cast<const void*>(c.displayRow(slot)) : c.param(slot);
        // The table is indexed only when the slot is inside, so the expected value for -1 or 280
        // is found without touching memory outside the array.
        const void* expected = !inside   ? nullptr
                               : display ? static_cast<const void*>(&c.DisplayRows[slot])
                                         : &c.ParamTable[slot];
        // Comparing addresses proves that the accessor hands out the catalogue's own row and not a
        // copy, so such a pointer is good only as long as the catalogue lives.
        QCOMPARE(found, expected);
    }

    // The service list is packed like the display rows, so slot and number differ from slot 6 on,
    // where parameter 7 stands because 6 is left out.
    void serviceParams_data() {
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("unitKind");
        QTest::addColumn<QString>("displayFormat");
        QTest::newRow("flow") << 0 << 0 << "Flow Eng"
                              << "%f" << int(UnitKinds::Flow) << "0.##";
        QTest::newRow("number skips 6") << 6 << 7 << "FloVelEng"
                                        << "%f" << 0 << "";
        // The same parameter 20 has the Total unit kind in the base table, but none here.
        QTest::newRow("total without unit") << 17 << 20 << "MassTotal"
                                            << "%f" << 0 << "0.########";
        QTest::newRow("pressure") << 32 << 35 << "ref_press"
                                  << "%f" << int(UnitKinds::Pressure) << "";
        QTest::newRow("max flow") << 38 << 44 << "Pls max_flow"
                                  << "%f" << int(UnitKinds::Flow) << "0.##";
        QTest::newRow("model") << 47 << 65 << "Model"
                               << "%s" << 0 << "";
        // Parameter 226 is listed twice, at slots 52 and 56, under different names. The number is
        // therefore no unique key in this list.
        QTest::newRow("226 first") << 52 << 226 << "pwr cycle"
                                   << "%u" << 0 << "";
        QTest::newRow("226 again") << 56 << 226 << "PwrC(1crv)"
                                   << "%u" << 0 << "";
        QTest::newRow("percent in name") << 57 << 231 << "K Factor %"
                                         << "%f" << 0 << "";
        QTest::newRow("last") << 62 << 247 << "Status2"
                              << "%u" << 0 << "";
        // Slots 0 to 62 hold 63 rows, so END is at 63 and the slot after it is blank.
        QTest::newRow("end") << 63 << 0 << "END"
                             << "" << 0 << "";
        QTest::newRow("after end") << 64 << 0 << ""
                                   << "" << 0 << "";
    }
    void serviceParams() {
        QFETCH(int, slot);
        QFETCH(int, number);
        QFETCH(QString, name);
        QFETCH(QString, format);
        QFETCH(int, unitKind);
        QFETCH(QString, displayFormat);
        // Takes no version text, so this list is the same for each meter. The row is copied
        // because the lists are a temporary.
        const ParamDef p = BuildServiceLists().ServiceParamList[slot];
        QCOMPARE(p.Number, number);
        QCOMPARE(p.Name, name);
        QCOMPARE(p.ValueFormat, format);
        QCOMPARE(p.UnitKind, unitKind);
        // No data column for this one: the rows tested here all have an empty unit text.
        QVERIFY(p.UnitText.isEmpty());
        QCOMPARE(p.DisplayFormat, displayFormat);
    }

    void serviceVariables_data() {
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("unitKind");
        QTest::addColumn<QString>("unitText");
        QTest::addColumn<QString>("displayFormat");
        // The first two slots are blank and come before the data, so a walk must start at slot 2
        // and must not take a blank name for the end.
        QTest::newRow("slot 0 empty") << 0 << "" << 0 << 0 << ""
                                      << "";
        QTest::newRow("slot 1 empty") << 1 << "" << 0 << 0 << ""
                                      << "";
        QTest::newRow("first") << 2 << "FlowEng" << 0 << int(UnitKinds::Flow) << ""
                               << "0.###";
        QTest::newRow("velocity") << 9 << "FloVel_nm3hr" << 8 << int(UnitKinds::FixedText) << "M/Hr"
                                  << "0.#########";
        QTest::newRow("total") << 10 << "Total" << 20 << int(UnitKinds::Total) << ""
                               << "0.##########";
        // Slots 2 to 16 are in use, 15 rows, with END directly behind them at 17.
        QTest::newRow("last") << 16 << "Gas Temp(K)" << 101 << 0 << " Kelvin"
                              << "0.#";
        QTest::newRow("end") << 17 << "END" << 0 << 0 << ""
                             << "";
        QTest::newRow("after end") << 18 << "" << 0 << 0 << ""
                                   << "";
    }
    void serviceVariables() {
        QFETCH(int, slot);
        QFETCH(QString, name);
        QFETCH(int, number);
        QFETCH(int, unitKind);
        QFETCH(QString, unitText);
        QFETCH(QString, displayFormat);
        const DisplayRowDef r = BuildServiceLists().ServiceVariableRows[slot];
        // One flag settles three expectations: a row between 2 and 16 is shown and placed, and the
        // blanks and END are hidden at row 0, column 0.
        const bool filled = slot >= 2 && slot <= 16;
        QCOMPARE(r.Name, name);
        QCOMPARE(r.Shown, filled);
        // Here the grid row equals the slot, with no offset of 2 as in the catalogue's display
        // rows: slot 9 is in row 9. The two blank slots at the front take up that offset.
        QCOMPARE(r.GridRow, filled ? slot : 0);
        QCOMPARE(r.GridCol, filled ? 1 : 0);
        QCOMPARE(r.Number, number);
        QCOMPARE(r.UnitKind, unitKind);
        QCOMPARE(r.UnitText, unitText);
        QCOMPARE(r.DisplayFormat, displayFormat);
    }
};

// The tables are plain data that need no event loop, so the tests run without an application
// object.
QTEST_APPLESS_MAIN(ParamCatalogueTest)
#include "test_param_catalogue.moc"
