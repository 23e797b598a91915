// The configuration window in the running program: opened by Configure, filled from the simulated meter,
// refreshed by its real page timer, and closed only once its work on the meter has ended.
#include "config/setting_rows.h"
#include "config_window_rig.h"
#include "support/indexed_child.h"
#include "util/software_version.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

class RefusingPrinter : public Printer {
public:
    QString print(const QImage&, const QStringList&, const QString&) override {
        ++calls;
        return QStringLiteral("No printer is set up on this computer.");
    }
    int calls = 0;
};

} // namespace

class FormUnitSelect1Test : public QObject {
    Q_OBJECT
private slots:
    void configureOpensTheFilledWindow() {
        ConfigWindowRig rig;
        form_unit_select1* window = rig.configure();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QVERIFY(!window->isLoading());
        QVERIFY(rig.f.ctx->flags.ConfigWindowOpen);
        QCOMPARE(window->windowTitle(), GetSoftwareVersion());
        QCOMPARE(rig.text("Text_cutoff"), QString(" .5 SCFM"));
        QCOMPARE(rig.text("Text_pipe_id"), QString("4.026 In"));
        QCOMPARE(rig.text("Text_pswd"), QString("****"));
        QVERIFY(rig.text("Text_flo_eng").endsWith(" SCFM"));
        QCOMPARE(rig.text("Text_main_version"), QString("Firmware Version: MK3 V5.21"));
        auto* flowUnits = window->findChild<QComboBox*>("Combo_flo_unit");
        QCOMPARE(flowUnits->count(), 25);
        QCOMPARE(flowUnits->currentText(), QString("SCFM"));
        QCOMPARE(window->findChild<QComboBox*>("Combo_gas_select")->currentText(), QString("Air"));
        QCOMPARE(window->findChild<QComboBox*>("cmbFrequencyOutput")->currentIndex(), 2);
        QCOMPARE(indexedChild<QLabel>(window, "lblAlarms", 0)->text(), QString("No alarms"));
        QCOMPARE(window->findChild<QLabel*>("lblPasswordLevel")->text(), QString("Password Level: 2"));
        QVERIFY(window->findChild<QGroupBox*>("frmLevel2Password")->isHidden());
        QVERIFY(window->findChild<QPushButton*>("Command_kfactor_table")->isHidden());
        QVERIFY(window->findChild<QPushButton*>("Command_details")->isHidden());
        // Without a window handed to the configuration window: shown by the option bits, but disabled.
        auto* rs485 = window->findChild<QPushButton*>("Command_rs485");
        QVERIFY(!rs485->isHidden());
        QVERIFY(!rs485->isEnabled());
        QCOMPARE(rs485->toolTip(), QString("Not available in this version"));
        QCOMPARE(window->saveParamList().count(u','), 94);
        // Only the log-in wrote to the meter; the refresh's lists wrote nothing back.
        QCOMPARE(rig.writes(), QStringList{"S 024 4093"});

        // The main window leaves the meter alone and shows blanks.
        rig.f.sim.meter->clearTranscript();
        rig.f.sim.clock.advanceMs(501);
        rig.f.window->pollingTick();
        QCOMPARE(rig.f.window->findChild<QLineEdit*>("TxtFlow")->text(), QString("      "));
        QVERIFY(!rig.f.sim.commands().contains("R 0"));
    }

