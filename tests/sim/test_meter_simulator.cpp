// The simulated meter, driven over its real pseudo-terminal with plain POSIX calls.

#include "sim/meter_simulator.h"
#include "sim/pty_client.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace QTest {
template <> char* toString(const std::string& text) {
    return toString(QByteArray::fromStdString(text));
}
} // namespace QTest

namespace {

using simtest::Clock;
using simtest::line;
using simtest::PtyClient;

std::string fromBytes(const QByteArray& bytes) {
    return bytes.toStdString();
}

double numberIn(const std::string& reply) {
    // "R 20 12.345\r.." -> 12.345
    const std::size_t first = reply.find(' ');
    const std::size_t second = reply.find(' ', first + 1);
    const std::string value = reply.substr(second + 1, reply.find('\r') - second - 1);
    bool ok = false;
    const double v = QByteArray::fromStdString(value).toDouble(&ok);
    return ok ? v : -1e9;
}

// A running meter with one client on its device.
struct Rig {
    explicit Rig(sim::SimOptions options = {}) : meter(std::move(options)) {}
    bool open() { return meter.start(&error) && client.open(meter.devicePath()); }

    sim::MeterSimulator meter;
    PtyClient client;
    std::string error;
};

std::string linkTarget(const std::string& link) {
    char buffer[256];
    const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

} // namespace

class TestMeterSimulator : public QObject {
    Q_OBJECT

private slots:
    void checksumCoversTheLineUpToItsCr_data();
    void checksumCoversTheLineUpToItsCr();
    void readEchoesTheNumberWithoutLeadingZeros_data();
    void readEchoesTheNumberWithoutLeadingZeros();
    void writeIsEchoedAndStored_data();
    void writeIsEchoedAndStored();
    void linesTheMeterDoesNotAnswer_data();
    void linesTheMeterDoesNotAnswer();
    void checksumsCanBeSwitchedOff();
    void logInSetsTheAccessLevel_data();
    void logInSetsTheAccessLevel();
    void passwordsAreConfigurable();
    void resetActionClearsTotalAndElapsedTime();
    void simulationStartAndHaltShowInBit128();
    void zeroVerificationCountsDownAndCanBeAborted();
    void unitChangeConvertsDependentSettings_data();
    void unitChangeConvertsDependentSettings();
    void faultsAffectOnlyTheNextReplies();
    void recurringDropFollowsTheReplyCount();
    void splitReplyArrivesInPieces();
    void lateReplyArrivesAfterItsDelay();
    void pacedReplyTakesItsWireTime();
    void portDisappearsAndReturnsUnderItsComLink();
    void transcriptRecordsRawLinesBothWays();
};

void TestMeterSimulator::checksumCoversTheLineUpToItsCr_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("checksum");
    QTest::newRow("read with leading zero") << QByteArray("R 059\r") << QByteArray("43");
    QTest::newRow("read of 12") << QByteArray("R 012\r") << QByteArray("4C");
    QTest::newRow("action") << QByteArray("S 57 2\r") << QByteArray("6E");
    QTest::newRow("reply") << QByteArray("R 12 71.5\r") << QByteArray("41");
    QTest::newRow("text after the CR is ignored") << QByteArray("R 12 71.5\r41") << QByteArray("41");
    QTest::newRow("small value keeps two digits") << QByteArray("R 0 NaN\r") << QByteArray("0E");
}

void TestMeterSimulator::checksumCoversTheLineUpToItsCr() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, checksum);
    QCOMPARE(QByteArray::fromStdString(sim::checksumOf(fromBytes(text))), checksum);
}

void TestMeterSimulator::readEchoesTheNumberWithoutLeadingZeros_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("two leading zeros")
        << 7 << QByteArray("3.5") << QByteArray("R 007") << QByteArray("R 7 3.5");
    QTest::newRow("one leading zero")
        << 29 << QByteArray("12.5") << QByteArray("R 029") << QByteArray("R 29 12.5");
    QTest::newRow("three digits") << 124 << QByteArray("1") << QByteArray("R 124") << QByteArray("R 124 1");
    QTest::newRow("trailing blank") << 105 << QByteArray("-40") << QByteArray("R 105 ")
                                    << QByteArray("R 105 -40");
    QTest::newRow("live value as NaN")
        << 12 << QByteArray("NaN") << QByteArray("R 012") << QByteArray("R 12 NaN");
    QTest::newRow("live value as Nan")
        << 0 << QByteArray("Nan") << QByteArray("R 000") << QByteArray("R 0 Nan");
    QTest::newRow("status text") << 106 << QByteArray("None") << QByteArray("R 106")
                                 << QByteArray("R 106 None");
}

