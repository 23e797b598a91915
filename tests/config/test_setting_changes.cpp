// The changes the configuration window makes, as plain procedures against the simulated meter: the box
// editors with their commands and read-backs, the typed answers, the pipe size, the password, the gas
// percentages and the list selections.
#include "config/config_refresh.h"
#include "config/setting_editors.h"
#include "config/setting_selections.h"
#include "config_rig.h"
#include "support/locale_scope.h"

#include <QTest>

// Drives the edits of the configuration window against a simulated meter and compares the commands
// sent, what the meter then holds and the text returned for the screen. An editor or a selection
// is looked up by the name of its box or list, run through rig.meter(), and judged by
// rig.writes(), the simulator's command list and the returned changes. Tests that need a meter
// build their own rig, so no setting carries over between rows. Unit codes a test depends on are
// set before start(), because the units are read there. What is shown comes mostly from the
// meter's answer, not from the typed value.
class SettingChangesTest : public QObject {
    Q_OBJECT
private slots:
    void editorWritesReadsBackAndShows_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("tempUnit"); // the meter's temperature unit code
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<QString>("shown"); // empty: the box is left to the refresh that follows
        // A positive number has a blank in place of its sign, so two blanks follow the parameter
        // number, and no zero stands before the point. The minus of -3 in the next row takes that
        // place.
        QTest::newRow("cutoff .5 with its sign blank")
            << "Text_cutoff" << 0.5 << 0 << QStringList{"S 029  .5", "R 029"} << " .5 SCFM";
        QTest::newRow("negative cutoff")
            << "Text_cutoff" << -3.0 << 0 << QStringList{"S 029 -3", "R 029"} << "-3 SCFM";
        // The meter keeps its filter in tenths: the box shows what it kept, not what was typed.
        QTest::newRow("filter without unit")
            << "Text_filter" << 0.44 << 0 << QStringList{"S 300  .44", "R 300"} << " .4";
        // Commands are compared to the character, so the blank at the end of "R 105 " is part of
        // what is expected. Unit code 1 makes the text end in Deg C.
        QTest::newRow("low temperature limit in Deg C, trailing-blank read")
            << "Text_lotmplmt" << -20.0 << 1 << QStringList{"S 105 -20", "R 105 "} << "-20 Deg C";
        QTest::newRow("reference pressure")
            << "Text_pressure" << 14.7 << 0 << QStringList{"S 035  14.7", "R 035"} << " 14.7 mmHG";
        QTest::newRow("reference temperature, 10 characters")
            << "Text_ref_temp" << 15.0 << 1 << QStringList{"S 037  15", "R 037"} << " 15 Deg C";
        QTest::newRow("20 mA in the flow unit")
            << "Text_20maFlo" << 1000.0 << 0 << QStringList{"S 025  1000", "R 025"} << " 1000 SCFM";
        QTest::newRow("max flow") << "Text_maxflo" << 800.0 << 0 << QStringList{"S 044  800", "R 044"}
                                  << "Max Flow= 800 SCFM";
        // The value is read back, yet the editor sets no text for the box.
        QTest::newRow("max frequency read back but not shown")
            << "Text_maxfreq" << 500.0 << 0 << QStringList{"S 030  500", "R 030 "} << "";
        QTest::newRow("pulses per unit, no read-back")
            << "Text_pu" << 2.5 << 0 << QStringList{"S 114  2.5"} << "";
        // The meter keeps 12 as 10, and the text shows the 10 from the read-back.
        QTest::newRow("pulse width in 5 ms steps")
            << "Text_pulse_width" << 12.0 << 0 << QStringList{"S 116  12", "R 116"} << "Pls width= 10 Ms";
    }
    void editorWritesReadsBackAndShows() {
        QFETCH(QString, box);
        QFETCH(double, value);
        QFETCH(int, tempUnit);
        ConfigRig rig;
        // This has to come before start(), which reads the units; set later, the text would still
        // carry the old unit.
        rig.set(38, tempUnit ? "1" : "0");
        QVERIFY(rig.start());
        const SettingEditor* editor = FindSettingEditor(box);
        // An unknown box gives a null pointer, so the test stops here before the editor is
        // dereferenced.
        QVERIFY(editor);
        const ScreenChanges changes = RunSettingEditor(rig.meter(), *editor, value);
        QTEST(rig.sim.distinctCommands(), "commands");
        QFETCH(QString, shown);
        // The result distinguishes a box that was not touched (nullopt) from one set to an empty
        // text. An empty column stands for the first.
        QCOMPARE(changes.textOf(box), shown.isEmpty() ? std::nullopt : std::optional<QString>(shown));
    }

    void editorPromptsAndTitles_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QString>("title");
        // The follow-up step of the editor is stored as an int so that it fits a plain column; the
        // test casts the editor's own value the same way.
        QTest::addColumn<int>("then");
        QTest::newRow("cutoff") << "Text_cutoff"
                                << "Enter Cutoff in selected flow unit"
                                << "Q-7300View" << int(EditorThen::Nothing);
        QTest::newRow("20 mA has a title of its own") << "Text_20maFlo"
                                                      << "Enter 20 ma value for flow"
                                                      << "ALV7300View" << int(EditorThen::Nothing);
        // An empty title means that the editor names none and leaves the choice to the default.
        QTest::newRow("pulse width has the default title") << "Text_pulse_width"
                                                           << "Pulse width in  5 Ms increment, mininum 5 "
                                                           << "" << int(EditorThen::CfgScreen);
        QTest::newRow("units per pulse") << "Text_up"
                                         << "Enter unit per pulse of total"
                                         << "Q-7300View" << int(EditorThen::FreqValues);
    }
    void editorPromptsAndTitles() {
        QFETCH(QString, box);
        const SettingEditor* editor = FindSettingEditor(box);
        QVERIFY(editor);
        QTEST(editor->prompt, "prompt");
        QTEST(editor->title, "title");
        QTEST(int(editor->then), "then");
    }

    void typedAnswers_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("decimalComma");
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("value");
        const int number = int(TypedAnswer::Kind::Number);
        const int refused = int(TypedAnswer::Kind::NotANumber);
        // Nothing typed counts as a cancel, which is kept apart from a refused answer: both carry
        // the value 0, so a caller has to look at the kind first.
        QTest::newRow("cancel or empty") << "" << false << int(TypedAnswer::Kind::Cancelled) << 0.0;
        QTest::newRow("a typo is refused, not written as 0") << "abc" << false << refused << 0.0;
        QTest::newRow("a lone point") << "." << true << refused << 0.0;
        QTest::newRow("exponent") << "1e3" << false << number << 1000.0;
        // Blanks in front are skipped and reading stops at the first character that does not
        // belong to the number, so the unit typed after it does no harm.
        QTest::newRow("leading number with blanks") << "  7 Hz" << false << number << 7.0;
        QTest::newRow("point without a zero") << "-.5" << false << number << -0.5;
        QTest::newRow("decimal comma") << "12,5" << true << number << 12.5;
        QTest::newRow("decimal comma with a word") << "12,5 mm" << true << number << 12.5;
        // In a German locale the point separates thousands, yet it must be read as the decimal
        // point here: 12.5, not 125.
        QTest::newRow("the program's point under a decimal comma") << "12.5" << true << number << 12.5;
        // Without a decimal comma the number ends at the comma, so "12,5" is accepted as 12 and
        // not refused.
        QTest::newRow("a comma where the point is the separator") << "12,5" << false << number << 12.0;
    }
    void typedAnswers() {
        QFETCH(QString, typed);
        QFETCH(bool, decimalComma);
        // The locale is passed in, so both separators are tested whatever the machine's own
        // settings are.
        const TypedAnswer answer =
            ReadTypedAnswer(typed, decimalComma ? QLocale(QLocale::German) : QLocale::c());
        QTEST(int(answer.kind), "kind");
        QTEST(answer.value, "value");
    }

    void pipeSizeIsWrittenInTheMetersForm_data() {
        QTest::addColumn<QString>("flowUnit");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("decimalComma");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("shown");
        // Two formats come from one value: eight decimals in the command, three in the text shown.
        // The flow unit code decides between inches and millimetres, and the number itself is not
        // converted.
        QTest::newRow("SCFM in inches") << "0" << 12.0 << false << "Enter Pipe Id in in"
                                        << "S 032 12.00000000"
                                        << "12.000 in";
        QTest::newRow("NM3/hr in millimetres") << "2" << 12.0 << false << "Enter Pipe Id in mm"
                                               << "S 032 12.00000000"
                                               << "12.000 mm";
        // The user's format shows; the meter still gets its own.
        QTest::newRow("decimal comma") << "2" << 1234.5 << true << "Enter Pipe Id in mm"
                                       << "S 032 1234.50000000"
                                       << "1.234,500 mm";
    }
    void pipeSizeIsWrittenInTheMetersForm() {
        QFETCH(QString, flowUnit);
        QFETCH(double, value);
        QFETCH(bool, decimalComma);
        ConfigRig rig;
        rig.set(22, qPrintable(flowUnit));
        QVERIFY(rig.start());
        // The process locale and the QLocale passed to the editor are switched together. The first
        // could put a comma into the command if it were formatted with the C library; the second
        // shapes only the text shown.
        LocaleScope scope(decimalComma ? kDecimalCommaLocale : "C");
        if (decimalComma && !scope.active())
            QSKIP("the decimal-comma locale is not installed");
        QTEST(PipeSizePrompt(rig.reads->units()), "prompt");
        const QString shown =
            RunPipeSizeEditor(rig.meter(), value, decimalComma ? QLocale(QLocale::German) : QLocale::c());
        // The count is checked first because constFirst() must not be called on an empty list.
        QCOMPARE(rig.writes().size(), 1);
        QTEST(rig.writes().constFirst(), "command");
        QTEST(shown, "shown");
        // Nothing else goes out: the echo is the read-back.
        QCOMPARE(rig.sim.commands().size(), 1);
    }

    void pipeSizeWithoutEchoShowsZero() {
        ConfigRig rig;
        QVERIFY(rig.start());
        rig.sim.meter->dropReplies(-1, "S 32");
        // With no echo to take the size from, the text falls to zero instead of repeating the 6
        // that was requested, so an unanswered write does not look accepted.
        QCOMPARE(RunPipeSizeEditor(rig.meter(), 6, QLocale::c()), QStringLiteral("0.000 in"));
    }

    void passwordIsShownMaskedAndNeverLogged() {
        ConfigRig rig;
        QVERIFY(rig.start());
        // The mask has one asterisk per character, nine here, while the meter gets the password as
        // typed.
        QCOMPARE(RunPasswordEditor(rig.meter(), QStringLiteral("Sw0rdfish")), QStringLiteral("*********"));
        QCOMPARE(rig.writes(), QStringList{"S 042 Sw0rdfish"});
        QCOMPARE(QString::fromStdString(rig.sim.meter->param(42)), QStringLiteral("Sw0rdfish"));
        const QStringList log = rig.sim.logTexts();
        // The log must hold something first; an empty one would pass the next check without
        // proving anything.
        QVERIFY(!log.isEmpty());
        QVERIFY2(!log.join(u'\n').contains(QStringLiteral("Sw0rdfish")), qPrintable(log.join(u'\n')));
    }

    void gasPercentEditorUsesTheFirmwaresBlockAndChecksTheMix_data() {
        // The firmware version selects the block of parameters: box 2 is parameter 184 + 2 = 186
        // with 4.9 and 496 + 2 = 498 with 5.0.
        QTest::addColumn<double>("firmware");
        QTest::addColumn<int>("base");
        QTest::addColumn<QString>("allowed");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("alert");
        QTest::newRow("4.9, three allowed") << 4.9 << 184 << "3"
                                            << "Gas in percent" << false;
        QTest::newRow("5.0, three allowed") << 5.0 << 496 << "3"
                                            << "Gas in percent" << false;
        // Three gases against a limit of two: the caption changes and the alert is raised on box
        // 0, although box 2 was the one edited.
        QTest::newRow("5.0, two allowed") << 5.0 << 496 << "2"
                                          << "Only 2 gas allowed" << true;
    }
    void gasPercentEditorUsesTheFirmwaresBlockAndChecksTheMix() {
        QFETCH(double, firmware);
        QFETCH(int, base);
        QFETCH(QString, allowed);
        ConfigRig rig;
        rig.set(222, qPrintable(allowed));
        QVERIFY(rig.start());
        // Set after start(), so that the table's version is the one in force when the editor picks
        // its block.
        rig.identity.FirmwareVersionNumber = firmware;
        // The boxes as shown before the edit: 50 and 30, box 2 about to get 20.
        QStringList boxes(12, QStringLiteral("0.0"));
        boxes[0] = QStringLiteral("50.0");
        boxes[1] = QStringLiteral("30.0");
        // The boxes still hold the state before the edit, so the new 20 has to be counted in by
        // the editor: 50 + 30 + 20 = 100, with three gases in use.
        const ScreenChanges changes = RunGasPercentEditor(rig.meter(), 2, 20, boxes);
        const QString parameter = QString::number(base + 2);
        QCOMPARE(rig.writes(), QStringList{"S " + parameter + "  20"});
        // Only the presence of the read-back is required, so other reads may accompany it.
        QVERIFY(rig.sim.commands().contains("R " + parameter));
        QCOMPARE(changes.textOf("Text_mix_pct", 2), QStringLiteral(" 20"));
        QTEST(changes.textOf("Frame_gas_mix").value_or(QString()), "caption");
        QTEST(changes.alertOf("Text_mix_pct", 0).value_or(false), "alert");
    }

    void selectionCommands_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("command");
        // A list position is not the meter's code: position 11 gives code 11, but 12 gives 15 and
        // 24 gives 27. Selection commands also have no padding and a single blank, unlike those of
        // the box editors.
        QTest::newRow("MMSCFD") << "Combo_flo_unit" << 12 << "S 22 15";
        QTest::newRow("SM3/D") << "Combo_flo_unit" << 24 << "S 22 27";
        QTest::newRow("NLPM") << "Combo_flo_unit" << 11 << "S 22 11";
        QTest::newRow("Bara") << "Combo_press_unit" << 2 << "S 36 2";
        QTest::newRow("Deg C") << "Combo_temp_unit" << 1 << "S 38 1";
        QTest::newRow("digital output none") << "cmbOutputSelect" << 0 << "S 243 0";
        QTest::newRow("4-20 mA carries temperature") << "Combo_420_data_select" << 1 << "S 31 1";
        QTest::newRow("fault action 21 mA") << "Combo_namur" << 2 << "S 249 2";
        QTest::newRow("fixed width pulses") << "Combo_pulse_type" << 1 << "S 117 1";
        QTest::newRow("second screen, line 2") << "Combo_dsp2l2" << 4 << "S 55 4";
        QTest::newRow("alternate on") << "Combo_dsp_alt" << 1 << "S 56 1";
    }
    void selectionCommands() {
        QFETCH(QString, list);
        QFETCH(int, position);
        const SettingSelection* selection = FindSettingSelection(list);
        QVERIFY(selection);
        QTEST(SelectionCommand(*selection, position), "command");
    }

    void noSelectionForAPositionOutsideTheList() {
        ConfigRig rig;
        QVERIFY(rig.start());
        const SettingSelection* units = FindSettingSelection(QStringLiteral("Combo_flo_unit"));
        QVERIFY(units);
        // Position 24 is still valid in selectionCommands; 25 and -1 both give -1, which stands
        // for no code.
        QCOMPARE(SelectionCode(*units, 25), -1);
        QCOMPARE(SelectionCode(*units, -1), -1);
        WriteSelection(rig.meter(), *units, 25);
        // A position without a code must send nothing at all, otherwise -1 could reach the meter
        // as a setting.
        QCOMPARE(rig.writes(), QStringList());
        QVERIFY(!FindSettingSelection(QStringLiteral("cmbFrequencyOutput")));
    }

    void unitChangeReportsWhatTheMeterHolds_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<int>("reported");
        QTest::addColumn<QString>("flowUnitName");
        // The result is a list position again, not the code: position 12 is written as 15, and the
        // 15 the meter holds is turned back into 12.
        QTest::newRow("MMSCFD taken") << "Combo_flo_unit" << 12 << false << 12 << "MMSCFD";
        QTest::newRow("MMSCFD refused snaps back") << "Combo_flo_unit" << 12 << true << 0 << "SCFM";
        QTest::newRow("Bara taken") << "Combo_press_unit" << 2 << false << 2 << "SCFM";
        QTest::newRow("Deg C refused") << "Combo_temp_unit" << 1 << true << 0 << "SCFM";
    }
    void unitChangeReportsWhatTheMeterHolds() {
        QFETCH(QString, list);
        QFETCH(int, position);
        QFETCH(bool, refused);
        ConfigRig rig;
        QVERIFY(rig.start());
        const SettingSelection* selection = FindSettingSelection(list);
        QVERIFY(selection);
        // The parameter is locked only in the refused rows; with false it stays writable.
        rig.sim.meter->setReadOnly(selection->parameter, refused);
        QTEST(ChangeUnit(rig.meter(), *selection, position), "reported");
        // The command goes out once even when the meter refuses it, so a refusal can be told only
        // from what is read afterwards.
        QCOMPARE(rig.writes(), QStringList{SelectionCommand(*selection, position)});
        // The units are read again: a refused flow unit keeps the old names.
        QTEST(rig.reads->units().FlowUnitName, "flowUnitName");
    }

    void writesAboveTheLoggedInLevelShowWhatTheMeterKept() {
        ConfigRig rig;
        QVERIFY(rig.start());
        rig.set(17, "1");
        // Writing parameter 29 now needs level 3, above the level 1 set just before, so the meter
        // ignores the write.
        rig.sim.meter->setWriteLevel(29, 3);
        const ScreenChanges changes = RunSettingEditor(rig.meter(), *FindSettingEditor("Text_cutoff"), 9);
        QCOMPARE(rig.writes(), QStringList{"S 029  9"});
        // The 9 was sent but not kept. The text comes from the read-back and shows the cutoff the
        // meter still has.
        QCOMPARE(changes.textOf("Text_cutoff"), QStringLiteral(" .5 SCFM"));
    }

    void gasChoiceWritesTheGasCode() {
        QCOMPARE(GasChoiceCommand(250), QStringLiteral("S 28 250"));
        ConfigRig rig;
        QVERIFY(rig.start());
        WriteGasChoice(rig.meter(), 10);
        QCOMPARE(rig.writes(), QStringList{"S 28 10"});
        const CfgScreen screen = ReadCfgScreen(rig.meter());
        // Gas code 10 is entry 9 of the list, so the screen has to translate the code and cannot
        // use it as an index.
        QCOMPARE(screen.changes.entryOf("Combo_gas_select"), 9); // "Butane"
    }
};

// No window or screen is needed here, so this main() creates only a core application.
QTEST_GUILESS_MAIN(SettingChangesTest)
#include "test_setting_changes.moc"
