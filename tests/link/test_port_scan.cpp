/*
 * Runs FindMeterPort against a bench of in-memory ports and checks which numbers it tries, in what
 * order, and what it returns, stores and shows. A test first fills the bench, the settings and the
 * queue of answers for the prompter, then calls the scan and compares the bench's record of open
 * attempts with an expected list. The successful scans must store the port they found and stay
 * silent; the failed ones must return 0 and show one message.
 */
#include "link/port_scan.h"
#include "support/fake_meter_port.h"
#include "support/memory_settings.h"
#include "support/scripted_prompter.h"

#include <QtTest>

namespace {

const QString kSection = QStringLiteral("Comm Settings");
const QString kPortKey = QStringLiteral("USBPort");
const QString kPortFolder = QStringLiteral("/home/tech/.config/Q7300View/ports");

// Both ends are included, so numbers(1, 256) gives 256 entries; with from above to, the list stays
// empty.
QList<int> numbers(int from, int to) {
    QList<int> list;
    for (int n = from; n <= to; ++n)
        list << n;
    return list;
}

// A null string leaves the key out altogether, which is a different case from storing an empty or
// unreadable text.
void storePort(MemorySettings& settings, const QString& stored) {
    if (!stored.isNull())
        settings.setValue(kSection, kPortKey, stored);
}

// Every port that was opened got exactly one probe line per open, and no other port got anything.
void verifyProbes(const FakeMeterBench& bench, const QList<int>& probed) {
    // A port that is not in probed has a count of 0 and must have received nothing. With probed
    // {1, 1, 2, 3}, port 1 needs two probe lines and port 4 none. A failing QCOMPARE leaves this
    // helper but not the test that called it.
    for (int n = 1; n <= 255; ++n)
        QCOMPARE(bench.written(n), QList<QByteArray>(probed.count(n), kMeterProbeLine));
}

} // namespace

class TestPortScan : public QObject {
    Q_OBJECT
private slots:
    void findsMeterInScanOrder_data();
    void findsMeterInScanOrder();
    void noMeterEndsAfterPort255_data();
    void noMeterEndsAfterPort255();
    void refusedPortsTellHowToGetTheRights();
};

void TestPortScan::findsMeterInScanOrder_data() {
    QTest::addColumn<QString>("stored"); // null: no "USBPort" stored
    QTest::addColumn<int>("defaultPort");
    QTest::addColumn<QList<int>>("silentPorts");
    QTest::addColumn<int>("meterPort");
    QTest::addColumn<QList<int>>("busyPorts"); // exist, but fail to open
    QTest::addColumn<int>("pieceSize");
    QTest::addColumn<QList<int>>("attempts");

    // Port 3 is left out, so a row can put the meter there and have silent ports before and after
    // it.
    const QList<int> some{1, 2, 4, 5, 6, 254};
    const QList<int> none;
    QTest::newRow("stored 5, meter on 5") << "5" << 1 << some << 5 << none << 0 << QList<int>{5};
    // The first port is tried on its own, then the scan counts up from 1 until the meter answers:
    // 5, then 1, 2, 3.
    QTest::newRow("stored 5, meter on 3") << "5" << 1 << some << 3 << none << 0 << QList<int>{5, 1, 2, 3};
    QTest::newRow("absent: default port")
        << QString() << 4 << some << 3 << none << 0 << QList<int>{4, 1, 2, 3};
    // The pass from 1 upwards does not leave out the port tried first, so a first port of 1 is
    // opened twice.
    QTest::newRow("absent, default 1: COM1 twice")
        << QString() << 1 << some << 3 << none << 0 << QList<int>{1, 1, 2, 3};
    // With 0 both stored and as the default, the first attempt falls back to port 1.
    QTest::newRow("stored 0, no default") << "0" << 0 << some << 3 << none << 0 << QList<int>{1, 1, 2, 3};
    QTest::newRow("stored not a number") << "abc" << 2 << some << 3 << none << 0 << QList<int>{2, 1, 2, 3};
    // Neither the stored 256 nor the default 255 is tried first here; the scan begins with 1. The
    // next row shows 254 still accepted as a first port.
    QTest::newRow("stored 256, default 255")
        << "256" << 255 << some << 3 << none << 0 << QList<int>{1, 1, 2, 3};
    QTest::newRow("stored 254") << "254" << 1 << some << 254 << none << 0 << QList<int>{254};
    // The leading number counts and the rest is dropped: "6 x" starts the scan on port 6, while
    // "abc" above falls back to the default.
    QTest::newRow("stored with trailing text")
        << "6 x" << 1 << some << 3 << none << 0 << QList<int>{6, 1, 2, 3};
    // Attempts on ports 9 and 4, which do not exist, and on the busy 1 and 3 are recorded but do
    // not stop the scan. Just 2 and 5 open and get a probe.
    QTest::newRow("missing and busy ports skipped")
        << "9" << 1 << QList<int>{2} << 5 << QList<int>{1, 3} << 0 << QList<int>{9, 1, 2, 3, 4, 5};
    QTest::newRow("reply in one-byte pieces") << "3" << 1 << some << 3 << none << 1 << QList<int>{3};
}

