// The configuration window's reads as plain procedures, against the simulated meter: the full refresh,
// the process values, the gas selection and the option bits.
#include "config/config_refresh.h"
#include "config/gas_selection.h"
#include "config/process_values.h"
#include "config_rig.h"
#include "support/locale_scope.h"

#include <QTest>

namespace {

// The spelling is part of the expectation: "R 31" goes out without padding while its neighbours
// have three digits, and the comparison is literal. Order counts too. "R 31" comes before "R 025"
// and "R 026" because the 4-20 mA limits take their unit from it, and "R 243" closes the group,
// which lets a bad output selection stop the refresh before any tail read.
const QStringList kSettingsReads = {
    QStringLiteral("R 029"), QStringLiteral("R 032"), QStringLiteral("R 035"), QStringLiteral("R 037"),
    QStringLiteral("R 300"), QStringLiteral("R 043"), QStringLiteral("R 034"), QStringLiteral("R 391"),
    QStringLiteral("R 392"), QStringLiteral("R 393"), QStringLiteral("R 102"), QStringLiteral("R 103"),
    QStringLiteral("R 104"), QStringLiteral("R 105"), QStringLiteral("R 31"),  QStringLiteral("R 025"),
    QStringLiteral("R 026"), QStringLiteral("R 249"), QStringLiteral("R 243")};
// Kept apart from the settings because these reads depend on the model: a partner meter is not
// asked for "R 052" at all, while the default rig sends the five ahead of everything else.
const QStringList kDisplayReads = {QStringLiteral("R 052"), QStringLiteral("R 053"), QStringLiteral("R 054"),
                                   QStringLiteral("R 055"), QStringLiteral("R 056")};
// "R 109" has to come before "R 028": the lock decides whether the gas appears in the list or in a
// fixed box. "R 028" ends the group because the gas step follows from its reply, and a mix sends
// its percentage reads straight after it.
const QStringList kTailReads = {QStringLiteral("R 030"), QStringLiteral("R 044"), QStringLiteral("R 114"),
                                QStringLiteral("R 115"), QStringLiteral("R 23"),  QStringLiteral("R 042"),
                                QStringLiteral("R 109"), QStringLiteral("R 028")};

} // namespace

// Each test builds its own ConfigRig, starts it, overrides meter parameters by number, runs one
// read procedure and then checks two things: the recorded control changes and the commands the
// simulated meter received. Nothing is shared between tests, so they can run in any order. A slot
// ending in _data supplies the rows for the slot of the same name, and Qt Test matches the two by
// that name alone.
class ConfigRefreshTest : public QObject {
    Q_OBJECT
private slots:
    // Runs on the rig's default values, so the texts below also pin those defaults. Changing a
    // default in the rig breaks this test even when the refresh is unchanged.
    void fullRefreshReadsEverySettingInOrderAndWritesNothing() {
        ConfigRig rig;
        // QVERIFY returns from the test function on failure, so no read runs against a rig that
        // did not start.
        QVERIFY(rig.start());
        const CfgScreen screen = ReadCfgScreen(rig.meter());
        QVERIFY2(screen.complete(), qPrintable(screen.error));
        // The whole sequence is compared, so an added, missing or moved read fails here. A new
        // read in the refresh has to be entered in the matching list above, at its place in the
        // order.
        QCOMPARE(rig.sim.distinctCommands(),
                 kDisplayReads + kSettingsReads + kTailReads + QStringList{QStringLiteral("R 247")});
        QCOMPARE(rig.writes(), QStringList());

        // The lookups give an empty optional for a control the refresh did not touch. Comparing
        // with false therefore demands that the control was explicitly hidden; merely leaving it
        // out of the changes does not pass.
        const ScreenChanges& c = screen.changes;
        QCOMPARE(c.textOf("Text_cutoff"), QStringLiteral(" .5 SCFM"));
        QCOMPARE(c.textOf("Text_pipe_id"), QStringLiteral("4.026 In"));
        QCOMPARE(c.textOf("Text_pressure"), QStringLiteral("760. mmHG"));
        QCOMPARE(c.textOf("Text_ref_temp"), QStringLiteral("70. Deg F"));
        QCOMPARE(c.textOf("Text_filter"), QStringLiteral("0.5 Sec"));
        QCOMPARE(c.textOf("Text_density"), QStringLiteral("1.205 Kg/M3"));
        QCOMPARE(c.textOf("Text_serial_nb"), QStringLiteral("73041872"));
        QCOMPARE(c.textOf("Text_mb_sn"), QStringLiteral(" MB-41872"));
        QCOMPARE(c.textOf("Text_lotmplmt"), QStringLiteral("-40 Deg F"));
        QCOMPARE(c.textOf("Text_hiflolmt"), QStringLiteral(" 500 SCFM"));
        QCOMPARE(c.textOf("Text_maxfreq"), QStringLiteral("Max Freq= 1000 Hz"));
        QCOMPARE(c.textOf("Text_maxflo"), QStringLiteral("Max Flow= 500 SCFM"));
        QCOMPARE(c.textOf("Text_up"), QStringLiteral("Unit per Pulse= 1"));
        QCOMPARE(c.textOf("Text_main_version"), QStringLiteral("Firmware Version: MK3 V5.21"));
        QCOMPARE(c.entryOf("Combo_dsp2l1"), 3);
        QCOMPARE(c.entryOf("Combo_gas_select"), 3);
        QCOMPARE(c.shownOf("Frame_gas_mix"), false);
        QCOMPARE(c.shownOf("Frame_display_select"), true);
    }

