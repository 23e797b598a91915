// The configuration window's changes in the running program, with its real timers: a click on a box runs
// its editor, a user's pick in a list writes, and what the meter kept is shown afterwards.
#include "config/setting_editors.h"
#include "config_window_rig.h"
#include "records/records_store.h"
#include "support/indexed_child.h"
#include "support/wheel.h"
#include "util/number_format.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <tuple>

namespace {

// What the user does with the mouse: the entry shows, then the list reports the pick.
void Pick(QComboBox* list, int position) {
    list->setCurrentIndex(position);
    emit list->activated(position);
}

QComboBox* List(form_unit_select1* window, const char* name) {
    return window->findChild<QComboBox*>(QString::fromLatin1(name));
}

// Clicks a box and waits until its editor has run (it runs after the click's own event).
void ClickBox(form_unit_select1* window, const char* name, int index = -1) {
    QLineEdit* box = index < 0 ? window->findChild<QLineEdit*>(QString::fromLatin1(name))
                               : indexedChild<QLineEdit>(window, name, index);
    QVERIFY(box);
    QTest::mouseClick(box, Qt::LeftButton);
    QCoreApplication::processEvents();
}

} // namespace

class ConfigWindowChangesTest : public QObject {
    Q_OBJECT
private slots:
    void boxEditors_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("writes");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("message");
        QTest::newRow("cutoff .5") << "Text_cutoff"
                                   << "0.5"
                                   << "Q-7300View" << QStringList{"S 029  .5"} << " .5 SCFM"
                                   << "";
        QTest::newRow("a typo sends nothing")
            << "Text_hiflolmt"
            << "abc"
            << "Q-7300View" << QStringList() << " 500 SCFM" << NotANumberMessage(QStringLiteral("abc"));
        QTest::newRow("cancel sends nothing") << "Text_cutoff"
                                              << ""
                                              << "Q-7300View" << QStringList() << " .5 SCFM"
                                              << "";
        QTest::newRow("20 mA with its own title")
            << "Text_20maFlo"
            << "1e3"
            << "ALV7300View" << QStringList{"S 025  1000"} << " 1000 SCFM"
            << "";
        QTest::newRow("pipe size") << "Text_pipe_id"
                                   << "12"
                                   << "Q-7300View" << QStringList{"S 032 12.00000000"}
                                   << RegionalFixedText(12, 3, QLocale()) + " in"
                                   << "";
    }
    void boxEditors() {
        QFETCH(QString, box);
        QFETCH(QString, answer);
        QFETCH(QString, message);
        ConfigWindowRig rig;
        form_unit_select1* window = rig.configure();
        QVERIFY(window);
        rig.f.sim.meter->clearTranscript();
        rig.f.prompter.shown.clear();
        rig.f.prompter.inputAnswers << answer;
        if (!message.isEmpty())
            rig.f.prompter.expect(message);
        ClickBox(window, qPrintable(box));
        QTRY_COMPARE(rig.f.prompter.shown.size() >= 1, true);
        QTEST(rig.f.prompter.shown.first().title, "title");
        QTEST(rig.writes(), "writes");
        QTEST(rig.text(qPrintable(box)), "shown");
        QCOMPARE(rig.f.prompter.messageTexts(), message.isEmpty() ? QStringList() : QStringList{message});
    }

    void pulseWidthRefreshesTheWindow() {
        ConfigWindowRig rig;
        // Its box shows for fixed-width pulses on the pulse output, to the master password.
        rig.f.sim.meter->setParam(243, "1");
        rig.f.sim.meter->setParam(117, "1");
        form_unit_select1* window = rig.configure();
        QVERIFY(window);
        rig.f.sim.meter->clearTranscript();
        rig.f.prompter.shown.clear();
        rig.f.prompter.inputAnswers << "12";
        rig.f.prompter.expect("The meter did not keep 12: it holds 10.");
        ClickBox(window, "Text_pulse_width");
        QTRY_VERIFY(rig.f.sim.commands().contains("R 247"));     // the full refresh's last read
        QCOMPARE(rig.f.prompter.shown.first().title, QString()); // the program's default title
        QCOMPARE(rig.writes(), QStringList{"S 116  12"});
        QVERIFY(rig.f.sim.commands().indexOf("R 116") < rig.f.sim.commands().indexOf("R 247"));
        QCOMPARE(rig.text("Text_pulse_width"), QString("Pulse width =10 Ms"));
        // The meter keeps whole 5 ms steps: the box shows its 10, and the user is told 12 was not kept.
        QCOMPARE(rig.f.prompter.messageTexts(), QStringList{"The meter did not keep 12: it holds 10."});
    }

    void unitPick_data() {
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("listShows");
        QTest::addColumn<QString>("cutoff");
        QTest::newRow("taken") << false << "MMSCFD"
                               << "MMSCFD";
        QTest::newRow("refused snaps back") << true << "SCFM"
                                            << "SCFM";
    }
    void unitPick() {
        QFETCH(bool, refused);
        ConfigWindowRig rig;
        form_unit_select1* window = rig.configure();
        QVERIFY(window);
        rig.f.sim.meter->setReadOnly(22, refused);
        rig.f.sim.meter->clearTranscript();
        QComboBox* units = List(window, "Combo_flo_unit");
        Pick(units, 12);
        QTEST(units->currentText(), "listShows");
        QFETCH(QString, cutoff);
        QVERIFY2(rig.text("Text_cutoff").endsWith(u' ' + cutoff), qPrintable(rig.text("Text_cutoff")));
        // One write; the snap-back and the refresh send nothing.
        QCOMPARE(rig.writes(), QStringList{"S 22 15"});
        QVERIFY(rig.f.sim.commands().contains("R 247"));
        for (const char* name : {"Combo_flo_unit", "Combo_temp_unit", "Combo_press_unit"})
            QVERIFY(List(window, name)->isEnabled());
        // Picking the entry the list already shows writes nothing.
        rig.f.sim.meter->clearTranscript();
        Pick(units, units->currentIndex());
        QCOMPARE(rig.writes(), QStringList());
    }

    void outputListsWriteTheirCodes() {
        ConfigWindowRig rig;
        form_unit_select1* window = rig.configure();
        QVERIFY(window);
        rig.f.sim.meter->clearTranscript();
        Pick(List(window, "cmbOutputSelect"), 1); // "Pulse Output"
        QCOMPARE(rig.writes(), QStringList{"S 243 1"});
        QComboBox* frequency = List(window, "cmbFrequencyOutput");
        QVERIFY(frequency->isEnabled());
        QVERIFY(!window->findChild<QGroupBox*>("Frame_feq_settings")->isHidden());
        QVERIFY(window->findChild<QLineEdit*>("Text_up")->isEnabled());
        QVERIFY(!window->findChild<QLineEdit*>("Text_pu")->isEnabled());

        // The frequency-output mode is the window's own: enabling only.
        rig.f.sim.meter->clearTranscript();
        Pick(frequency, 1); // "Pulses per Unit"
        QVERIFY(window->findChild<QLineEdit*>("Text_pu")->isEnabled());
        QVERIFY(!window->findChild<QLineEdit*>("Text_maxflo")->isEnabled());
        QCOMPARE(rig.writes(), QStringList());

        // A display list writes, and neither reads back nor refreshes.
        Pick(List(window, "Combo_dsp_alt"), 1);
        QCOMPARE(rig.writes(), QStringList{"S 56 1"});
        QVERIFY(!rig.f.sim.commands().contains("R 056"));

        Pick(List(window, "cmbOutputSelect"), 0); // "None"
        QCOMPARE(rig.writes(), (QStringList{"S 56 1", "S 243 0"}));
        QVERIFY(!frequency->isEnabled());
        for (const char* name : {"Text_maxfreq", "Text_maxflo", "Text_pu", "Text_up"})
            QVERIFY(!window->findChild<QLineEdit*>(QString::fromLatin1(name))->isEnabled());
        QVERIFY(window->findChild<QGroupBox*>("Frame_feq_settings")->isHidden());
    }

    void gasChoiceAndMix() {
        ConfigWindowRig rig;
        form_unit_select1* window = rig.configure();
        QVERIFY(window);
        rig.f.sim.meter->clearTranscript();
        QComboBox* gas = List(window, "Combo_gas_select");
        Pick(gas, 11); // "Gas Mix"
        QCOMPARE(rig.writes(), QStringList{"S 28 250"});
        QVERIFY(!window->findChild<QGroupBox*>("Frame_gas_mix")->isHidden());
        QCOMPARE(indexedChild<QLineEdit>(window, "Text_mix_pct", 0)->text(), QString("100.0"));

        // Firmware 5.21: the second box is parameter 497. 100 and 30 make no mix.
        rig.f.sim.meter->clearTranscript();
        rig.f.prompter.inputAnswers << "30";
        ClickBox(window, "Text_mix_pct", 1);
        QTRY_VERIFY(rig.f.sim.commands().contains("R 247"));
        QCOMPARE(rig.writes(), QStringList{"S 497  30"});
        QCOMPARE(rig.f.prompter.shown.last().title, QString("Q7300View"));
        QCOMPARE(window->findChild<QGroupBox*>("Frame_gas_mix")->title(), QString("Mix not 100 %"));
        QVERIFY(!indexedChild<QLineEdit>(window, "Text_mix_pct", 0)->styleSheet().isEmpty());

        rig.f.sim.meter->clearTranscript();
        Pick(gas, 9); // "Butane"
        QCOMPARE(rig.writes(), QStringList{"S 28 10"});
        QVERIFY(window->findChild<QGroupBox*>("Frame_gas_mix")->isHidden());
        QCOMPARE(gas->currentText(), QString("Butane"));
    }

    // A gas picked while a full refresh reads the meter is the user's pick, and is written.
    void gasPickedDuringARefreshIsWritten() {
        ConfigWindowRig rig;
        QPointer<form_unit_select1> window = rig.configure();
        QVERIFY(window);
        rig.f.sim.meter->clearTranscript();
        rig.f.sim.meter->delayReplies(1, 30, "R 29"); // the window's events run inside this read
        rig.f.sim.atCommand("R 29", window, [&] {
            QMetaObject::invokeMethod(
                window, [&] { Pick(List(window, "Combo_gas_select"), 9); }, Qt::QueuedConnection);
        });
        Pick(List(window, "Combo_flo_unit"), 2); // a unit change ends in a full refresh
        QTRY_VERIFY(rig.f.sim.distinctWrites().contains("S 28 10"));
        QCOMPARE(rig.f.sim.distinctWrites().first(), QString("S 22 2"));
        QTRY_COMPARE(List(window, "Combo_gas_select")->currentText(), QString("Butane"));
    }

    void passwordNeverShowsOrIsLogged() {
        ConfigWindowRig rig;
        form_unit_select1* window = rig.configure();
        QVERIFY(window);
        rig.f.sim.meter->clearTranscript();
        rig.f.prompter.inputAnswers << "Sw0rdfish";
        ClickBox(window, "Text_pswd");
        QTRY_COMPARE(rig.text("Text_pswd"), QString("*********"));
        QCOMPARE(rig.f.prompter.shown.last().kind, QString("password"));
        QCOMPARE(rig.writes(), QStringList{"S 042 Sw0rdfish"});
        QVERIFY(!rig.f.sim.logTexts().join(u'\n').contains("Sw0rdfish"));

        // A control character would cut the line and send the rest as a command of its own.
        rig.f.sim.meter->clearTranscript();
        rig.f.prompter.inputAnswers << "ab\rS 57 2";
        rig.f.prompter.expect(
            "The meter takes only letters, digits, blanks and punctuation; nothing was sent.");
        ClickBox(window, "Text_pswd");
        QTRY_COMPARE(rig.f.prompter.messageTexts().size(), 1);
        QVERIFY(!rig.f.prompter.messageTexts().first().contains("ab"));
        QCOMPARE(rig.writes(), QStringList());
    }

    // The wheel over any closed list scrolls the window and picks nothing: no unit, display line or gas
    // is changed on the meter by a technician scrolling past. A pick from the open list still writes.
    void wheelOverAClosedListWritesNothing() {
        ConfigWindowRig rig;
        QPointer<form_unit_select1> window = rig.configure();
        QVERIFY(window);
        window->resize(window->width(), 300); // a small screen: the window scrolls
        QScrollBar* scroll = window->findChild<QScrollArea*>()->verticalScrollBar();
        QTRY_VERIFY(scroll->maximum() > 0);
        rig.f.sim.meter->clearTranscript();
        int turned = 0;
        for (QComboBox* list : window->findChildren<QComboBox*>()) {
            if (!list->isVisibleTo(window) || !list->isEnabled() || list->count() < 2)
                continue;
            const int before = list->currentIndex();
            scroll->setValue(0);
            TurnWheel(list, -1);
            TurnWheel(list, 1);
            TurnWheel(list, -1);
            QCoreApplication::processEvents();
            QVERIFY2(list->currentIndex() == before, qPrintable(list->objectName()));
            QVERIFY2(scroll->value() > 0, qPrintable(list->objectName()));
            ++turned;
        }
        QVERIFY(turned >= 5);
        QCOMPARE(rig.writes(), QStringList());
        Pick(List(window, "Combo_flo_unit"), 2);
        QCOMPARE(rig.f.sim.distinctWrites(), QStringList{"S 22 2"});
    }

    // The same meter back on its port, with the window open, after a power cut that logged it out: the
    // window logs in again with the password given before, so the next edit is kept; one the meter does not
    // keep is told, and the box shows what the meter holds.
    void sameMeterBackWhileOpen() {
        ConfigWindowRig rig;
        form_unit_select1* window = rig.configure();
        QVERIFY(window);
        QTRY_VERIFY(!window->isLoading());
        rig.f.sim.meter->disappear();
        rig.f.sim.meter->setParam(17, "0");
        QVERIFY(rig.f.sim.meter->reappear());
        rig.f.sim.meter->clearTranscript();
        rig.f.prompter.shown.clear();
        // The page update finds the port gone, reopens it, and the next one identifies the meter.
        QTRY_VERIFY_WITH_TIMEOUT(rig.f.sim.commands().contains("S 024 4093"), 20000);
        QVERIFY(rig.f.sim.commands().indexOf("R 65") < rig.f.sim.commands().indexOf("S 024 4093"));
        QTRY_COMPARE(window->findChild<QLabel*>("lblPasswordLevel")->text(), QString("Password Level:4"));

        rig.f.prompter.inputAnswers << "0.9";
        ClickBox(window, "Text_cutoff");
        QTRY_COMPARE(rig.text("Text_cutoff"), QString(" .9 SCFM"));
        QCOMPARE(rig.f.prompter.messageTexts(), QStringList());

        rig.f.sim.meter->setReadOnly(29, true);
        rig.f.prompter.inputAnswers << "2";
        rig.f.prompter.expect("The meter did not keep 2: it holds .9.");
        ClickBox(window, "Text_cutoff");
        QTRY_COMPARE(rig.f.prompter.messageTexts(), QStringList{"The meter did not keep 2: it holds .9."});
        QCOMPARE(rig.text("Text_cutoff"), QString(" .9 SCFM"));
        QVERIFY(rig.writes().contains("S 029  2"));
    }

    // Another meter on the port when the user clicks a box: nothing is written, the user is told, and the
    // window shows the meter that is there now.
    void anotherMeterBackBeforeAnEdit() {
        ConfigWindowRig rig;
        form_unit_select1* window = rig.configure();
        QVERIFY(window);
        QTRY_VERIFY(!window->isLoading());
        window->findChild<QTimer*>("Timer_page_update")->stop(); // the click is the first to meet the port
        rig.f.sim.meter->disappear();
        rig.f.sim.meter->setParam(65, "Q-7340");
        rig.f.sim.meter->setParam(29, "7");
        QVERIFY(rig.f.sim.meter->reappear());
        // Whatever talks to the meter next finds the port gone and opens it again.
        QString reply;
        for (int read = 0; read < 3 && rig.f.ctx->link.reopenCount() == rig.f.ctx->checkedReopens; ++read)
            std::ignore = rig.f.ctx->link.MeterTransact(QStringLiteral("R 124\r"), reply);
        QVERIFY(rig.f.ctx->link.reopenCount() > rig.f.ctx->checkedReopens);
        rig.f.sim.meter->clearTranscript();
        rig.f.prompter.shown.clear();
        rig.f.prompter.inputAnswers << "0.9";
        rig.f.prompter.messageAnswers << PromptAnswer::Ok; // the other meter is named
        ClickBox(window, "Text_cutoff");
        QTRY_COMPARE(rig.f.prompter.messageTexts().size(), 1);
        QVERIFY2(rig.f.prompter.messageTexts().first().startsWith("Another meter answers on COM"),
                 qPrintable(rig.f.prompter.messageTexts().first()));
        QVERIFY(rig.f.prompter.messageTexts().first().endsWith("Nothing was sent to the meter."));
        QCOMPARE(rig.writes(), QStringList());
        QTRY_COMPARE(rig.text("Text_cutoff"), QString(" 7 SCFM"));
        QCOMPARE(rig.f.ctx->identity.MeterModelText.trimmed(), QString("Q-7340"));
    }

    // Exit pressed while a unit change waits for the meter: the change and its refresh end first.
    // A visit on record: the configuration as found once the window has read it, each write from the
    // window, and the configuration as left, naming the one found, when the window closes.
    void aVisitGoesOnRecord() {
        ConfigWindowRig rig;
        QTemporaryDir dir;
        RecordsLocation location;
        location.path = dir.filePath("records.sqlite");
        rig.f.ctx->records.useStore(location, QString(), dir.filePath("waiting.sqlite"));
        QPointer<form_unit_select1> window = rig.configure();
        QVERIFY(window);
        const auto kept = [&location] {
            RecordsStore store;
            return store.open(location).isEmpty()
                       ? store.records(QString(), nullptr).value_or(QList<MeterRecord>())
                       : QList<MeterRecord>();
        };
        QTRY_COMPARE(kept().size(), 1);
        QCOMPARE(kept()[0].kind, RecordKind::ConfigurationFound);
        Pick(List(window, "Combo_flo_unit"), 2);
        window->findChild<QPushButton*>("Command_exit")->click();
        QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 15000);
        const QList<MeterRecord> records = kept();
        QCOMPARE(records.size(), 3);
        QCOMPARE(records[1].kind, RecordKind::Write);
        const QJsonObject write = records[1].content();
        QCOMPARE(write["parameter"].toInt(), 22);
        QCOMPARE(write["sent"].toString(), QString("2"));
        QCOMPARE(write["from"].toString(), QString("configuration window"));
        QVERIFY(write["held"].toBool());
        QCOMPARE(records[2].kind, RecordKind::ConfigurationLeft);
        QCOMPARE(records[2].linkUid, records[0].uid);
        QCOMPARE(records[2].content()["parameters"].toObject()["022"].toString(), QString("2"));
        QVERIFY(records[0].content()["parameters"].toObject()["022"].toString() != QString("2"));
    }

    void exitDuringAUnitChangeWaits() {
        ConfigWindowRig rig;
        QPointer<form_unit_select1> window = rig.configure();
        QVERIFY(window);
        QStringList atUnload;
        connect(window, &form_unit_select1::unloaded, [&] { atUnload = rig.f.sim.distinctCommands(); });
        rig.f.sim.meter->clearTranscript();
        rig.f.sim.meter->delayReplies(-1, 20);
        // Queued at the write: the window's events run inside its (late) reply wait.
        rig.f.sim.atCommand("S 22", window, [&] {
            QMetaObject::invokeMethod(
                window, [&] { window->findChild<QPushButton*>("Command_exit")->click(); },
                Qt::QueuedConnection);
        });
        Pick(List(window, "Combo_flo_unit"), 2);
        QVERIFY(window); // still there: the change held it
        QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 8000);
        QVERIFY(atUnload.contains("S 22 2"));
        QVERIFY(atUnload.lastIndexOf("R 247") > atUnload.indexOf("S 22 2"));
    }
};

QTEST_MAIN(ConfigWindowChangesTest)
#include "test_config_window_changes.moc"