    // Every setting row, end to end: the meter holds a value of its own for each, Configure reads them, and
    // each row's control is in the window with its caption, shows that value, and its read was sent. A row
    // without a case here fails, so a new setting brings its check with it.
    void everySettingRowReadsAndShowsItsValue() {
        struct Case {
            const char* control;
            int parameter; // 0: the meter keeps its default
            const char* value;
            const char* caption; // empty: the box has none beside it
            const char* shown; // a box's text or a list's entry; empty: neither read nor shown at this level
        };
        const Case cases[] = {
            {"Combo_dsp1l1", 52, "2", "", "Elapsed Time"},
            {"Combo_dsp1l2", 53, "4", "", "Alarm"},
            {"Combo_dsp2l1", 54, "1", "", "Total"},
            {"Combo_dsp2l2", 55, "0", "", "Flow"},
            {"Combo_dsp_alt", 56, "1", "", "Alternate = On"},
            {"Text_cutoff", 29, "2.5", "Cutoff:", " 2.5 SCFM"},
            {"Text_pipe_id", 32, "6.065", "Pipe ID:", "6.065 In"},
            {"Text_pressure", 35, "755.5", "Ref.Pressure:", "755.5 mmHG"},
            {"Text_ref_temp", 37, "59.25", "Ref.Temp:", "59.25 Deg F"},
            {"Text_filter", 300, "0.8", "Filter:", "0.8 Sec"},
            {"Text_density", 43, "1.1839", "Density:", "1.184 Kg/M3"},
            {"Text_serial_nb", 34, "73049999", "Serial Nb.:", "73049999"},
            {"Text_mb_sn", 391, "MB-50001", "main sn.:", " MB-50001"},
            {"Text_bb_sn", 392, "BB-50002", " bridge sn.:", " BB-50002"},
            {"Text_sns_sn", 393, "SN-50003", "Sensor sn.:", " SN-50003"},
            {"Text_hiflolmt", 102, "450", "High Flow Limit:", " 450 SCFM"},
            {"Text_loflolmt", 103, "-5", "Low Flow Limit:", "-5 SCFM"},
            {"Text_hitmplmt", 104, "140", "High Temp Limit:", " 140 Deg F"},
            {"Text_lotmplmt", 105, "-20", "Low Temp Limit:", "-20 Deg F"},
            {"Combo_420_data_select", 31, "1", "", "Temp"},
            // The output carries temperature, so its ends are shown in the temperature unit.
            {"Text_20maFlo", 25, "150", "20 mA", " 150 Deg F"},
            {"Text_4maFlo", 26, "-10", "4 mA", "-10 Deg F"},
            {"Combo_namur", 249, "2", "", "21 mA"},
            {"cmbOutputSelect", 243, "1", "", "Pulse Output"},
            {"Text_pulse_width", 116, "250", "", ""},
            {"Text_maxfreq", 30, "2000", "", "Max Freq= 2000 Hz"},
            {"Text_maxflo", 44, "750", "", "Max Flow= 750 SCFM"},
            {"Text_pu", 114, "4", "", "Pulse per Unit= 4"},
            {"Text_up", 115, "0.25", "", "Unit per Pulse= .25"},
            {"Text_main_version", 0, "", "", "Firmware Version: MK3 V5.21"},
            {"Text_pswd", 42, "98765", "Password:", "*****"},
        };
        QStringList rowControls;
        for (const SettingRow& row : SettingRows())
            rowControls << row.name();
        QStringList caseControls;
        for (const Case& c : cases)
            caseControls << QString::fromLatin1(c.control);
        std::ranges::sort(rowControls);
        std::ranges::sort(caseControls);
        QCOMPARE(caseControls, rowControls);

        ConfigWindowRig rig;
        for (const Case& c : cases)
            if (c.parameter)
                rig.f.sim.meter->setParam(c.parameter, c.value);
        form_unit_select1* window = rig.configure();
        QVERIFY(window);
        const QStringList sent = rig.f.sim.commands();
        for (const SettingRow& row : SettingRows()) {
            const Case& c = *std::ranges::find(cases, row.name(),
                                               [](const Case& c) { return QString::fromLatin1(c.control); });
            const QString what = row.name();
            const QString shown = QString::fromLatin1(c.shown);
            // A box this access level does not show is not read either.
            QVERIFY2(sent.contains(QString::fromLatin1(row.read)) == !shown.isEmpty(),
                     qPrintable(what + (shown.isEmpty() ? " was read" : " was not read")));
            auto* control = window->findChild<QWidget*>(what);
            QVERIFY2(control, qPrintable(what + " is not in the window"));
            QString caption;
            for (QLabel* label : window->findChildren<QLabel*>())
                if (label->buddy() == control)
                    caption = label->text();
            QCOMPARE(caption, QString::fromLatin1(c.caption));
            if (auto* list = qobject_cast<QComboBox*>(control))
                QCOMPARE(list->currentText(), shown);
            else if (shown.isEmpty())
                QVERIFY2(control->isHidden(), qPrintable(what + " is shown"));
            else
                QCOMPARE(qobject_cast<QLineEdit*>(control)->text(), shown);
        }
    }