    // The pipe pattern keeps its point; a cutoff below one loses its zero and keeps the sign blank.
    void patternsAndSignBlank() {
        ConfigRig rig;
        QVERIFY(rig.start());
        rig.set(32, "12");
        rig.set(29, "0.5");
        // A minus takes the place of the sign blank: -3 gives "-3 SCFM", where 500 gives " 500
        // SCFM" with a leading space.
        rig.set(102, "-3");
        const CfgScreen screen = ReadCfgScreen(rig.meter());
        QCOMPARE(screen.changes.textOf("Text_pipe_id"), QStringLiteral("12. In"));
        QCOMPARE(screen.changes.textOf("Text_cutoff"), QStringLiteral(" .5 SCFM"));
        QCOMPARE(screen.changes.textOf("Text_hiflolmt"), QStringLiteral("-3 SCFM"));
    }

    void largeValuesKeepTheirSize_data() {
        QTest::addColumn<int>("parameter");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::newRow("limit in exponent form") << 102 << "1e16"
                                                << "Text_hiflolmt"
                                                << " 1E+16 SCFM";
        // Shows that the value keeps double precision. A 32-bit float has steps of 8 at this size
        // and would turn 123456789 into 123456792. The fourth decimal is dropped by the pattern,
        // so .1234 shows as .123.
        QTest::newRow("huge pipe") << 32 << "123456789.1234"
                                   << "Text_pipe_id"
                                   << "123456789.123 In";
        QTest::newRow("tiny cutoff") << 29 << "0.00001"
                                     << "Text_cutoff"
                                     << " 1E-05 SCFM";
        // Seven digits stay written out, without an exponent, unlike the 1e16 row. The minus again
        // stands where the blank would be.
        QTest::newRow("negative 4 mA") << 26 << "-2500000"
                                       << "Text_4maFlo"
                                       << "-2500000 SCFM";
    }
    void largeValuesKeepTheirSize() {
        QFETCH(int, parameter);
        QFETCH(QString, value);
        QFETCH(QString, box);
        ConfigRig rig;
        QVERIFY(rig.start());
        // The temporary byte array lives until the end of this statement, so the pointer stays
        // valid for the whole call.
        rig.set(parameter, value.toLatin1().constData());
        const CfgScreen screen = ReadCfgScreen(rig.meter());
        QVERIFY2(screen.complete(), qPrintable(screen.error));
        // QTEST needs the exact type of the data column, here QString, so the optional is
        // unwrapped first. value() throws if the refresh recorded no text for the box.
        QTEST(screen.changes.textOf(box).value(), "text");
    }