void TestPortScan::findsMeterInScanOrder() {
    QFETCH(QString, stored);
    QFETCH(int, defaultPort);
    QFETCH(QList<int>, silentPorts);
    QFETCH(int, meterPort);
    QFETCH(QList<int>, busyPorts);
    QFETCH(int, pieceSize);
    QFETCH(QList<int>, attempts);

    FakeMeterBench bench;
    // Some rows put the meter on a port that is also in the silent list, such as 5 or 254. It is
    // skipped here so that the number is set up once, as the meter.
    for (int n : silentPorts)
        if (n != meterPort)
            bench.addSilentPort(n);
    bench.addMeter(meterPort, true, pieceSize);
    for (int n : busyPorts)
        bench.addUnopenable(n, PortOpenStatus::InUse);
    MemorySettings settings;
    storePort(settings, stored);
    ScriptedPrompter prompter;

    QCOMPARE(FindMeterPort(bench.factory(), settings, prompter, defaultPort, kPortFolder), meterPort);

    QCOMPARE(bench.openAttempts(), attempts);
    // Attempts include ports that never open; this keeps those that do, in the same order and with
    // repeats. Attempts {9, 1, 2, 3, 4, 5} with 2 silent and the meter on 5 give {2, 5}.
    QList<int> probed;
    for (int n : attempts)
        if (n == meterPort || silentPorts.contains(n))
            probed << n;
    QCOMPARE(bench.opened(), probed);
    verifyProbes(bench, probed);
    // The scan must close the meter's port too, since whoever opens the link afterwards needs it
    // free.
    QVERIFY(bench.openNow().isEmpty());
    QCOMPARE(settings.value(kSection, kPortKey, QString()), QString::number(meterPort));
    QVERIFY(prompter.shown.isEmpty());
}

void TestPortScan::noMeterEndsAfterPort255_data() {
    QTest::addColumn<QString>("stored"); // null: no "USBPort" stored
    QTest::addColumn<int>("firstPort");
    QTest::addColumn<QList<int>>("ports");
    QTest::addColumn<QByteArray>("answer"); // what every one of those ports answers the probe with

    QTest::newRow("no ports at all") << "5" << 5 << QList<int>{} << QByteArray();
    QTest::newRow("silent ports") << "2" << 2 << QList<int>{1, 2, 200} << QByteArray();
    QTest::newRow("nothing stored") << QString() << 1 << QList<int>{4} << QByteArray();
    // An answer that ends at the CR, or has one character after it as in the next row, is no
    // complete reply, so the port does not count as the meter's.
    QTest::newRow("meter without checksum") << "3" << 3 << QList<int>{3} << QByteArray("R 59 1\r");
    QTest::newRow("one checksum character short") << "3" << 3 << QList<int>{3} << QByteArray("R 59 1\r4");
    QTest::newRow("answer without R and blank") << "1" << 1 << QList<int>{1, 7} << QByteArray("X 59 1\r00");
}

