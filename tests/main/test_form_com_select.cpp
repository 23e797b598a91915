/*
 * Drives the port selection window Form_com_select the way a user would, clicking its buttons and
 * reading its widgets, then checks the link, the stored settings and the messages shown. One rig
 * puts the window over in-memory ports, where a test decides which numbers exist and what answers;
 * the other uses real serial ports with a simulated meter on a pseudo-terminal. load() scans for
 * the meter and Refresh scans again, so devices, settings and the answers to expected messages
 * have to be in place before either. OK then opens the chosen port through the shared link and
 * stores the choice, while Cancel leaves both alone.
 */
#include "context/app_context.h"
#include "link/com_port_map.h"
#include "link/meter_link.h"
#include "link/serial_meter_port.h"
#include "main/form_com_select.h"
#include "platform/clock.h"
#include "sim/meter_simulator.h"
#include "support/fake_meter_port.h"
#include "support/memory_settings.h"
#include "support/scripted_prompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <unistd.h>

namespace {

const QString kSection = QStringLiteral("Comm Settings");

// One port window over in-memory ports, with everything it touches at hand for the checks.
struct Rig {
    // The order of the members matters: they are built from top to bottom, and later ones are made
    // from earlier ones (the map from the folder, the context from the link, the form from the
    // context). They are destroyed in reverse, so the form goes before what it works on.
    QTemporaryDir portDir;
    MemorySettings settings;
    ScriptedPrompter prompter;
    ManualClock clock;
    FakeMeterBench bench;
    // The map supplies the devices named in the list, while the bench decides which ports open and
    // answers. The two know nothing of each other, so a port that should both look attached and
    // work needs setting up in each.
    ComPortMap ports{portDir.path()};
    MeterLink link{bench.factory(), clock};
    AppContext ctx{settings, prompter, clock, link, ports, bench.factory(), QString()};
    Form_com_select form{ctx};

    // Widgets are found by their object names. A renamed widget gives null here, and the tests
    // that use the result directly would crash instead of failing.
    QComboBox* combo() const { return form.findChild<QComboBox*>(QStringLiteral("Combo_com_select")); }
    QPushButton* button(const char* name) const { return form.findChild<QPushButton*>(QLatin1String(name)); }
    QCheckBox* checksumBox() const {
        return form.findChild<QCheckBox*>(QStringLiteral("Check_USB_checksum_disabled"));
    }
    QString stored(const QString& key) const {
        // The marker keeps a key that is absent apart from one that holds an empty text.
        return settings.value(kSection, key, QStringLiteral("<absent>"));
    }
};

// One port window over real serial ports: a port map and an adapter id folder of its own, and a simulated
// meter on a pseudo-terminal that a test links into either.
struct PtyRig {
    // Both folders are temporary, so adapters and links on the machine that runs the tests do not
    // get into the map.
    QTemporaryDir mapDir;
    QTemporaryDir adapterDir;
    sim::MeterSimulator meter;
    MemorySettings settings;
    ScriptedPrompter prompter;
    ManualClock clock;
    ComPortMap ports{mapDir.path(), adapterDir.path()};
    // The link and the context get factories over the same folder as the map, so a device assigned
    // through ports is what an open of that number reaches.
    MeterLink link{SerialMeterPort::factory(mapDir.path()), clock};
    AppContext ctx{settings, prompter, clock, link, ports, SerialMeterPort::factory(mapDir.path()),
                   QString()};
    Form_com_select form{ctx};

    // Has to succeed before a test uses meterDevice(), since the meter is started here.
    bool startMeter() { return mapDir.isValid() && adapterDir.isValid() && meter.start(); }
    QString meterDevice() const { return QString::fromStdString(meter.devicePath()); }
    QComboBox* combo() const { return form.findChild<QComboBox*>(QStringLiteral("Combo_com_select")); }
    QPushButton* button(const char* name) const { return form.findChild<QPushButton*>(QLatin1String(name)); }
};

// An item that was given no colour of its own returns an invalid value for this role, so a valid
// one marks the item as greyed.
bool greyed(const QComboBox* combo, int index) {
    return combo->itemData(index, Qt::ForegroundRole).isValid();
}

} // namespace

