// Start-up and exit of the main window against the simulated meter, and the error code list.
#include "context/app_context.h"
#include "link/com_port_map.h"
#include "main/form_com_select.h"
#include "main/form_error_list.h"
#include "main/form_main.h"
#include "support/main_fixture.h"
#include "util/software_version.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

// Tests that load the window build their own MainFixture, so no meter state passes from one to the
// next. The answer to the port window is arranged before load(), because load() returns only after
// that window has been answered. Parameters the start-up reads must be set before load() as well.
class FormMainTest : public QObject {
    Q_OBJECT
private slots:
    void startUpIdentifiesTheMeter() {
        MainFixture f;
        answerPortWindow("Command_ok");
        QCOMPARE(f.window->load(), Form_main::LoadResult::Running);
        QCOMPARE(f.window->windowTitle(), "ALVERO, " + GetSoftwareVersion());
        QVERIFY(f.ctx->flags.CommActive);
        // The scan's probe, then the identification, exactly as the meter received them.
        QCOMPARE(f.sim.received(), (QStringList{"R 059\r43", "R 65\r7C", "R 124\r48", "R 23\r7E"}));
        // The texts run from the reply's fifth character: the blank after the number comes along.
        QCOMPARE(f.ctx->identity.MeterModelText, QString(" Q-7300"));
        QCOMPARE(f.ctx->identity.MeterVersionText, " " + QString::fromStdString(f.sim.meter->param(23)));
        QVERIFY(f.ctx->identity.MeterVersionText.contains('V'));
        const QString version = f.ctx->identity.MeterVersionText;
        // With a version text of " MK3 V5.21" the V is at index 5, mid(6) leaves "5.21" and the
        // expected number is 5.21.
        QCOMPARE(f.ctx->identity.FirmwareVersionNumber, version.mid(version.indexOf('V') + 1).toDouble());
        // The catalogue follows the meter's generation.
        QCOMPARE(f.ctx->catalogue.DisplayRows[21].Name, QString("ADC24"));
        QCOMPARE(f.ctx->catalogue.units.FlowUnitNames[0], QString("SCFM"));
        QVERIFY(f.window->findChild<QTimer*>("tmrCharts")->isActive());
    }

    // The model decides about the zero check button and its frame, parameter 124 about the
    // simulation button. Each row after the first changes just one of the two, so a failure points
    // to its cause.
    void buttonsHiddenByModelAndParameter124_data() {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("p124");
        QTest::addColumn<bool>("zeroCheckShown");
        QTest::addColumn<bool>("simulationShown");
        QTest::newRow("plain meter") << "Q-7300"
                                     << "0" << true << true;
        QTest::newRow("partner model") << "Q-7340 MK3"
                                       << "0" << false << true;
        QTest::newRow("simulation locked") << "Q-7300"
                                           << "1" << true << false;
        // 0.4 is not zero as a fraction but counts as 0 here, so the simulation button stays; a
        // plain test for non-zero would hide it.
        QTest::newRow("fraction rounds to zero") << "Q-7300"
                                                 << "0.4" << true << true;
    }
    void buttonsHiddenByModelAndParameter124() {
        QFETCH(QString, model);
        QFETCH(QString, p124);
        QFETCH(bool, zeroCheckShown);
        QFETCH(bool, simulationShown);
        MainFixture f;
        f.sim.meter->setParam(65, model.toStdString());
        f.sim.meter->setParam(124, p124.toStdString());
        answerPortWindow("Command_ok");
        QCOMPARE(f.window->load(), Form_main::LoadResult::Running);
        QCOMPARE(f.ctx->identity.MeterModelText, " " + model);
        // isHidden() is asked instead of isVisible() because the main window is not shown in this
        // test, and a child of an unshown window is not visible whatever its own setting.
        QCOMPARE(!f.window->findChild<QPushButton*>("Command_zero_check")->isHidden(), zeroCheckShown);
        QCOMPARE(!f.window->findChild<QGroupBox*>("Frame_zero_drift_scan")->isHidden(), zeroCheckShown);
        QCOMPARE(!f.window->findChild<QPushButton*>("Command_sim")->isHidden(), simulationShown);
    }

    void silentMeterLeavesEmptyIdentity() {
        MainFixture f;
        // The scan finds the meter; then it falls silent.
        answerPortWindow("Command_ok", [&] { f.sim.meter->setSilent(true); });
        QCOMPARE(f.window->load(), Form_main::LoadResult::Running);
        // mid(1) drops the scan's probe. Each of the three identification reads is sent four times
        // before it is given up, and the next one is still tried, which makes 12 commands.
        QCOMPARE(f.sim.commands().mid(1), (QStringList{} << QStringList(4, "R 65") << QStringList(4, "R 124")
                                                         << QStringList(4, "R 23")));
        QVERIFY(f.ctx->identity.MeterModelText.isEmpty());
        QVERIFY(f.ctx->identity.MeterVersionText.isEmpty());
        QCOMPARE(f.ctx->identity.FirmwareVersionNumber, 0.0);
        // Without a version the catalogue holds the base rows only.
        QCOMPARE(f.ctx->catalogue.ParamTable[138].Name, QString("END"));
        // Row 21 is the row that holds ADC24 when the version is known, so the same index shows
        // both outcomes.
        QCOMPARE(f.ctx->catalogue.DisplayRows[21].Name, QString("END"));
        // With no reply to go by, neither button is hidden: hiding takes a positive answer from
        // the meter.
        QVERIFY(!f.window->findChild<QPushButton*>("Command_zero_check")->isHidden());
        QVERIFY(!f.window->findChild<QPushButton*>("Command_sim")->isHidden());
    }

