// The configuration window in the running program: opened by Configure, filled from the simulated meter,
// refreshed by its real page timer, and closed only once its work on the meter has ended.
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