// The tests build a rig of their own, one for each data row, so ports, settings and queued answers
// do not carry over.
class TestFormComSelect : public QObject {
    Q_OBJECT
private slots:
    void windowAndListAfterLoad();
    void refreshTakesInANewAdapter();
    void failedScanKeepsTheStoredPort();
    void preselectsWhatTheScanFound_data();
    void preselectsWhatTheScanFound();
    void okRefusesPortThatCannotBeUsed_data();
    void okRefusesPortThatCannotBeUsed();
    void okSaysWhyARealPortFails_data();
    void okSaysWhyARealPortFails();
    void okOpensLinkAndStoresChoice_data();
    void okOpensLinkAndStoresChoice();
    void cancelStoresNothingAndOpensNoPort();
    void onlyCancelEndsTheSelection_data();
    void onlyCancelEndsTheSelection();
    void runSelectionWaitsForTheUser_data();
    void runSelectionWaitsForTheUser();
};

// Ports with a device stand out: the others are greyed, each with its reason, a link whose device has
// gone saying so in the list itself.
void TestFormComSelect::windowAndListAfterLoad() {
    Rig rig;
    // With a meter on 3 the scan succeeds. No answer is queued in this test, as no message is
    // expected.
    rig.bench.addMeter(3);
    const QString attached = rig.portDir.filePath(QStringLiteral("usb-meter-if00"));
    QFile device(attached);
    // Opening for writing creates the file. An ordinary file is enough for the list to treat the
    // device as present.
    QVERIFY(device.open(QIODevice::WriteOnly));
    const QString unplugged = QStringLiteral("/dev/serial/by-id/usb-gone-if00");
    QVERIFY(rig.ports.assign(3, attached));
    QVERIFY(rig.ports.assign(4, unplugged));
    rig.form.load();

    QVERIFY(rig.form.isVisible());
    QCOMPARE(rig.form.windowTitle(), QStringLiteral("Com Select"));
    QVERIFY(!(rig.form.windowFlags() & Qt::WindowCloseButtonHint));
    // Equal minimum and maximum sizes mean that the user cannot resize the window.
    QCOMPARE(rig.form.minimumSize(), rig.form.maximumSize());
    QCOMPARE(rig.form.findChild<QLabel*>(QStringLiteral("Label1"))->text(),
             QStringLiteral("Select COM Port:"));
    QCOMPARE(rig.button("Command_ok")->text(), QStringLiteral("OK"));
    QVERIFY(rig.button("Command_ok")->isDefault());
    QCOMPARE(rig.button("Command_cancel")->text(), QStringLiteral("Cancel"));
    QCOMPARE(rig.button("Command_refresh")->text(), QStringLiteral("Refresh"));
    QVERIFY(rig.button("Command_ok")->isEnabled());
    const QList<std::pair<const char*, QString>> hidden{
        {"Check_USB_checksum_disabled", QStringLiteral("USB checksum disabled")},
        {"Check_use_modem", QStringLiteral("Use Modem")},
        {"Check_use_Ethernet", QStringLiteral("Use Ethernet")}};
    for (const auto& [name, text] : hidden) {
        // isHidden() tells whether the box itself was hidden, whatever the state of its window.
        // The null check comes first so that a missing box fails with its name instead of
        // crashing.
        const QCheckBox* box = rig.form.findChild<QCheckBox*>(QLatin1String(name));
        QVERIFY2(box && box->isHidden() && box->text() == text, name);
    }
    const QLineEdit* info = rig.form.findChild<QLineEdit*>(QStringLiteral("Text_info"));
    QVERIFY(info && info->isHidden() && info->text().isEmpty());

    const QComboBox* combo = rig.combo();
    // NONE at index 0 and COM1 to COM80 after it make index and port number the same, which the
    // other tests rely on when they select by number.
    QCOMPARE(combo->count(), 81);
    QCOMPARE(combo->itemText(0), QStringLiteral("NONE"));
    QCOMPARE(combo->itemData(0).toInt(), 0);
    const QString noLink = QStringLiteral("no link in ") + QDir::toNativeSeparators(rig.portDir.path());
    for (int n = 1; n <= 80; ++n) {
        QCOMPARE(combo->itemData(n).toInt(), n);
        QString text = QStringLiteral("COM%1").arg(n);
        // The expected text is built for three cases. COM3 names its device and has no reason;
        // COM4 adds "device missing" to the text and the tooltip; the others show just the number,
        // with the reason in the tooltip.
        QString reason = noLink;
        if (n == 3) {
            text += QStringLiteral("  (%1)").arg(attached);
            reason.clear();
        } else if (n == 4) {
            reason = QStringLiteral("device missing");
            text += QStringLiteral("  (%1)  ").arg(unplugged) + reason;
        }
        QCOMPARE(combo->itemText(n), text);
        QCOMPARE(greyed(combo, n), !reason.isEmpty());
        QCOMPARE(combo->itemData(n, Qt::ToolTipRole).toString(), reason);
    }
}