    // Broken replies cost retries, not values: the refresh shows what the meter holds.
    void noisyLinkStillShowsTheMetersValues() {
        ConfigRig rig;
        QVERIFY(rig.start());
        rig.sim.meter->corruptChecksum(2, "R 029");
        // The explicit length 2 keeps the zero byte; built from the literal alone, the string
        // would end after the first byte.
        rig.sim.meter->garbageBefore(1, std::string("\xff\x00", 2), "R 243");
        rig.sim.meter->wrongEcho(1, "R 032");
        // A value other than 0 is needed here, because a read that fails counts as 0 and would
        // look the same as a good reply of 0.
        rig.set(243, "1");
        const CfgScreen screen = ReadCfgScreen(rig.meter());
        QVERIFY2(screen.complete(), qPrintable(screen.error));
        QCOMPARE(screen.changes.textOf("Text_cutoff"), QStringLiteral(" .5 SCFM"));
        QCOMPARE(screen.changes.textOf("Text_pipe_id"), QStringLiteral("4.026 In"));
        QCOMPARE(screen.changes.entryOf("cmbOutputSelect"), 1);
        // Two broken replies and one good one make three sends; the single wrong echo on "R 032"
        // makes two. The counts show that the values came from repeated reads and not from
        // accepting a damaged reply.
        QCOMPARE(rig.sim.commands().count("R 029"), 3);
        QCOMPARE(rig.sim.commands().count("R 032"), 2);
        QCOMPARE(rig.writes(), QStringList());
    }

    void userPasswordIsNeverShownInClear() {
        ConfigRig rig;
        QVERIFY(rig.start());
        rig.set(42, "98765");
        const CfgScreen screen = ReadCfgScreen(rig.meter());
        QCOMPARE(screen.changes.textOf("Text_pswd"), QStringLiteral("*****"));
        // Goes through all recorded changes, not just the password box, so a leak into another
        // control's text fails as well. The failure message names the control and leaves the text
        // out.
        for (const ScreenChange& change : screen.changes.items())
            QVERIFY2(!change.text.contains(QLatin1String("98765")), qPrintable(change.control));
    }

    // The rows spell out three rules. The digital output frame needs bit 1. The RS485 button needs
    // bit 4, or options of exactly 0, and a model that is not a partner. The pulse frame needs
    // output 1. For example, options 5 = 4 + 1 shows both the button and the frame, while 1 alone
    // hides the button.
    void optionBitsAndPartnerModel_data() {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("rs485");
        QTest::addColumn<bool>("digitalFrame");
        QTest::addColumn<bool>("pulseFrame");
        // The pulse frame follows the digital output read, whatever the option bits said.
        QTest::newRow("0: serial settings, no digital output") << "Q-7300"
                                                               << "0"
                                                               << "0" << true << false << false;
        QTest::newRow("0 with pulse output read") << "Q-7300"
                                                  << "0"
                                                  << "1" << true << false << true;
        QTest::newRow("1: pulse and digital output") << "Q-7300"
                                                     << "1"
                                                     << "1" << false << true << true;
        QTest::newRow("1, output none") << "Q-7300"
                                        << "1"
                                        << "0" << false << true << false;
        QTest::newRow("4: serial settings") << "Q-7300"
                                            << "4"
                                            << "0" << true << false << false;
        QTest::newRow("5: both") << "Q-7300"
                                 << "5"
                                 << "1" << true << true << true;
        // The same options 0 show the RS485 button on the Q-7300, so this row isolates the effect
        // of the model.
        QTest::newRow("partner, 0") << "Q-7340"
                                    << "0"
                                    << "0" << false << false << false;
        QTest::newRow("partner, 5") << "Q-7340"
                                    << "5"
                                    << "1" << false << true << true;
    }
    void optionBitsAndPartnerModel() {
        QFETCH(QString, model);
        QFETCH(QString, options);
        QFETCH(QString, output);
        sim::SimOptions simOptions;
        // The model text goes into the options before the rig is built, since the constructor
        // takes them. Parameters are set later, on the running rig.
        simOptions.modelText = model.toStdString();
        ConfigRig rig(simOptions);
        QVERIFY(rig.start());
        rig.set(247, options.toLatin1().constData());
        rig.set(243, output.toLatin1().constData());
        const CfgScreen screen = ReadCfgScreen(rig.meter());
        QVERIFY2(screen.complete(), qPrintable(screen.error));
        QCOMPARE(screen.optionFlags, options.toInt());
        QTEST(screen.changes.shownOf("Command_rs485").value(), "rs485");
        QTEST(screen.changes.shownOf("Frame_dig_out_select").value(), "digitalFrame");
        QTEST(screen.changes.shownOf("Frame_feq_settings").value(), "pulseFrame");

        // A partner model has no display settings: none is read, the frame stays hidden.
        const bool partner = model.contains(QLatin1String("7340"));
        QCOMPARE(screen.changes.shownOf("Frame_display_select"), !partner);
        QCOMPARE(rig.sim.commands().contains(QStringLiteral("R 052")), !partner);
    }