void TestMeterSimulator::readEchoesTheNumberWithoutLeadingZeros() {
    QFETCH(int, number);
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, expected);
    Rig rig;
    QVERIFY2(rig.open(), rig.error.c_str());
    rig.meter.setParam(number, fromBytes(value));
    QCOMPARE(rig.client.exchange(fromBytes(command)), line(fromBytes(expected)));
}

void TestMeterSimulator::writeIsEchoedAndStored_data() {
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QByteArray>("echo");
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("number") << QByteArray("S 029 12.5") << false << QByteArray("S 29 12.5")
                            << QByteArray("12.5");
    QTest::newRow("sign blank") << QByteArray("S 029  .5") << false << QByteArray("S 29 .5")
                                << QByteArray(".5");
    QTest::newRow("text") << QByteArray("S 282 LINE_7") << false << QByteArray("S 282 LINE_7")
                          << QByteArray("LINE_7");
    QTest::newRow("refused") << QByteArray("S 029 7") << true << QByteArray("S 29 7") << QByteArray("0.5");
}

void TestMeterSimulator::writeIsEchoedAndStored() {
    QFETCH(QByteArray, command);
    QFETCH(bool, readOnly);
    QFETCH(QByteArray, echo);
    QFETCH(QByteArray, stored);
    Rig rig;
    QVERIFY2(rig.open(), rig.error.c_str());
    rig.meter.setParam(29, "0.5");
    rig.meter.setReadOnly(29, readOnly);
    QCOMPARE(rig.client.exchange(fromBytes(command)), line(fromBytes(echo)));
    const int number = command.mid(2, 3).toInt();
    QCOMPARE(QByteArray::fromStdString(rig.meter.param(number)), stored);
    const std::string read = "R " + std::to_string(number);
    QCOMPARE(rig.client.exchange(read), line(read + ' ' + fromBytes(stored)));
}

void TestMeterSimulator::linesTheMeterDoesNotAnswer_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("wrong checksum") << QByteArray("R 012\r00");
    QTest::newRow("checksum missing") << QByteArray("R 012\r");
    QTest::newRow("number above 700") << QByteArray::fromStdString(line("R 701"));
    QTest::newRow("unknown letter") << QByteArray::fromStdString(line("X 12"));
    QTest::newRow("no blank after the letter") << QByteArray::fromStdString(line("R012"));
    QTest::newRow("write without a value") << QByteArray::fromStdString(line("S 29"));
}

void TestMeterSimulator::linesTheMeterDoesNotAnswer() {
    QFETCH(QByteArray, bytes);
    Rig rig;
    QVERIFY2(rig.open(), rig.error.c_str());
    rig.client.send(fromBytes(bytes));
    QCOMPARE(rig.client.readFor(300), std::string());
    // Still listening, and nothing of the ignored line spoils the next command.
    QCOMPARE(rig.client.exchange("R 065"), line("R 65 Q-7300"));
}

void TestMeterSimulator::checksumsCanBeSwitchedOff() {
    sim::SimOptions options;
    options.checksums = false;
    Rig rig(options);
    QVERIFY2(rig.open(), rig.error.c_str());
    rig.client.send("R 065\r");
    QCOMPARE(rig.client.readFor(300), std::string("R 65 Q-7300\r"));

    // The port scan always sends its checksum; the stray characters must not stick to the next command.
    rig.client.send("R 059\r43");
    QVERIFY(rig.client.readFor(300).starts_with("R 59 "));
    rig.client.send("R 023\r");
    QCOMPARE(rig.client.readFor(300), std::string("R 23 MK3 V5.21\r"));

    rig.meter.setChecksums(true);
    QCOMPARE(rig.client.exchange("R 065"), line("R 65 Q-7300"));

    // The meter's own switch: its echo still carries the checksum the command came with.
    QCOMPARE(rig.client.exchange("S 241 1"), line("S 241 1"));
    rig.client.send("R 065\r");
    QCOMPARE(rig.client.readFor(300), std::string("R 65 Q-7300\r"));
}