// An adapter plugged in while the window waits gets the next number from the map and is found by a
// second scan, without restarting the program.
void TestFormComSelect::refreshTakesInANewAdapter() {
    PtyRig rig;
    QVERIFY(rig.startMeter());
    // The adapter folder is still empty, so the first scan finds nothing and its message needs an
    // answer.
    rig.prompter.messageAnswers << PromptAnswer::Ok; // no meter on the ports the window knows yet
    rig.form.load();
    QCOMPARE(rig.combo()->currentIndex(), 0);
    QCOMPARE(rig.prompter.messageTexts().size(), 1);

    const QString adapter = rig.adapterDir.filePath(QStringLiteral("usb-Q7300-meter-if00"));
    // The link plays the part of an adapter's entry in the id folder, leading to the simulated
    // meter's terminal.
    QVERIFY(QFile::link(rig.meterDevice(), adapter));
    rig.button("Command_refresh")->click();

    // In an otherwise empty map the new adapter is expected under number 3, and the checks below
    // follow from that.
    QCOMPARE(rig.ports.devicePath(3), adapter);
    QCOMPARE(rig.combo()->currentIndex(), 3);
    QCOMPARE(rig.combo()->itemText(3), QStringLiteral("COM3  (%1)").arg(adapter));
    QVERIFY(!greyed(rig.combo(), 3));
    // The count is still 1, so the second scan added no message.
    QCOMPARE(rig.prompter.messageTexts().size(), 1);
    QCOMPARE(rig.settings.value(kSection, QStringLiteral("USBPort"), QString()), QStringLiteral("3"));
    rig.button("Command_ok")->click();
    QVERIFY(rig.link.isPortOpen());
    QCOMPARE(rig.link.portNumber(), 3);
}