// A scan that finds nothing (the meter switched off, its cable out) tells the user where the ports were
// looked for and keeps the stored port, so the next scan still starts on the user's port.
void TestPortScan::noMeterEndsAfterPort255() {
    QFETCH(QString, stored);
    QFETCH(int, firstPort);
    QFETCH(QList<int>, ports);
    QFETCH(QByteArray, answer);

    FakeMeterBench bench;
    for (int n : ports) {
        FakeMeterBench::Device device;
        // With an empty answer no responder is set: the port opens, takes the probe and says
        // nothing.
        if (!answer.isEmpty())
            device.respond = [answer](const QByteArray&) { return answer; };
        bench.addDevice(n, device);
    }
    MemorySettings settings;
    storePort(settings, stored);
    const QMap<QString, QString> storedBefore = settings.values;
    ScriptedPrompter prompter;
    prompter.messageAnswers = {PromptAnswer::Ok, PromptAnswer::Ok}; // one "not found" after each scan

    QCOMPARE(FindMeterPort(bench.factory(), settings, prompter, 1, kPortFolder), 0);

    // The first port comes once more in the full pass. With 5 stored that makes 257 attempts: 5,
    // then 1 to 256.
    const QList<int> oneScan = QList<int>{firstPort} + numbers(1, 256);
    QCOMPARE(bench.openAttempts(), oneScan);
    QVERIFY(bench.openNow().isEmpty());
    QCOMPARE(prompter.shown.size(), 1);
    QCOMPARE(prompter.shown[0].kind, QStringLiteral("message"));
    const QStringList lines = prompter.shown[0].text.split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], QStringLiteral("Q-7300 USB Port was not found"));
    QVERIFY2(lines[1].contains(kPortFolder) && lines[1].contains(QStringLiteral("--demo")),
             qPrintable(lines[1]));
    QCOMPARE(prompter.shown[0].title, QStringLiteral("Q-7300View"));
    QCOMPARE(prompter.shown[0].buttons, PromptButtons::Ok);
    // Comparing the whole map also catches a key that was newly written, which matters in the row
    // where nothing was stored.
    QCOMPARE(settings.values, storedBefore);

    QCOMPARE(FindMeterPort(bench.factory(), settings, prompter, 1, kPortFolder), 0);
    // The bench goes on adding to the same record, so the second scan has to repeat the first one
    // exactly, starting port included.
    QCOMPARE(bench.openAttempts(), oneScan + oneScan);
}

// The usual first run on a desktop: the adapter is there but the user may not open it. The message names
// the ports and the group, with the command that joins it.
void TestPortScan::refusedPortsTellHowToGetTheRights() {
    FakeMeterBench bench;
    bench.addUnopenable(4, PortOpenStatus::NoPermission);
    // A port in use sits between the two refused ones. It must not appear in the list of refused
    // ports, because joining the group would not free it.
    bench.addUnopenable(6, PortOpenStatus::InUse);
    bench.addUnopenable(9, PortOpenStatus::NoPermission);
    MemorySettings settings;
    ScriptedPrompter prompter;
    prompter.messageAnswers << PromptAnswer::Ok;
    QCOMPARE(FindMeterPort(bench.factory(), settings, prompter, 1, kPortFolder), 0);
    QCOMPARE(prompter.shown.size(), 1);
    const QString text = prompter.shown[0].text;
    QVERIFY2(text.startsWith(QStringLiteral("Q-7300 USB Port was not found\n")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("You may not open COM4, COM9.")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("sudo adduser $USER dialout")), qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("COM6")));
}

// No widget is made here, so a run without a GUI application is enough. The moc include below is
// needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestPortScan)
#include "test_port_scan.moc"