    void templateMissing() {
        MainFixture f({}, false);
        const QString path =
            QDir::toNativeSeparators(f.programDir.filePath("valix_certificate_template.xls"));
        // The text is compared exactly, with the path in the platform's own separators and no
        // blank between the path and "does".
        f.prompter.expect("File: " + path + "does not exist");
        QCOMPARE(f.window->load(), Form_main::LoadResult::TemplateMissing);
        QCOMPARE(f.prompter.messageTexts(), QStringList{"File: " + path + "does not exist"});
        QCOMPARE(f.prompter.shown.first().title, QString("Q-7300View"));
        // The template is checked before the port scan. No command has gone out, and no answer to
        // the port window had to be arranged for this load.
        QVERIFY(f.sim.received().isEmpty());
        QVERIFY(!f.ctx->flags.CommActive);
        QCOMPARE(f.window->findChild<QLineEdit*>("TxtFlow")->text(), QString("----"));
        QCOMPARE(f.window->findChild<QLineEdit*>("TxtTemperature")->text(), QString("----"));
        // The total starts with three dashes, the other boxes with four.
        QCOMPARE(f.window->findChild<QLineEdit*>("txtTotal")->text(), QString("---"));
        QCOMPARE(f.window->findChild<QLineEdit*>("txtElapsedTime")->text(), QString("----"));
    }

    void cancelEndsBeforeAnyCommand() {
        MainFixture f;
        answerPortWindow("Command_cancel");
        QCOMPARE(f.window->load(), Form_main::LoadResult::Cancelled);
        // Only the scan's probe reached the meter; the link port was never opened.
        QCOMPARE(f.sim.commands(), QStringList{"R 059"});
        QVERIFY(!f.ctx->flags.CommActive);
        QVERIFY(!f.ctx->link.isPortOpen());
    }

    // Exit and the window's close button end the same way: logged out of the meter, the window going only
    // once that is done.
    void exitSequence_data() {
        QTest::addColumn<bool>("byCloseButton");
        QTest::newRow("Exit") << false;
        QTest::newRow("close button") << true;
    }
    void exitSequence() {
        QFETCH(bool, byCloseButton);
        MainFixture f;
        answerPortWindow("Command_ok");
        QCOMPARE(f.window->load(), Form_main::LoadResult::Running);
        f.window->show();
        // Clears what the start-up sent, so that the comparison below sees the exit commands
        // alone.
        f.sim.meter->clearTranscript();
        f.sim.meter->setParam(100, "128");
        // The spy must be connected before the exit begins, or the signal would be missed.
        QSignalSpy exited(f.window.get(), &Form_main::exitRequested);
        if (byCloseButton) {
            // The first close is refused and only starts the exit sequence. Once exitRequested has
            // come, a second close is accepted, and it must not emit the signal again: the count
            // below is still 1.
            QVERIFY(!f.window->close());
            QTRY_COMPARE(exited.count(), 1);
            QVERIFY(f.window->close());
        } else {
            f.window->findChild<QPushButton*>("Command_exit")->click();
        }
        QCOMPARE(f.sim.received(), (QStringList{"S 24 4093\r56", "S 57 4\r68", "S 24 ?\r67"}));
        QCOMPARE(exited.count(), 1);
        QVERIFY(!f.sim.meter->simulationRunning());
        // The first exit command carries the password, so its digits must not turn up in the log.
        QVERIFY(!f.sim.logTexts().join('\n').contains("4093"));
    }

    void exitWithSilentMeterStillEnds() {
        MainFixture f;
        answerPortWindow("Command_ok");
        QCOMPARE(f.window->load(), Form_main::LoadResult::Running);
        f.sim.meter->clearTranscript();
        f.sim.meter->setSilent(true);
        QSignalSpy exited(f.window.get(), &Form_main::exitRequested);
        f.window->exitProgram();
        // The three exit commands are each tried four times, 3 x 4 = 12, and a command without a
        // reply does not stop the ones after it.
        QCOMPARE(f.sim.commands().size(), 12);
        QCOMPARE(exited.count(), 1);
        // The hidden error box follows the link's count.
        auto* errorBox = f.window->findChild<QLineEdit*>("text_comm_error");
        QVERIFY(errorBox->isHidden());
        // Each unanswered attempt counts, hence 12 and not 3. The box is filled from the event
        // loop, so the test has to wait for the text.
        QTRY_COMPARE(errorBox->text(), QString("12: No Response Detected"));
    }