void TestMeterSimulator::logInSetsTheAccessLevel_data() {
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<int>("level");
    QTest::newRow("master") << QByteArray("4093") << 4;
    QTest::newRow("save and restore") << QByteArray("7051") << 3;
    QTest::newRow("user password of parameter 42") << QByteArray("1234") << 2;
    QTest::newRow("level one") << QByteArray("9264") << 1;
    QTest::newRow("log-out") << QByteArray("?") << 0;
    QTest::newRow("unknown") << QByteArray("4094") << 0;
    QTest::newRow("empty") << QByteArray("") << 0;
}

void TestMeterSimulator::logInSetsTheAccessLevel() {
    QFETCH(QByteArray, password);
    QFETCH(int, level);
    Rig rig;
    QVERIFY2(rig.open(), rig.error.c_str());
    rig.meter.setParam(17, "3"); // a level to move away from
    const std::string logIn = "S 024 " + fromBytes(password);
    QCOMPARE(rig.client.exchange(logIn), line("S 24 " + fromBytes(password)));
    QCOMPARE(rig.client.exchange("R 017"), line("R 17 " + std::to_string(level)));
    QCOMPARE(rig.meter.accessLevel(), level);
}

void TestMeterSimulator::passwordsAreConfigurable() {
    sim::SimOptions options;
    options.passwords = {{"alpha", 3}};
    options.userPasswordLevel = 1;
    Rig rig(options);
    QVERIFY2(rig.open(), rig.error.c_str());
    const struct {
        const char* command;
        int level;
    } steps[] = {{"S 24 4093", 0}, {"S 24 alpha", 3}, {"S 42 5555", 3}, {"S 24 1234", 0}, {"S 24 5555", 1}};
    for (const auto& step : steps) {
        rig.client.exchange(step.command);
        QCOMPARE(numberIn(rig.client.exchange("R 17")), double(step.level));
    }
}

void TestMeterSimulator::resetActionClearsTotalAndElapsedTime() {
    Rig rig;
    QVERIFY2(rig.open(), rig.error.c_str());
    rig.meter.setParam(0, "600"); // 600 SCFM: ten SCF a second
    double total = 0;
    QTRY_VERIFY_WITH_TIMEOUT((total = numberIn(rig.client.exchange("R 020"))) > 1, 5000);
    const double elapsed = numberIn(rig.client.exchange("R 021"));
    QVERIFY(elapsed > 0);

    QCOMPARE(rig.client.exchange("S 57 2"), line("S 57 2"));
    QVERIFY(numberIn(rig.client.exchange("R 020")) < total);
    QVERIFY(numberIn(rig.client.exchange("R 021")) < elapsed);
}

void TestMeterSimulator::simulationStartAndHaltShowInBit128() {
    Rig rig;
    QVERIFY2(rig.open(), rig.error.c_str());
    rig.meter.setParam(45, "42.5");
    QCOMPARE(rig.client.exchange("S 100 6"), line("S 100 6"));
    QCOMPARE(rig.client.exchange("R 100"), line("R 100 6"));

    rig.client.exchange("S 57 3");
    QVERIFY(rig.meter.simulationRunning());
    QCOMPARE(rig.client.exchange("R 100"), line("R 100 134"));
    QCOMPARE(rig.client.exchange("R 0"), line("R 0 42.5"));
    QVERIFY(int(numberIn(rig.client.exchange("R 106"))) & 256);

    rig.client.exchange("S 57 4");
    QVERIFY(!rig.meter.simulationRunning());
    QCOMPARE(rig.client.exchange("R 100"), line("R 100 6"));
    QCOMPARE(int(numberIn(rig.client.exchange("R 106"))) & 256, 0);
}

void TestMeterSimulator::zeroVerificationCountsDownAndCanBeAborted() {
    sim::SimOptions options;
    options.zeroCountdownSeconds = 1.5;
    Rig rig(options);
    QVERIFY2(rig.open(), rig.error.c_str());
    rig.meter.setParam(263, "30");
    rig.meter.setParam(266, "-0.62");
    rig.meter.setParam(270, "1");

    rig.client.exchange("S 57 173");
    const double first = numberIn(rig.client.exchange("R 268"));
    QVERIFY(first > 0 && first <= 30);
    rig.client.exchange("S 57 174");
    QCOMPARE(rig.client.exchange("R 268"), line("R 268 0"));

    rig.client.exchange("S 57 173");
    QVERIFY(numberIn(rig.client.exchange("R 268")) > 0);
    QTRY_COMPARE_WITH_TIMEOUT(rig.client.exchange("R 268"), line("R 268 0"), 10000);
    QCOMPARE(rig.client.exchange("R 266"), line("R 266 -0.62"));
    QCOMPARE(rig.client.exchange("R 270"), line("R 270 1"));
}

