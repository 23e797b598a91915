#include "link/com_port_map.h"
#include "link/meter_link.h"
#include "main/app_context.h"
#include "main/form_com_select.h"
#include "platform/clock.h"
#include "support/fake_meter_port.h"
#include "support/memory_settings.h"
#include "support/scripted_prompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

const QString kSection = QStringLiteral("Comm Settings");

// One port window over in-memory ports, with everything it touches at hand for the checks.
struct Rig {
    QTemporaryDir portDir;
    MemorySettings settings;
    ScriptedPrompter prompter;
    ManualClock clock;
    FakeMeterBench bench;
    ComPortMap ports{portDir.path()};
    MeterLink link{bench.factory(), clock};
    AppContext ctx{settings, prompter, clock, link, ports, bench.factory(), QString()};
    Form_com_select form{ctx};

    QComboBox* combo() const { return form.findChild<QComboBox*>(QStringLiteral("Combo_com_select")); }
    QPushButton* button(const char* name) const { return form.findChild<QPushButton*>(QLatin1String(name)); }
    QCheckBox* checksumBox() const {
        return form.findChild<QCheckBox*>(QStringLiteral("Check_USB_checksum_disabled"));
    }
    QString stored(const QString& key) const {
        return settings.value(kSection, key, QStringLiteral("<absent>"));
    }
};

} // namespace

class TestFormComSelect : public QObject {
    Q_OBJECT
private slots:
    void windowAndListAfterLoad();
    void preselectsWhatTheScanFound_data();
    void preselectsWhatTheScanFound();
    void okRefusesPortThatCannotBeUsed_data();
    void okRefusesPortThatCannotBeUsed();
    void okOpensLinkAndStoresChoice_data();
    void okOpensLinkAndStoresChoice();
    void cancelStoresNothingAndOpensNoPort();
    void onlyCancelEndsTheSelection_data();
    void onlyCancelEndsTheSelection();
    void runSelectionWaitsForTheUser_data();
    void runSelectionWaitsForTheUser();
};

void TestFormComSelect::windowAndListAfterLoad() {
    Rig rig;
    rig.bench.addMeter(3);
    QVERIFY(rig.ports.assign(3, QStringLiteral("/dev/serial/by-id/usb-meter-if00")));
    rig.form.load();

    QVERIFY(rig.form.isVisible());
    QCOMPARE(rig.form.windowTitle(), QStringLiteral("Com Select"));
    QVERIFY(!(rig.form.windowFlags() & Qt::WindowCloseButtonHint));
    QCOMPARE(rig.form.minimumSize(), rig.form.maximumSize());
    QCOMPARE(rig.form.findChild<QLabel*>(QStringLiteral("Label1"))->text(),
             QStringLiteral("Select COM Port:"));
    QCOMPARE(rig.button("Command_ok")->text(), QStringLiteral("OK"));
    QVERIFY(rig.button("Command_ok")->isDefault());
    QCOMPARE(rig.button("Command_cancel")->text(), QStringLiteral("Cancel"));
    QVERIFY(rig.button("Command_ok")->isEnabled());
    const QList<std::pair<const char*, QString>> hidden{
        {"Check_USB_checksum_disabled", QStringLiteral("USB checksum disabled")},
        {"Check_use_modem", QStringLiteral("Use Modem")},
        {"Check_use_Ethernet", QStringLiteral("Use Ethernet")}};
    for (const auto& [name, text] : hidden) {
        const QCheckBox* box = rig.form.findChild<QCheckBox*>(QLatin1String(name));
        QVERIFY2(box && box->isHidden() && box->text() == text, name);
    }
    const QLineEdit* info = rig.form.findChild<QLineEdit*>(QStringLiteral("Text_info"));
    QVERIFY(info && info->isHidden() && info->text().isEmpty());

    const QComboBox* combo = rig.combo();
    QCOMPARE(combo->count(), 81);
    QCOMPARE(combo->itemText(0), QStringLiteral("NONE"));
    QCOMPARE(combo->itemData(0).toInt(), 0);
    for (int n = 1; n <= 80; ++n) {
        QCOMPARE(combo->itemData(n).toInt(), n);
        const QString expected = n == 3 ? QStringLiteral("COM3  (/dev/serial/by-id/usb-meter-if00)")
                                        : QStringLiteral("COM%1").arg(n);
        QCOMPARE(combo->itemText(n), expected);
    }
}

void TestFormComSelect::preselectsWhatTheScanFound_data() {
    QTest::addColumn<QString>("storedPort");
    QTest::addColumn<QString>("storedChecksum"); // null: absent
    QTest::addColumn<int>("meterPort");          // 0: no meter
    QTest::addColumn<int>("selected");
    QTest::addColumn<bool>("checksumBoxChecked");

    QTest::newRow("meter on the stored port") << "5"
                                              << "0" << 5 << 5 << false;
    QTest::newRow("meter elsewhere, checksum off") << "5"
                                                   << "1" << 3 << 3 << true;
    QTest::newRow("nothing stored") << QString() << QString() << 2 << 2 << false;
    QTest::newRow("no meter: NONE") << "7" << QString() << 0 << 0 << false;
    QTest::newRow("meter above the listed ports") << "100"
                                                  << "0" << 100 << 100 << false;
}