    // The list appears only for access mode 3 together with output 1, and the width only when the
    // type is also 1. An entry of -1 stands for no entry recorded, matching the value_or(-1) in
    // the test.
    void pulseType_data() {
        QTest::addColumn<int>("accessMode");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("listShown");
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("width"); // empty: hidden
        QTest::newRow("master, 50% duty cycle") << 3 << "1"
                                                << "0" << true << 0 << "";
        QTest::newRow("master, fixed width") << 3 << "1"
                                             << "1" << true << 1 << "Pulse width =500 Ms";
        // Type 1 is set on the meter here and in the next row, yet neither list nor width appears:
        // the access mode and the output are decided before the type counts.
        QTest::newRow("other password") << 1 << "1"
                                        << "1" << false << -1 << "";
        QTest::newRow("master, output not pulses") << 3 << "2"
                                                   << "1" << false << -1 << "";
    }
    void pulseType() {
        QFETCH(int, accessMode);
        QFETCH(QString, output);
        QFETCH(QString, type);
        QFETCH(bool, listShown);
        QFETCH(int, entry);
        QFETCH(QString, width);
        ConfigRig rig;
        QVERIFY(rig.start());
        rig.access.ConfigAccessMode = accessMode;
        rig.set(243, output.toLatin1().constData());
        rig.set(117, type.toLatin1().constData());
        rig.set(116, "500");
        const CfgScreen screen = ReadCfgScreen(rig.meter());
        QCOMPARE(screen.changes.shownOf("Combo_pulse_type"), listShown);
        QCOMPARE(screen.changes.entryOf("Combo_pulse_type").value_or(-1), entry);
        QCOMPARE(screen.changes.shownOf("Text_pulse_width"), !width.isEmpty());
        if (!width.isEmpty())
            QCOMPARE(screen.changes.textOf("Text_pulse_width"), width);
        // Hiding the list is not enough; the type must not even be requested when the list stays
        // hidden.
        QCOMPARE(rig.sim.commands().contains(QStringLiteral("R 117")), listShown);
    }

    // Both rows leave the limit at the meter's 500, so the unit is the only thing that can differ.
    void loopOutputUnitFollowsDataSelection_data() {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QString>("twenty");
        QTest::newRow("flow") << "0"
                              << " 500 SCFM";
        QTest::newRow("temperature") << "1"
                                     << " 500 Deg F";
    }
    void loopOutputUnitFollowsDataSelection() {
        QFETCH(QString, selection);
        ConfigRig rig;
        QVERIFY(rig.start());
        rig.set(31, selection.toLatin1().constData());
        const CfgScreen screen = ReadCfgScreen(rig.meter());
        QCOMPARE(screen.changes.entryOf("Combo_420_data_select"), selection.toInt());
        QTEST(screen.changes.textOf("Text_20maFlo").value(), "twenty");
        // Filling the selection list from a reply must not send the selection back to the meter as
        // if a user had picked it.
        QCOMPARE(rig.writes(), QStringList());
    }

    // A read that gets no answer shows 0 in its unit and the refresh goes on.
    void silentReadInTheMiddle() {
        ConfigRig rig;
        QVERIFY(rig.start());
        // With -1 the reply is missing on every attempt, so repeating the read cannot rescue it,
        // unlike the limited counts in the noisy link test.
        rig.sim.meter->dropReplies(-1, "R 102");
        const CfgScreen screen = ReadCfgScreen(rig.meter());
        // complete() stays true although a read failed. A caller therefore cannot tell from it
        // whether a 0 on the screen came from the meter or from silence.
        QVERIFY2(screen.complete(), qPrintable(screen.error));
        QCOMPARE(screen.changes.textOf("Text_hiflolmt"), QStringLiteral(" 0 SCFM"));
        QCOMPARE(screen.changes.textOf("Text_loflolmt"), QStringLiteral(" 0 SCFM"));
        QVERIFY(rig.sim.distinctCommands().endsWith(QStringLiteral("R 247")));
    }