void TestMeterSimulator::unitChangeConvertsDependentSettings_data() {
    QTest::addColumn<QByteArray>("change");
    QTest::addColumn<int>("setting");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<double>("after");
    QTest::newRow("SCFM to SCFH: cutoff") << QByteArray("S 22 1") << 29 << QByteArray("0.5") << 30.0;
    QTest::newRow("SCFM to NM3/hr: pipe inches to mm")
        << QByteArray("S 22 2") << 32 << QByteArray("4") << 101.6;
    QTest::newRow("Deg F to Deg C: reference") << QByteArray("S 38 1") << 37 << QByteArray("212") << 100.0;
    QTest::newRow("mmHG to Bara: reference") << QByteArray("S 36 2") << 35 << QByteArray("760") << 1.01325;
}

void TestMeterSimulator::unitChangeConvertsDependentSettings() {
    QFETCH(QByteArray, change);
    QFETCH(int, setting);
    QFETCH(QByteArray, before);
    QFETCH(double, after);
    Rig rig;
    QVERIFY2(rig.open(), rig.error.c_str());
    rig.meter.setParam(setting, fromBytes(before));
    rig.client.exchange(fromBytes(change));
    const double value = numberIn(rig.client.exchange("R " + std::to_string(setting)));
    QVERIFY2(std::abs(value - after) <= after * 1e-4, std::to_string(value).c_str());
}

void TestMeterSimulator::faultsAffectOnlyTheNextReplies() {
    const std::string normal = line("R 65 Q-7300");
    const std::string garbage("\x00\xFFzz", 4);
    const struct {
        const char* name;
        std::function<void(sim::MeterSimulator&)> inject;
        std::function<bool(const std::string&)> faulty;
    } cases[] = {
        {"drop", [](sim::MeterSimulator& m) { m.dropReplies(2); },
         [](const std::string& got) { return got.empty(); }},
        {"wrong checksum", [](sim::MeterSimulator& m) { m.corruptChecksum(2); },
         [&](const std::string& got) {
             return got.size() == normal.size() && got.starts_with("R 65 Q-7300\r") && got != normal &&
                    std::isxdigit(static_cast<unsigned char>(got[got.size() - 2])) &&
                    std::isxdigit(static_cast<unsigned char>(got.back()));
         }},
        {"garbage first", [&](sim::MeterSimulator& m) { m.garbageBefore(2, garbage); },
         [&](const std::string& got) { return got == garbage + normal; }},
        {"echo of another number", [](sim::MeterSimulator& m) { m.wrongEcho(2); },
         [](const std::string& got) { return got == line("R 66 Q-7300"); }},
        {"silent", [](sim::MeterSimulator& m) { m.setSilent(true); },
         [](const std::string& got) { return got.empty(); }},
    };
    for (const auto& fault : cases) {
        Rig rig;
        QVERIFY2(rig.open(), rig.error.c_str());
        fault.inject(rig.meter);
        for (int i = 0; i < 2; ++i) {
            rig.client.send(line("R 065"));
            QVERIFY2(fault.faulty(rig.client.readFor(300)), fault.name);
        }
        rig.meter.setSilent(false);
        QVERIFY2(rig.client.exchange("R 065") == normal, fault.name);
    }
}

void TestMeterSimulator::recurringDropFollowsTheReplyCount() {
    sim::SimOptions options;
    options.dropEvery = 3;
    Rig rig(options);
    QVERIFY2(rig.open(), rig.error.c_str());
    std::string pattern;
    for (int i = 0; i < 6; ++i) {
        rig.client.send(line("R 065"));
        pattern += rig.client.readFor(250).empty() ? '-' : 'R';
    }
    QCOMPARE(pattern, std::string("RR-RR-"));
}

void TestMeterSimulator::splitReplyArrivesInPieces() {
    Rig rig;
    QVERIFY2(rig.open(), rig.error.c_str());
    rig.meter.splitReplies(1, 3, 150);
    const std::string normal = line("R 65 Q-7300");
    rig.client.send(line("R 065"));
    const std::vector<std::string> bursts = rig.client.readBursts(normal.size(), 3000);
    QCOMPARE(bursts.size(), std::size_t(3));
    QCOMPARE(bursts[0] + bursts[1] + bursts[2], normal);
    QCOMPARE(rig.client.exchange("R 065"), normal);
}