void TestFormComSelect::preselectsWhatTheScanFound() {
    QFETCH(QString, storedPort);
    QFETCH(QString, storedChecksum);
    QFETCH(int, meterPort);
    QFETCH(int, selected);
    QFETCH(bool, checksumBoxChecked);

    Rig rig;
    for (int n : {1, 2, 3, 5, 7})
        if (n != meterPort)
            rig.bench.addSilentPort(n);
    if (meterPort != 0)
        rig.bench.addMeter(meterPort);
    if (!storedPort.isNull())
        rig.settings.setValue(kSection, QStringLiteral("USBPort"), storedPort);
    if (!storedChecksum.isNull())
        rig.settings.setValue(kSection, QStringLiteral("checksum_disabled"), storedChecksum);
    rig.form.load();

    QCOMPARE(rig.combo()->currentIndex(), selected);
    QCOMPARE(rig.combo()->currentData().toInt(), selected);
    QVERIFY(rig.combo()->currentText().startsWith(selected == 0 ? QStringLiteral("NONE")
                                                                : QStringLiteral("COM%1").arg(selected)));
    QCOMPARE(rig.checksumBox()->isChecked(), checksumBoxChecked);
    QCOMPARE(rig.prompter.messageTexts(),
             meterPort == 0 ? QStringList{QStringLiteral("Q-7300 USB Port was not found")} : QStringList{});
    QCOMPARE(rig.stored(QStringLiteral("USBPort")), QString::number(meterPort == 0 ? 256 : meterPort));
    QVERIFY(rig.bench.openNow().isEmpty());
}

void TestFormComSelect::okRefusesPortThatCannotBeUsed_data() {
    QTest::addColumn<int>("status"); // a PortOpenStatus for COM7; -1: COM7 does not exist
    QTest::addColumn<QString>("openMessage");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("shown");

    const QString invalid = QStringLiteral("Invalid Port !");
    const QString hint = QStringLiteral("Add your user to the dialout group.");
    const int inUse = static_cast<int>(PortOpenStatus::InUse);
    QTest::newRow("NONE") << -1 << QString() << 0 << invalid;
    QTest::newRow("nothing selected") << -1 << QString() << -1 << invalid;
    QTest::newRow("no such port") << -1 << QString() << 7 << invalid;
    QTest::newRow("port in use") << inUse << QStringLiteral("in use") << 7 << invalid;
    QTest::newRow("no permission") << static_cast<int>(PortOpenStatus::NoPermission) << hint << 7
                                   << invalid + QLatin1Char('\n') + hint;
}

void TestFormComSelect::okRefusesPortThatCannotBeUsed() {
    QFETCH(int, status);
    QFETCH(QString, openMessage);
    QFETCH(int, index);
    QFETCH(QString, shown);

    Rig rig;
    if (status >= 0)
        rig.bench.addUnopenable(7, static_cast<PortOpenStatus>(status), openMessage);
    rig.form.load();
    const QMap<QString, QString> storedAfterScan = rig.settings.values;
    QSignalSpy accepted(&rig.form, &QDialog::accepted);
    rig.combo()->setCurrentIndex(index);
    rig.prompter.shown.clear();

    rig.button("Command_ok")->click();

    QCOMPARE(rig.prompter.shown.size(), 1);
    QCOMPARE(rig.prompter.shown[0].text, shown);
    QCOMPARE(rig.prompter.shown[0].title, QStringLiteral("Com Port Error"));
    QCOMPARE(rig.prompter.shown[0].icon, PromptIcon::Critical);
    QCOMPARE(rig.prompter.shown[0].buttons, PromptButtons::Ok);
    QVERIFY(rig.form.isVisible());
    QCOMPARE(accepted.count(), 0);
    QVERIFY(!rig.ctx.flags.CommActive);
    QVERIFY(!rig.link.isPortOpen());
    QCOMPARE(rig.settings.values, storedAfterScan);
}

void TestFormComSelect::okOpensLinkAndStoresChoice_data() {
    QTest::addColumn<QString>("storedChecksum"); // null: absent
    QTest::addColumn<int>("chosen");
    QTest::addColumn<bool>("checksumDisabled");

    QTest::newRow("port found, checksum on") << "0" << 4 << false;
    QTest::newRow("port found, checksum off") << "1" << 4 << true;
    QTest::newRow("another port by hand, nothing stored") << QString() << 6 << false;
}