    // Records that cannot reach their store are counted in the status line, with the reason as its tip, and
    // tried again on a timer that runs only while any wait.
    void recordsWaitingShowInTheStatusLine() {
        MainFixture f;
        QTemporaryDir dir;
        QFile blocker(dir.filePath("store")); // the store's folder cannot be made
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        // Only the file's existence matters. It is closed so that it can be removed further down,
        // which Windows refuses for a file still open.
        blocker.close();
        RecordsLocation away;
        away.path = dir.filePath("store/records.sqlite");
        // The waiting file lies beside the blocked folder, not in it, so records can still be
        // queued while the store is out of reach.
        f.ctx->records.useStore(away, QString(), dir.filePath("waiting.sqlite"));
        auto* label = f.window->findChild<QLabel*>("lblStatusRecords");
        auto* timer = f.window->findChild<QTimer*>("tmrRecords");
        QVERIFY(label && timer);
        QVERIFY(label->isHidden());
        QVERIFY(!timer->isActive());
        for (int n = 1; n <= 2; ++n)
            f.ctx->records.keep(
                NewRecord::make("Q7300-0042", RecordKind::Write, QDateTime::currentDateTime(), {}));
        QCOMPARE(label->text(), QString("records: 2 waiting"));
        QVERIFY(!label->isHidden());
        QVERIFY2(label->toolTip().contains("cannot be opened"), qPrintable(label->toolTip()));
        QVERIFY(timer->isActive());
        // With the blocking file gone the folder can be made, and sending by hand empties the
        // queue without waiting for the timer.
        QVERIFY(QFile::remove(dir.filePath("store")));
        QVERIFY(f.ctx->records.sendWaiting(true));
        QVERIFY(label->isHidden());
        QVERIFY(!timer->isActive());
    }

    // The status line says when the connected meter's zero is due, from its records; the serial number it
    // is filed under is read once at start-up, and a new verification on record moves the day.
    void verificationDueShowsInTheStatusLine() {
        MainFixture f;
        QTemporaryDir dir;
        RecordsLocation store;
        store.path = dir.filePath("records.sqlite");
        const QString serial = QString::fromStdString(f.sim.meter->param(34)).trimmed();
        // Dates are taken from the simulated clock, so the day counts do not depend on when the
        // test runs.
        const QDateTime now = f.sim.clock.now();
        const QJsonObject completed{{"result", "completed"}, {"verdict", "pass"}};
        {
            // The inner block ends this store's life before the same file is handed to the
            // context's records.
            RecordsStore filling;
            QCOMPARE(filling.open(store), QString());
            // A completed verification lasts 365 days: 353 days ago leaves 365 - 353 = 12.
            QVERIFY(
                filling
                    .append(NewRecord::make(serial, RecordKind::Verification, now.addDays(-353), completed))
                    .ok());
            // The aborted run is newer but must not count; if it did, the label would say 363
            // days.
            QVERIFY(filling
                        .append(NewRecord::make(serial, RecordKind::Verification, now.addDays(-2),
                                                {{"result", "aborted"}}))
                        .ok());
        }
        f.ctx->records.useStore(store, QString(), dir.filePath("waiting.sqlite"));
        auto* label = f.window->findChild<QLabel*>("lblStatusDue");
        QVERIFY(label);
        answerPortWindow("Command_ok");
        QCOMPARE(f.window->load(), Form_main::LoadResult::Running);
        QCOMPARE(f.sim.commands().count("R 34"), 1);
        QTRY_COMPARE(label->text(), QString("zero verification due in 12 days"));
        QVERIFY(!label->isHidden());

        f.ctx->records.keep(NewRecord::make(serial, RecordKind::Verification, now, completed));
        QTRY_COMPARE(label->text(), QString("zero verification due in 365 days"));
        // The new record moves the due day without another read of the serial number.
        QCOMPARE(f.sim.commands().count("R 34"), 1);
    }

    void errorListShowsTheCodes() {
        Form_error_list list;
        const QStringList lines = Form_error_list::ErrorListText().split("\r\n");
        // Sixteen codes each end in a line break, so the split yields a seventeenth, empty piece.
        QCOMPARE(lines.size(), 17);
        QCOMPARE(lines.first(), QString("12 = Power up initialization"));
        // Entries are compared letter for letter, double blanks included, so any rewording of the
        // list has to be repeated here.
        QCOMPARE(lines.at(3), QString("15 = Temperature above  high limit"));
        QCOMPARE(lines.at(8), QString("25 = Simulatio mode"));
        QCOMPARE(lines.at(15), QString("37 = Invalid Total"));
        QCOMPARE(lines.last(), QString());
        QCOMPARE(list.windowTitle(), QString("Q-7300View Error code list"));
        auto* text = list.findChild<QPlainTextEdit*>("Text_error_list");
        list.show();
        const QString shown = text->toPlainText();
        // The box hands its text back with plain "\n" breaks and without the empty last line,
        // hence 16 and not 17.
        QCOMPARE(shown.split('\n').size(), 16);
        list.findChild<QPushButton*>("Command_exit")->click();
        QVERIFY(list.isHidden());
        list.show();
        QCOMPARE(text->toPlainText(), shown);
    }
};

QTEST_MAIN(FormMainTest)
#include "test_form_main.moc"