    void accessCodesShowTheirButtons_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("kfactor");
        QTest::addColumn<bool>("details");
        QTest::addColumn<bool>("saveRestore");
        QTest::addColumn<QString>("level");
        QTest::newRow("factory code") << "2867" << true << false << false << "Password Level: 2";
        QTest::newRow("engineering code") << "5819" << false << true << false << "Password Level: 2";
        QTest::newRow("save and restore") << "7051" << false << false << true << "Password Level: 2";
        QTest::newRow("level one") << "9264" << false << false << false << "Password Level: 1";
    }
    void accessCodesShowTheirButtons() {
        QFETCH(QString, password);
        ConfigWindowRig rig;
        form_unit_select1* window = rig.configure(password);
        QVERIFY(window);
        QTEST(!window->findChild<QPushButton*>("Command_kfactor_table")->isHidden(), "kfactor");
        QTEST(!window->findChild<QPushButton*>("Command_details")->isHidden(), "details");
        QTEST(!window->findChild<QGroupBox*>("frmLevel2Password")->isHidden(), "saveRestore");
        QTEST(window->findChild<QLabel*>("lblPasswordLevel")->text(), "level");
    }

    // With its real timer the window re-reads the process values, the alarms and the level every 750 ms.
    void pageUpdatesRunOnTheirTimer() {
        ConfigWindowRig rig;
        QVERIFY(rig.configure());
        rig.f.sim.meter->clearTranscript();
        rig.f.sim.meter->setParam(106, "257");
        QTRY_VERIFY_WITH_TIMEOUT(rig.f.sim.commands().count("R 017") >= 2, 5000);
        const QStringList commands = rig.f.sim.distinctCommands();
        const qsizetype first = commands.indexOf("R 234");
        QVERIFY(first >= 0);
        QCOMPARE(commands.mid(first, 9), (QStringList{"R 234", "R 021", "R 007", "R 000", "R 020", "R 012",
                                                      "R 013", "R 106", "R 017"}));
        auto* window = rig.opener->window();
        QTRY_COMPARE(indexedChild<QLabel>(window, "lblAlarms", 1)->text(), QString("In simulation mode"));
        QCOMPARE(indexedChild<QLabel>(window, "lblAlarms", 0)->text(), QString("System Initializing"));
        QCOMPARE(indexedChild<QLabel>(window, "lblAlarms", 2)->text(), QString());
        // The master password's level, as the page update words it (the first activation had "Password Level:
        // 2").
        QCOMPARE(window->findChild<QLabel*>("lblPasswordLevel")->text(), QString("Password Level:4"));
        QCOMPARE(rig.writes(), QStringList());
    }

    // Seven conditions do not fit six labels: said once, not on every page update.
    void seventhAlarmIsToldOnce() {
        ConfigWindowRig rig;
        rig.f.sim.meter->setParam(106, "127");
        rig.f.prompter.expect("Alarm label issue:Label 7 does not exist");
        form_unit_select1* window = rig.configure();
        QVERIFY(window);
        QTRY_VERIFY_WITH_TIMEOUT(rig.f.sim.commands().count("R 106") >= 3, 5000);
        QCOMPARE(rig.f.prompter.messageTexts(), QStringList{"Alarm label issue:Label 7 does not exist"});
        QCOMPARE(indexedChild<QLabel>(window, "lblAlarms", 5)->text(), QString("Sensor out of range"));
    }

    void refreshErrorKeepsWhatWasFilled() {
        ConfigWindowRig rig;
        rig.f.sim.meter->setParam(243, "7");
        rig.f.prompter.expect(
            "config refresh issue:the meter's value 7 is not an entry of cmbOutputSelect (0 to 5)");
        form_unit_select1* window = rig.configure();
        QVERIFY(window);
        QCOMPARE(rig.f.prompter.messageTexts(),
                 QStringList{
                     "config refresh issue:the meter's value 7 is not an entry of cmbOutputSelect (0 to 5)"});
        QCOMPARE(rig.text("Text_hiflolmt"), QString(" 500 SCFM"));
        QCOMPARE(rig.text("Text_main_version"), QString("Software Version= "));
    }

    // Exit pressed while a page update reads: the window goes only after that update's last read.
    void exitDuringAPageUpdate() {
        ConfigWindowRig rig;
        QPointer<form_unit_select1> window = rig.configure();
        QVERIFY(window);
        QStringList atUnload;
        bool openAtUnload = true;
        connect(window, &form_unit_select1::unloaded, [&] {
            atUnload = rig.f.sim.distinctCommands();
            openAtUnload = rig.f.ctx->flags.ConfigWindowOpen;
        });
        rig.f.sim.meter->delayReplies(-1, 20); // a slow meter keeps the update on the stack a while
        bool inAnUpdate = false;
        rig.f.sim.atCommand("R 7", window, [&] {
            inAnUpdate = window->pageUpdateBusy();
            // Queued: the window's events run inside this read's (late) reply wait.
            QMetaObject::invokeMethod(
                window,
                [&] {
                    rig.f.sim.meter->clearTranscript();
                    window->findChild<QPushButton*>("Command_exit")->click();
                },
                Qt::QueuedConnection);
        });
        QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 8000);
        QVERIFY(inAnUpdate);
        QVERIFY(!atUnload.isEmpty());
        QCOMPARE(atUnload.last(), QString("R 017"));
        QVERIFY(!atUnload.contains("R 234")); // no second update started after Exit
        QVERIFY(!openAtUnload);
        QVERIFY(!rig.f.ctx->flags.ConfigWindowOpen);
    }

    // Exit pressed during the first refresh: the refresh and the activation end first.
    void exitDuringTheFirstRefresh() {
        ConfigWindowRig rig;
        QVERIFY(rig.start());
        // A slow meter: the refresh outlasts the page timer's first tick, which stops the timer on Exit.
        rig.f.sim.meter->delayReplies(-1, 30);
        bool loadingAtUnload = true;
        QStringList atUnload;
        QObject context;
        rig.f.sim.atCommand("R 29", &context, [&] {
            form_unit_select1* window = rig.opener->window();
            connect(window, &form_unit_select1::unloaded, [&, window] {
                loadingAtUnload = window->isLoading();
                atUnload = rig.f.sim.distinctCommands();
            });
            // Queued: the window's events run inside this read's (late) reply wait.
            QMetaObject::invokeMethod(
                window, [window] { window->findChild<QPushButton*>("Command_exit")->click(); },
                Qt::QueuedConnection);
        });
        rig.f.prompter.inputAnswers << "4093";
        rig.f.window->findChild<QPushButton*>("Command_cfg")->click();
        QTRY_VERIFY_WITH_TIMEOUT(rig.opener->window() == nullptr, 8000);
        QVERIFY(!loadingAtUnload);
        QVERIFY(atUnload.contains("R 247"));
        QVERIFY(atUnload.lastIndexOf("R 247") > atUnload.indexOf("R 029"));
        QVERIFY(!rig.f.ctx->flags.ConfigWindowOpen);
    }

    // A pulled cable: the page updates say "no response" and the window stays; once the port is back the
    // values return by themselves.
    void unpluggedMeterComesBack() {
        ConfigWindowRig rig;
        form_unit_select1* window = rig.configure();
        QVERIFY(window);
        rig.f.sim.meter->disappear();
        QTRY_COMPARE_WITH_TIMEOUT(rig.text("Text_flo_eng"), QString("no response"), 15000);
        QCOMPARE(rig.text("Text_alarm"), QString("Alarm=no response"));
        QCOMPARE(indexedChild<QLabel>(window, "lblAlarms", 0)->text(), QString("No response"));
        QVERIFY(rig.f.sim.meter->reappear());
        QTRY_VERIFY_WITH_TIMEOUT(rig.text("Text_flo_eng").endsWith(" SCFM"), 15000);
        QVERIFY(rig.f.ctx->flags.ConfigWindowOpen);
    }

    void printFormWritesTheWindowsImage() {
        ConfigWindowRig rig;
        form_unit_select1* window = rig.configure();
        QVERIFY(window);
        window->findChild<QPushButton*>("Command_print")->click();
        QFile pdf(rig.printDir.filePath("form.pdf"));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.read(5) == "%PDF-");
        QVERIFY(pdf.size() > 10000); // the image is in it
        QCOMPARE(rig.f.prompter.messageTexts(), QStringList());
    }

    void noPrinterIsSaid() {
        RefusingPrinter refusing;
        ConfigWindowRig rig({}, &refusing);
        form_unit_select1* window = rig.configure();
        QVERIFY(window);
        rig.f.prompter.expect("No printer is set up on this computer.");
        window->findChild<QPushButton*>("Command_print")->click();
        QCOMPARE(refusing.calls, 1);
        QCOMPARE(rig.f.prompter.messageTexts(), QStringList{"No printer is set up on this computer."});
    }

    void waitMessageFlashes() {
        ConfigWindowRig rig;
        form_unit_select1* window = rig.configure();
        QVERIFY(window);
        auto* wait = window->findChild<QLabel*>("lbl_wait_msg");
        auto* flash = window->findChild<QTimer*>("timer_msg_flash");
        QVERIFY(wait->isHidden());
        window->EnableWaitFlashMessage(40, 25);
        QVERIFY(wait->isVisible());
        QTRY_VERIFY(wait->isHidden());
        QCOMPARE(flash->interval(), 25);
        QTRY_VERIFY(wait->isVisible());
        QCOMPARE(flash->interval(), 40);
        window->DisableWaitFlashMessage();
        QVERIFY(wait->isHidden());
        QVERIFY(!flash->isActive());
        QCOMPARE(wait->text(), QString("Please Wait..."));
    }
};

QTEST_MAIN(FormUnitSelect1Test)
#include "test_form_unit_select1.moc"