// No meter answering (switched off, cable out) must not cost the user's port: the next start still tries
// it first.
void TestFormComSelect::failedScanKeepsTheStoredPort() {
    Rig rig;
    rig.bench.addSilentPort(6);
    rig.settings.setValue(kSection, QStringLiteral("USBPort"), QStringLiteral("6"));
    rig.prompter.messageAnswers << PromptAnswer::Ok;
    rig.form.load();

    QCOMPARE(rig.combo()->currentIndex(), 0);
    const QStringList messages = rig.prompter.messageTexts();
    QCOMPARE(messages.size(), 1);
    const QStringList lines = messages[0].split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], QStringLiteral("Q-7300 USB Port was not found"));
    QVERIFY2(lines[1].contains(QDir::toNativeSeparators(rig.portDir.path())) &&
                 lines[1].contains(QStringLiteral("--demo")),
             qPrintable(lines[1]));
    // The selection shows NONE, but that must not reach the settings.
    QCOMPARE(rig.stored(QStringLiteral("USBPort")), QStringLiteral("6"));

    // The meter now answers on the number that was silent before, as if it had been switched on.
    rig.bench.addMeter(6);
    rig.button("Command_refresh")->click();
    QCOMPARE(rig.combo()->currentIndex(), 6);
    // The failed scan tried it first and again after the wrap; the next one starts there.
    QCOMPARE(rig.bench.openAttempts().count(6), 3);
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
    // 100 lies beyond the 80 ports listed at first, yet index and data must both be 100. The list
    // therefore has to grow up to the found port and keep index and number equal.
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
    // Silent ports surround the meter, so the right number can come from an answer alone and not
    // from being the first port that opens.
    for (int n : {1, 2, 3, 5, 7})
        if (n != meterPort)
            rig.bench.addSilentPort(n);
    if (meterPort != 0)
        rig.bench.addMeter(meterPort);
    if (!storedPort.isNull())
        rig.settings.setValue(kSection, QStringLiteral("USBPort"), storedPort);
    if (!storedChecksum.isNull())
        rig.settings.setValue(kSection, QStringLiteral("checksum_disabled"), storedChecksum);
    // An answer is queued for the failing scan alone; the message count below catches a message in
    // the other rows.
    if (meterPort == 0)
        rig.prompter.messageAnswers << PromptAnswer::Ok; // "not found"
    rig.form.load();

    QCOMPARE(rig.combo()->currentIndex(), selected);
    QCOMPARE(rig.combo()->currentData().toInt(), selected);
    QVERIFY(rig.combo()->currentText().startsWith(selected == 0 ? QStringLiteral("NONE")
                                                                : QStringLiteral("COM%1").arg(selected)));
    QCOMPARE(rig.checksumBox()->isChecked(), checksumBoxChecked);
    QCOMPARE(rig.prompter.messageTexts().size(), meterPort == 0 ? 1 : 0);
    QCOMPARE(rig.stored(QStringLiteral("USBPort")), meterPort == 0 ? storedPort : QString::number(meterPort));
    // The scan must leave its ports closed, or OK could not open the chosen one.
    QVERIFY(rig.bench.openNow().isEmpty());
}

void TestFormComSelect::okRefusesPortThatCannotBeUsed_data() {
    // The status is kept as an int because -1, for a port that does not exist, has no
    // PortOpenStatus value.
    QTest::addColumn<int>("status"); // a PortOpenStatus for COM7; -1: COM7 does not exist
    QTest::addColumn<QString>("openMessage");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("shown");

    const QString invalid = QStringLiteral("Invalid Port !");
    const QString busy = QStringLiteral("COM7: in use by another program");
    const QString refused = QStringLiteral("COM7: permission: join the dialout group");
    QTest::newRow("NONE") << -1 << QString() << 0 << invalid;
    // Index -1 clears the selection, so the window gets no port number at all and must refuse that
    // like NONE.
    QTest::newRow("nothing selected") << -1 << QString() << -1 << invalid;
    // When the open gives no message of its own, the refusal stays a single line; the rows below
    // add the reason as a second line.
    QTest::newRow("port without a reason") << -1 << QString() << 7 << invalid;
    QTest::newRow("port in use") << static_cast<int>(PortOpenStatus::InUse) << busy << 7
                                 << invalid + QLatin1Char('\n') + busy;
    QTest::newRow("no permission") << static_cast<int>(PortOpenStatus::NoPermission) << refused << 7
                                   << invalid + QLatin1Char('\n') + refused;
}