void TestMeterSimulator::lateReplyArrivesAfterItsDelay() {
    Rig rig;
    QVERIFY2(rig.open(), rig.error.c_str());
    rig.meter.delayReplies(1, 400);
    rig.client.send(line("R 065"));
    QCOMPARE(rig.client.readFor(150), std::string());
    QCOMPARE(rig.client.readReply(), line("R 65 Q-7300"));
    QCOMPARE(rig.client.exchange("R 065"), line("R 65 Q-7300"));
}

void TestMeterSimulator::pacedReplyTakesItsWireTime() {
    Rig rig;
    QVERIFY2(rig.open(), rig.error.c_str());
    rig.meter.setPacingBaud(1200); // 8.3 ms a byte
    const std::string command = line("R 065");
    const std::string reply = line("R 65 Q-7300");
    const auto sentAt = Clock::now();
    rig.client.send(command);
    const std::vector<std::string> bursts = rig.client.readBursts(reply.size(), 5000);
    const double seconds = std::chrono::duration<double>(Clock::now() - sentAt).count();
    std::string joined;
    for (const std::string& burst : bursts)
        joined += burst;
    QCOMPARE(joined, reply);
    QVERIFY(bursts.size() >= 3);
    const double wireSeconds = double(command.size() + reply.size()) * 10 / 1200;
    QVERIFY2(seconds >= 0.9 * wireSeconds, std::to_string(seconds).c_str());
}

void TestMeterSimulator::portDisappearsAndReturnsUnderItsComLink() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string portDir = dir.filePath("ports").toStdString();
    const std::string link = portDir + "/COM4";
    struct stat info {};
    {
        Rig rig;
        QVERIFY2(rig.open(), rig.error.c_str());
        QVERIFY2(rig.meter.registerCom(portDir, 4, &rig.error), rig.error.c_str());
        QCOMPARE(rig.meter.comLinkPath(), link);
        QCOMPARE(linkTarget(link), rig.meter.devicePath());
        QVERIFY(rig.client.open(link));
        QCOMPARE(rig.client.exchange("R 065"), line("R 65 Q-7300"));

        rig.meter.disappear();
        QVERIFY(rig.client.seesHangup(2000));
        QVERIFY(::lstat(link.c_str(), &info) == 0);
        QVERIFY(::stat(link.c_str(), &info) != 0); // dangling

        QVERIFY2(rig.meter.reappear(&rig.error), rig.error.c_str());
        QVERIFY(!rig.meter.devicePath().empty());
        QCOMPARE(linkTarget(link), rig.meter.devicePath());
        QVERIFY(rig.client.open(link));
        QCOMPARE(rig.client.exchange("R 065"), line("R 65 Q-7300"));
    }
    QVERIFY(::lstat(link.c_str(), &info) != 0); // removed with the simulator
}

void TestMeterSimulator::transcriptRecordsRawLinesBothWays() {
    Rig rig;
    QVERIFY2(rig.open(), rig.error.c_str());
    rig.client.exchange("R 065");
    rig.client.send("R 012\r00");
    QCOMPARE(rig.client.readFor(300), std::string());

    const std::vector<sim::TranscriptEntry> entries = rig.meter.transcript();
    QCOMPARE(entries.size(), std::size_t(3));
    const struct {
        bool fromMeter;
        std::string bytes;
    } expected[] = {{false, line("R 065")}, {true, line("R 65 Q-7300")}, {false, "R 012\r00"}};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        QCOMPARE(entries[i].fromMeter, expected[i].fromMeter);
        QCOMPARE(entries[i].bytes, expected[i].bytes);
        QVERIFY(entries[i].seconds >= (i ? entries[i - 1].seconds : 0.0));
    }
    QCOMPARE(rig.meter.received(), (std::vector<std::string>{line("R 065"), "R 012\r00"}));
    QCOMPARE(rig.meter.sent(), std::vector<std::string>{line("R 65 Q-7300")});
    QCOMPARE(rig.meter.receivedCommands(), (std::vector<std::string>{"R 065", "R 012"}));
    const std::string text = sim::formatTranscript(entries);
    QCOMPARE(std::count(text.begin(), text.end(), '\n'), 3L);
    QVERIFY(text.find("meter R 65 Q-7300\\r") != std::string::npos);

    rig.meter.clearTranscript();
    QVERIFY(rig.meter.transcript().empty());
}

QTEST_GUILESS_MAIN(TestMeterSimulator)
#include "test_meter_simulator.moc"