void TestFormComSelect::okOpensLinkAndStoresChoice() {
    QFETCH(QString, storedChecksum);
    QFETCH(int, chosen);
    QFETCH(bool, checksumDisabled);

    Rig rig;
    rig.bench.addMeter(4);
    rig.bench.addSilentPort(6);
    if (!storedChecksum.isNull())
        rig.settings.setValue(kSection, QStringLiteral("checksum_disabled"), storedChecksum);
    rig.form.load();
    QSignalSpy accepted(&rig.form, &QDialog::accepted);
    QSignalSpy cancelled(&rig.form, &Form_com_select::cancelled);
    rig.combo()->setCurrentIndex(chosen);

    rig.button("Command_ok")->click();

    QVERIFY(rig.prompter.shown.isEmpty());
    QCOMPARE(accepted.count(), 1);
    QCOMPARE(cancelled.count(), 0);
    QVERIFY(!rig.form.isVisible());
    QVERIFY(rig.ctx.flags.CommActive);
    QVERIFY(rig.link.isPortOpen());
    QCOMPARE(rig.link.portNumber(), chosen);
    QCOMPARE(rig.link.ChecksumDisabled(), checksumDisabled);
    QCOMPARE(rig.stored(QStringLiteral("USBPort")), QString::number(chosen));
    QCOMPARE(rig.stored(QStringLiteral("checksum_disabled")),
             checksumDisabled ? QStringLiteral("1") : QStringLiteral("0"));
    // Opened, closed and opened again; the probe no longer holds any port.
    QCOMPARE(rig.bench.opened().mid(rig.bench.opened().size() - 2), (QList<int>{chosen, chosen}));
    QCOMPARE(rig.bench.openNow(), QList<int>{chosen});
}

void TestFormComSelect::cancelStoresNothingAndOpensNoPort() {
    Rig rig;
    rig.bench.addMeter(2);
    rig.form.load();
    const QMap<QString, QString> storedAfterScan = rig.settings.values;
    const QList<int> openedAfterScan = rig.bench.opened();
    QSignalSpy accepted(&rig.form, &QDialog::accepted);
    QSignalSpy cancelled(&rig.form, &Form_com_select::cancelled);

    rig.button("Command_cancel")->click();

    QCOMPARE(cancelled.count(), 1);
    QCOMPARE(accepted.count(), 0);
    QVERIFY(!rig.form.isVisible());
    QCOMPARE(rig.settings.values, storedAfterScan);
    QCOMPARE(rig.bench.opened(), openedAfterScan);
    QVERIFY(!rig.link.isPortOpen());
    QVERIFY(!rig.ctx.flags.CommActive);
}

// Cancel ends the program, so nothing else may: a stray Escape or a close request leaves the window as
// it is, waiting for the user's choice.
void TestFormComSelect::onlyCancelEndsTheSelection_data() {
    QTest::addColumn<bool>("escapeKey");
    QTest::newRow("Escape key") << true;
    QTest::newRow("close request") << false;
}

void TestFormComSelect::onlyCancelEndsTheSelection() {
    QFETCH(bool, escapeKey);

    Rig rig;
    rig.bench.addMeter(2);
    rig.form.load();
    QSignalSpy finished(&rig.form, &QDialog::finished);
    QSignalSpy cancelled(&rig.form, &Form_com_select::cancelled);

    if (escapeKey)
        QTest::keyClick(&rig.form, Qt::Key_Escape);
    else
        QVERIFY(!rig.form.close());

    QVERIFY(rig.form.isVisible());
    QCOMPARE(cancelled.count(), 0);
    QCOMPARE(finished.count(), 0);
    rig.button("Command_ok")->click();
    QCOMPARE(finished.count(), 1);
    QVERIFY(rig.ctx.flags.CommActive);
}

void TestFormComSelect::runSelectionWaitsForTheUser_data() {
    QTest::addColumn<QByteArray>("button");
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("OK") << QByteArray("Command_ok") << true;
    QTest::newRow("Cancel") << QByteArray("Command_cancel") << false;
}

void TestFormComSelect::runSelectionWaitsForTheUser() {
    QFETCH(QByteArray, button);
    QFETCH(bool, confirmed);

    Rig rig;
    rig.bench.addMeter(2);
    // The user answers once the scan is over and the window takes input again.
    QTimer user;
    bool clicked = false;
    connect(&user, &QTimer::timeout, &rig.form, [&] {
        QPushButton* target = rig.button(button.constData());
        if (rig.form.isVisible() && target->isEnabled()) {
            user.stop();
            clicked = true;
            target->click();
        }
    });
    user.start(1);

    QCOMPARE(rig.form.runSelection(), confirmed);
    QVERIFY(clicked);
    QVERIFY(!rig.form.isVisible());
    QCOMPARE(rig.link.isPortOpen(), confirmed);
    QCOMPARE(rig.ctx.flags.CommActive, confirmed);
}

QTEST_MAIN(TestFormComSelect)
#include "test_form_com_select.moc"