void TestFormComSelect::okRefusesPortThatCannotBeUsed() {
    QFETCH(int, status);
    QFETCH(QString, openMessage);
    QFETCH(int, index);
    QFETCH(QString, shown);

    Rig rig;
    if (status >= 0)
        rig.bench.addUnopenable(7, static_cast<PortOpenStatus>(status), openMessage);
    rig.prompter.messageAnswers = {PromptAnswer::Ok, PromptAnswer::Ok}; // "not found", then the refusal
    rig.form.load();
    // Taken after the scan, so that the comparison at the end shows what OK changed and not what
    // load() did.
    const QMap<QString, QString> storedAfterScan = rig.settings.values;
    QSignalSpy accepted(&rig.form, &QDialog::accepted);
    rig.combo()->setCurrentIndex(index);
    // Drops the "not found" message of the scan, which leaves the refusal as the first entry.
    rig.prompter.shown.clear();

    rig.button("Command_ok")->click();

    QCOMPARE(rig.prompter.shown.size(), 1);
    QCOMPARE(rig.prompter.shown[0].text, shown);
    QCOMPARE(rig.prompter.shown[0].title, QStringLiteral("Com Port Error"));
    QCOMPARE(rig.prompter.shown[0].icon, PromptIcon::Critical);
    QCOMPARE(rig.prompter.shown[0].buttons, PromptButtons::Ok);
    // After a refusal the window stays open for another choice, with the link closed and nothing
    // marked active.
    QVERIFY(rig.form.isVisible());
    QCOMPARE(accepted.count(), 0);
    QVERIFY(!rig.ctx.flags.CommActive);
    QVERIFY(!rig.link.isPortOpen());
    QCOMPARE(rig.settings.values, storedAfterScan);
}

// What the real serial stack reports for a port that cannot be used becomes the message's second line.
void TestFormComSelect::okSaysWhyARealPortFails_data() {
    // This text also picks the setup: the test looks for "a link", "without rights" and "held" in
    // it, and a text with none of them leaves COM9 unassigned. Rewording a row can change what it
    // tests.
    QTest::addColumn<QString>("underCom9");
    QTest::addColumn<QString>("reason");

    QTest::newRow("missing") << "nothing"
                             << "does not exist";
    QTest::newRow("device gone") << "a link to a device that has gone"
                                 << "does not exist";
    QTest::newRow("refused") << "a device without rights"
                             << "permission: join the dialout group";
    QTest::newRow("busy") << "the meter, held by another port"
                          << "in use by another program";
}

void TestFormComSelect::okSaysWhyARealPortFails() {
    QFETCH(QString, underCom9);
    QFETCH(QString, reason);
    constexpr int com = 9;

    PtyRig rig;
    QVERIFY(rig.startMeter());
    // Declared at this level so that it keeps the port open until the click. It comes after the
    // rig and is therefore destroyed first.
    SerialMeterPort otherProgram(rig.mapDir.path());
    if (underCom9.startsWith(QStringLiteral("a link"))) {
        // The target is never created, so the map holds a link that leads nowhere.
        QVERIFY(rig.ports.assign(com, rig.adapterDir.filePath(QStringLiteral("usb-gone-if00"))));
    } else if (underCom9.contains(QStringLiteral("without rights"))) {
        // Root is not held back by file permissions, so the open would not be refused as this row
        // expects.
        if (::geteuid() == 0)
            QSKIP("root opens a device whatever its rights");
        const QString device = rig.adapterDir.filePath(QStringLiteral("ttyLocked"));
        QFile file(device);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // An empty set takes away all rights, the owner's included.
        QVERIFY(file.setPermissions({}));
        QVERIFY(rig.ports.assign(com, device));
    } else if (underCom9.contains(QStringLiteral("held"))) {
        QVERIFY(rig.ports.assign(com, rig.meterDevice()));
        // The other port must hold the device before OK is clicked, otherwise the window would
        // open it without trouble.
        QVERIFY(otherProgram.open(com).ok());
    }
    // load() is not called here, so no scan runs and the one queued answer is for the refusal. The
    // list must already have its COM9 entry for this selection to work.
    rig.combo()->setCurrentIndex(com);
    rig.prompter.messageAnswers << PromptAnswer::Ok;

    rig.button("Command_ok")->click();

    QCOMPARE(rig.prompter.shown.size(), 1);
    QCOMPARE(rig.prompter.shown[0].title, QStringLiteral("Com Port Error"));
    const QStringList lines = rig.prompter.shown[0].text.split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], QStringLiteral("Invalid Port !"));
    // Just the beginning is compared, which leaves room for further detail after the reason.
    QVERIFY2(lines[1].startsWith(QStringLiteral("COM9: ") + reason), qPrintable(lines[1]));
    QVERIFY(!rig.link.isPortOpen());
    QVERIFY(!rig.ctx.flags.CommActive);
}