    // A value a list has no entry for ends the refresh: what was filled stays, nothing after is read, and
    // a failed read (0) would not have written anything either.
    void valueOutsideAListEndsTheRefresh() {
        ConfigRig rig;
        QVERIFY(rig.start());
        rig.set(243, "7");
        const CfgScreen screen = ReadCfgScreen(rig.meter());
        QVERIFY(!screen.complete());
        QVERIFY2(screen.error.contains(QLatin1String("cmbOutputSelect")), qPrintable(screen.error));
        // The flow limit was read before "R 243" and is kept; the firmware version belongs to the
        // reads after it and has no entry at all.
        QVERIFY(screen.changes.textOf("Text_hiflolmt").has_value());
        QVERIFY(!screen.changes.textOf("Text_main_version").has_value());
        QCOMPARE(rig.sim.distinctCommands().last(), QStringLiteral("R 243"));
        // Empty rather than 0, because 0 is a real option value that shows the RS485 button.
        QVERIFY(!screen.optionFlags.has_value());
    }

    // List entries do not equal gas codes throughout. Up to 8 the two agree in the row shown, 9
    // has no gas of its own, and codes 10 and 11 sit one lower, at entries 9 and 10. Entry 11 is
    // the mix.
    void gasSelection_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("entry");
        QTest::addColumn<bool>("mix");
        QTest::newRow("butane") << "10" << 9 << false;
        QTest::newRow("hydrogen") << "11" << 10 << false;
        QTest::newRow("mix") << "250" << 11 << true;
        QTest::newRow("9 reads as a mix") << "9" << 11 << true;
        QTest::newRow("oxygen") << "8" << 8 << false;
    }
    void gasSelection() {
        QFETCH(QString, code);
        QFETCH(int, entry);
        QFETCH(bool, mix);
        ConfigRig rig;
        QVERIFY(rig.start());
        rig.set(28, code.toLatin1().constData());
        const CfgScreen screen = ReadCfgScreen(rig.meter());
        QVERIFY2(screen.complete(), qPrintable(screen.error));
        QVERIFY(!screen.gasListUpdating);
        QCOMPARE(screen.changes.entryOf("Combo_gas_select"), entry);
        QCOMPARE(screen.changes.shownOf("Frame_gas_mix"), mix);
        // "R 496" is the first percentage read on the default firmware, so its presence tells
        // whether the mix was read. A pure gas must not cost these reads.
        QCOMPARE(rig.sim.commands().contains(QStringLiteral("R 496")), mix);
        if (mix) {
            QCOMPARE(screen.changes.textOf("Combo_gas_select"), QStringLiteral("Gas Mix"));
            QCOMPARE(screen.changes.textOf("Text_mix_pct", 0), QStringLiteral("100.0"));
            QCOMPARE(screen.changes.textOf("Frame_gas_mix"), QStringLiteral("Gas in percent"));
            QCOMPARE(screen.changes.alertOf("Text_mix_pct", 0), false);
        }
    }

    // The boxes are checked as shown: 50 and 49.9 miss 100, and every box is marked.
    void invalidMixIsMarked() {
        ConfigRig rig;
        QVERIFY(rig.start());
        rig.set(28, "250");
        // Box numbers count from the first percentage parameter: 496 fills box 0 and 497 fills box
        // 1.
        rig.set(496, "50");
        rig.set(497, "49.9");
        const CfgScreen screen = ReadCfgScreen(rig.meter());
        QCOMPARE(screen.changes.textOf("Text_mix_pct", 1), QStringLiteral("49.9"));
        QCOMPARE(screen.changes.textOf("Frame_gas_mix"), QStringLiteral("Mix not 100 %"));
        for (int box = 0; box < GasMix::kBoxes; ++box)
            QCOMPARE(screen.changes.alertOf("Text_mix_pct", box), true);
    }

    void gasCodeWithoutEntryEndsTheRefreshInsideTheGasStep() {
        ConfigRig rig;
        QVERIFY(rig.start());
        // One past hydrogen, the last pure gas code in the rows above, and not a mix code either,
        // so no list entry fits.
        rig.set(28, "12");
        const CfgScreen screen = ReadCfgScreen(rig.meter());
        QVERIFY(!screen.complete());
        // The flag is still set because the refresh stopped between starting and finishing the gas
        // list. After a complete refresh it is false.
        QVERIFY(screen.gasListUpdating);
        QVERIFY(!rig.sim.commands().contains(QStringLiteral("R 247")));
    }

    void lockedGasShowsTheFixedBox() {
        ConfigRig rig;
        QVERIFY(rig.start());
        rig.set(109, "1");
        // A valid gas code, so that the hidden list can only come from the lock in parameter 109.
        rig.set(28, "5");
        const CfgScreen screen = ReadCfgScreen(rig.meter());
        QCOMPARE(screen.changes.shownOf("Frame_gas_select"), false);
        QCOMPARE(screen.changes.shownOf("Combo_gas_select"), false);
        QCOMPARE(screen.changes.shownOf("Text_gas_selected"), true);
    }

    // The two rows sit on either side of the change at version 5.0. Both blocks hold twelve
    // parameters, 184 to 195 and 496 to 507, which is why the test looks for the last one at
    // offset 11.
    void mixPercentagesFollowTheFirmware_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::newRow("4.9") << "MK3 V4.9"
                             << "R 184"
                             << "R 195";
        QTest::newRow("5.0") << "MK3 V5.0"
                             << "R 496"
                             << "R 507";
    }
    void mixPercentagesFollowTheFirmware() {
        QFETCH(QString, version);
        QFETCH(QString, first);
        sim::SimOptions options;
        options.versionText = version.toStdString();
        ConfigRig rig(options);
        QVERIFY(rig.start());
        rig.set(28, "250");
        // The screen is dropped because only the command log matters here.
        std::ignore = ReadCfgScreen(rig.meter());
        const QStringList commands = rig.sim.commands();
        const qsizetype at = commands.indexOf(first);
        // indexOf gives -1 for a missing command. Stopping here keeps the at(at - 1) below from
        // indexing outside the list.
        QVERIFY(at > 0);
        QCOMPARE(commands.at(at - 1), QStringLiteral("R 028"));
        QTEST(commands.at(at + 11), "last");
        QCOMPARE(commands.at(at + 12), QStringLiteral("R 222"));
    }

    // EvaluateGasMix works on the box texts alone, so these rows need no rig. The number of gases
    // is judged before the sum: 50 + 30 + 10 is 90 with three gases where two are allowed, and the
    // caption reports the count.
    void gasMixCheck_data() {
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<int>("allowed");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("caption");
        QTest::newRow("three gases, three allowed")
            << QStringList{"50.0", "30.0", "20.0"} << 3 << true << "Gas in percent";
        QTest::newRow("three gases, two allowed")
            << QStringList{"50.0", "30.0", "20.0"} << 2 << false << "Only 2 gas allowed";
        QTest::newRow("not 100") << QStringList{"50.0", "49.9"} << 5 << false << "Mix not 100 %";
        QTest::newRow("too many replaces not 100")
            << QStringList{"50", "30", "10"} << 2 << false << "Only 2 gas allowed";
        // The sum is 99.999 and passes, whereas 99.9 in the row above misses. The tolerance lies
        // between the two.
        QTest::newRow("99.999 rounds to 100")
            << QStringList{"33.333", "33.333", "33.333"} << 3 << true << "Gas in percent";
        // Boxes at zero do not count as gases, so zero used is not more than zero allowed. The sum
        // of 0 then makes the mix invalid.
        QTest::newRow("nothing, nothing allowed (no reply)")
            << QStringList{"0.0", "0.0"} << 0 << false << "Mix not 100 %";
    }
    void gasMixCheck() {
        QFETCH(QStringList, boxes);
        QFETCH(int, allowed);
        const GasMixVerdict verdict = EvaluateGasMix(boxes, allowed);
        QTEST(verdict.valid, "valid");
        QTEST(verdict.caption, "caption");
    }

    void hugeTotal() {
        ConfigRig rig;
        QVERIFY(rig.start());
        rig.set(0, "0");
        // Larger than 2147483647, the limit of a signed 32-bit integer, so a conversion through
        // one would fail here. The flow is set to 0 first to stop the total from growing before it
        // is read.
        rig.set(20, "2500000000");
        const ScreenChanges c = ReadProcessVariables(rig.meter());
        QCOMPARE(c.textOf("Text_total"), QStringLiteral("2500000000. SCF"));
    }

    void processValues() {
        ConfigRig rig;
        QVERIFY(rig.start());
        rig.set(0, "125.5");
        // The third decimal is there to force rounding: 1500.126 becomes 1500.13 and 71.456
        // becomes 71.46. The voltage is instead filled up to five decimals.
        rig.set(7, "1500.126");
        rig.set(12, "71.456");
        rig.set(234, "1.5");
        const ScreenChanges c = ReadProcessVariables(rig.meter());
        QCOMPARE(c.textOf("Text_flo_eng"), QStringLiteral("125.5 SCFM"));
        QCOMPARE(c.textOf("Text_vel"), QStringLiteral("1500.13 SFT/Min"));
        QCOMPARE(c.textOf("Text_temp"), QStringLiteral("71.46 Deg F"));
        QCOMPARE(c.textOf("Text_csv"), QStringLiteral("1.50000 V"));
        QCOMPARE(c.textOf("Text_alarm"), QStringLiteral("Alarm:None"));
        QVERIFY(c.textOf("Text_elapsed")->endsWith(QLatin1String(" Hrs")));
        // The inner parentheses are needed: the preprocessor does not treat braces as grouping and
        // would split the list at its commas into extra macro arguments.
        QCOMPARE(rig.sim.distinctCommands(),
                 (QStringList{"R 234", "R 021", "R 007", "R 000", "R 020", "R 012", "R 013"}));
    }

    void csvComesFromParameter15WithoutMk3() {
        sim::SimOptions options;
        // Without "MK3" in the version text, the sensor voltage is requested with "R 015" in place
        // of "R 234", still as the first read.
        options.versionText = "V2.14";
        ConfigRig rig(options);
        QVERIFY(rig.start());
        std::ignore = ReadProcessVariables(rig.meter());
        QCOMPARE(rig.sim.distinctCommands().first(), QStringLiteral("R 015"));
    }

    void silentMeterShowsNoResponse() {
        ConfigRig rig;
        QVERIFY(rig.start());
        rig.sim.meter->setSilent(true);
        const ScreenChanges c = ReadProcessVariables(rig.meter());
        // Process values report silence in words, in contrast to the settings refresh, which shows
        // 0 for an unanswered read.
        for (const char* box : {"Text_csv", "Text_vel", "Text_flo_eng", "Text_total", "Text_temp"})
            QCOMPARE(c.textOf(QString::fromLatin1(box)), QStringLiteral("no response"));
        QCOMPARE(c.textOf("Text_elapsed"), QStringLiteral("no_resp/ Hrs"));
        QCOMPARE(c.textOf("Text_alarm"), QStringLiteral("Alarm=no response"));
        // The password level has no text for silence: it falls back to 0, the same as a reply of
        // 0. The alarms keep the difference in their replied flag.
        QCOMPARE(ReadPasswordLevel(rig.meter()), QStringLiteral("Password Level:0"));
        QVERIFY(!ReadConfigAlarms(rig.meter()).replied);
    }

    void notANumberNeverShowsAsZero() {
        ConfigRig rig;
        QVERIFY(rig.start());
        // Falling back to 0 would look like a pipe with no flow, so the meter's own text is passed
        // through with the unit added.
        rig.set(0, "NaN");
        const ScreenChanges c = ReadProcessVariables(rig.meter());
        QCOMPARE(c.textOf("Text_flo_eng"), QStringLiteral("NaN SCFM"));
    }

    // The meter writes a point; a regional conversion would read 2468.5 as 24685 under a decimal comma.
    void totalIsReadInTheMetersForm() {
        ConfigRig rig;
        QVERIFY(rig.start());
        rig.set(0, "0"); // a pinned flow keeps the total still
        rig.set(20, "2468.5");
        // Placed after the rig is set up, so the changed locale covers the read and its formatting
        // and not the preparation.
        DECIMAL_COMMA_OR_SKIP(comma);
        const ScreenChanges c = ReadProcessVariables(rig.meter());
        QCOMPARE(c.textOf("Text_total"), QStringLiteral("2468.5 SCF"));
    }

    void passwordLevelAndAlarms() {
        ConfigRig rig;
        QVERIFY(rig.start());
        rig.set(17, "2");
        // 6 is 2 + 4, two bits set, and gives two texts. The comparison also fixes their order.
        rig.set(106, "6");
        QCOMPARE(ReadPasswordLevel(rig.meter()), QStringLiteral("Password Level:2"));
        const AlarmLabels alarms = ReadConfigAlarms(rig.meter());
        QCOMPARE(alarms.texts, (QStringList{"Flow over high limit", "Flow below low limit"}));
    }
};

// Starts a QCoreApplication without any GUI, which is enough because the procedures return
// recorded changes instead of touching widgets. The moc file is included after the class because
// Q_OBJECT is used in a source file, and the generated code needs the full class definition.
QTEST_GUILESS_MAIN(ConfigRefreshTest)
#include "test_config_refresh.moc"