void TestFormComSelect::okOpensLinkAndStoresChoice_data() {
    QTest::addColumn<QString>("storedChecksum"); // null: absent
    QTest::addColumn<int>("chosen");
    QTest::addColumn<bool>("checksumDisabled");

    QTest::newRow("port found, checksum on") << "0" << 4 << false;
    QTest::newRow("port found, checksum off") << "1" << 4 << true;
    // Port 6 opens but does not answer. OK accepts it all the same, since a port chosen by hand
    // has to open, not to reply; it also replaces the 4 that the scan stored.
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
    // The spies start after load(), so they count the signals of the click alone.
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
    // A setting that was absent before is written too, as "0".
    QCOMPARE(rig.stored(QStringLiteral("checksum_disabled")),
             checksumDisabled ? QStringLiteral("1") : QStringLiteral("0"));
    // Opened, closed and opened again; the probe no longer holds any port.
    QCOMPARE(rig.bench.opened().mid(rig.bench.opened().size() - 2), (QList<int>{chosen, chosen}));
    // In the last row the scan had found port 4, so this also shows that 4 is not left open beside
    // the chosen 6.
    QCOMPARE(rig.bench.openNow(), QList<int>{chosen});
}

void TestFormComSelect::cancelStoresNothingAndOpensNoPort() {
    Rig rig;
    rig.bench.addMeter(2);
    rig.form.load();
    // By now the scan has stored port 2. Cancel is expected to keep that and add nothing, not to
    // take it back.
    const QMap<QString, QString> storedAfterScan = rig.settings.values;
    const QList<int> openedAfterScan = rig.bench.opened();
    QSignalSpy accepted(&rig.form, &QDialog::accepted);
    QSignalSpy cancelled(&rig.form, &Form_com_select::cancelled);

    rig.button("Command_cancel")->click();

    QCOMPARE(cancelled.count(), 1);
    QCOMPARE(accepted.count(), 0);
    QVERIFY(!rig.form.isVisible());
    QCOMPARE(rig.settings.values, storedAfterScan);
    // The bench also records ports that were opened and closed again, so even a brief open during
    // Cancel would show.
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

    // A QDialog normally treats Escape as a rejection and closes on a close request. The window
    // has to stop both, and close() returns false when the request was ignored.
    if (escapeKey)
        QTest::keyClick(&rig.form, Qt::Key_Escape);
    else
        QVERIFY(!rig.form.close());

    QVERIFY(rig.form.isVisible());
    QCOMPARE(cancelled.count(), 0);
    QCOMPARE(finished.count(), 0);
    // The window must still work after the ignored request: OK ends it, and finished comes exactly
    // once.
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
        // The timer can fire while the window is not ready yet. Such a tick does nothing, and the
        // next one tries again.
        if (rig.form.isVisible() && target->isEnabled()) {
            // Stopped before the click, so that events handled during the click cannot bring a
            // second one.
            user.stop();
            clicked = true;
            target->click();
        }
    });
    user.start(1);

    QCOMPARE(rig.form.runSelection(), confirmed);
    // Without this check, a runSelection() that returned at once could pass the Cancel row.
    QVERIFY(clicked);
    QVERIFY(!rig.form.isVisible());
    QCOMPARE(rig.link.isPortOpen(), confirmed);
    QCOMPARE(rig.ctx.flags.CommActive, confirmed);
}

// Widgets need a full QApplication, so the run without a GUI is not possible here.
QTEST_MAIN(TestFormComSelect)
#include "test_form_com_select.moc"
