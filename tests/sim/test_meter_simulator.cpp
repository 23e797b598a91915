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
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "sim/reply_output.h"

namespace QTest {
// QCOMPARE prints both sides through toString, so this specialization lets a failed comparison of
// two std::string values show their contents. It must stand before the first such comparison,
// since a specialization may not follow its first implicit use. The QByteArray overload allocates
// the buffer, and Qt Test frees it after printing.
template <> char* toString(const std::string& text) {
    return toString(QByteArray::fromStdString(text));
}
} // namespace QTest

namespace {

using simtest::Clock;
using simtest::line;
using simtest::PtyClient;

// Copies by length and not up to a terminator, so bytes after an embedded NUL are kept.
std::string fromBytes(const QByteArray& bytes) {
    return bytes.toStdString();
}

// Takes the text between the second blank and the CR as a number. Text that is no number gives
// -1e9, far below the lower bounds the range checks use, so one comparison covers both an
// unreadable reply and a value that is too small.
double numberIn(const std::string& reply) {
    // "R 20 12.345\r.." -> 12.345
    const std::size_t first = reply.find(' ');
    const std::size_t second = reply.find(' ', first + 1);
    // For "R 20 12.345\r.." the blanks are at 1 and 4 and the CR at 11, so six characters are
    // taken from position 5.
    const std::string value = reply.substr(second + 1, reply.find('\r') - second - 1);
    bool ok = false;
    const double v = QByteArray::fromStdString(value).toDouble(&ok);
    return ok ? v : -1e9;
}

// A running meter with one client on its device.
struct Rig {
    // Only stores the options in the meter. Nothing runs until open() is called, so a test must
    // check open() before it uses the client.
    explicit Rig(sim::SimOptions options = {}) : meter(std::move(options)) {}
    // The order matters: the device path is asked for only after start() has succeeded. error is
    // handed to start() alone, so when it is the client that cannot open the device, the message
    // printed by the caller may be empty.
    bool open() { return meter.start(&error) && client.open(meter.devicePath()); }

    // Declared before the client and so destroyed after it: the client goes first, while the meter
    // whose device it opened still exists.
    sim::MeterSimulator meter;
    PtyClient client;
    std::string error;
};

// Gives the path stored in the link itself, whether or not that path exists. A missing file or one
// that is not a link gives an empty string.
std::string linkTarget(const std::string& link) {
    char buffer[256];
    // readlink() adds no terminating NUL, so the string has to be built from the returned length.
    const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

// Reads the clock anew on each call. A message that calls it again after a failed check therefore
// shows a slightly later time than the one that was checked.
double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Polls until done() holds; for states another thread reaches in its own time.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
    // The deadline is fixed once, before the first check, so slow calls of done() count against
    // the timeout too.
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // The condition is looked at before the clock, so done() runs at least once and a state
    // already reached gives true even with a timeout of 0.
    while (!done()) {
        if (Clock::now() >= end)
            return false;
        ::usleep(2000);
    }
    return true;
}

// Makes raw bytes fit for a failure message by passing them through the transcript formatter as a
// single entry sent by the meter. The formatter's label for that direction, "meter ", has to be in
// its output, because everything up to its end is cut off here.
std::string readable(const std::string& bytes) {
    std::string text = sim::formatTranscript({{true, bytes, 0}});
    text.erase(0, text.find("meter ") + 6);
    // Drops the newline that ends the transcript line. The check is needed because pop_back() on
    // an empty string is undefined.
    if (!text.empty())
        text.pop_back();
    return text;
}

// One name for each fault, shared by aim(), recurring() and checkReply(), so the aimed and the
// recurring tests judge a fault by the same rules. A new value needs a case in all three.
enum class Fault { Drop, BadChecksum, Garbage, WrongEcho, Delay, Split };

// The length is given because the first byte is NUL: without it the string would be built up to
// that byte and be empty. None of the four bytes is a CR, so they do not end a line, and
// checkReply() expects them in one read with the reply behind them.
const std::string kGarbage("\x00\xFFzz", 4);
// These strengths are used both to cause a fault and to compute the least time checkReply()
// demands: 250 ms for a delay, and two gaps of 100 ms, so 200 ms, for a reply in three pieces.
constexpr int kDelayMs = 250;
constexpr int kSplitPieces = 3;
constexpr int kSplitGapMs = 100;

// Arms the chosen fault for the next count replies to toCommand, where an empty string stands for
// every command. The replies are hit when the meter answers, so this has to be called before the
// command is sent.
void aim(sim::MeterSimulator& meter, Fault fault, int count, const std::string& toCommand) {
    switch (fault) {
    case Fault::Drop:
        meter.dropReplies(count, toCommand);
        break;
    case Fault::BadChecksum:
        meter.corruptChecksum(count, toCommand);
        break;
    case Fault::Garbage:
        meter.garbageBefore(count, kGarbage, toCommand);
        break;
    case Fault::WrongEcho:
        meter.wrongEcho(count, toCommand);
        break;
    case Fault::Delay:
        meter.delayReplies(count, kDelayMs, toCommand);
        break;
    case Fault::Split:
        meter.splitReplies(count, kSplitPieces, kSplitGapMs, toCommand);
        break;
    }
}

// The same faults as recurring options, at the same strength as aim() gives them.
sim::SimOptions recurring(Fault fault, int every) {
    // The strengths are filled in whichever fault is asked for. What switches a fault on is its
    // own interval, set below; the intervals of the other faults keep their defaults.
    sim::SimOptions options;
    options.garbageBytes = kGarbage;
    options.lateMs = kDelayMs;
    options.splitPieces = kSplitPieces;
    options.splitGapMs = kSplitGapMs;
    // Just one interval is set, so the pattern a test sees comes from one fault alone. With every
    // at 0 no reply is hit, which the "never" row relies on.
    switch (fault) {
    case Fault::Drop:
        options.dropEvery = every;
        break;
    case Fault::BadChecksum:
        options.badChecksumEvery = every;
        break;
    case Fault::Garbage:
        options.garbageEvery = every;
        break;
    case Fault::WrongEcho:
        options.wrongEchoEvery = every;
        break;
    case Fault::Delay:
        options.lateEvery = every;
        break;
    case Fault::Split:
        options.splitEvery = every;
        break;
    }
    return options;
}

// "S 29 1.5" -> "S 30 1.5"
std::string withNextNumber(const std::string& answer) {
    // The search starts at 2, past the letter and its blank, and so finds the blank behind the
    // number. For "S 29 1.5" that is position 4.
    const std::size_t end = answer.find(' ', 2);
    // Takes characters 2 and 3, "29", in the example. std::stoi throws if there is no number at
    // this place, so the answer must have the form of a reply.
    const int number = std::stoi(answer.substr(2, end - 2));
    // Puts "S ", "30" and " 1.5" together. An answer that ends with its number has no second
    // blank, and then nothing is appended. The result may be longer than the answer, as when 9
    // becomes 10.
    return answer.substr(0, 2) + std::to_string(number + 1) +
           (end == std::string::npos ? "" : answer.substr(end));
}

// Sends command and checks what comes back for it: answer (without CR and checksum) when the fault
// misses, what the fault makes of it when it hits. A lost reply is not waited for; the caller's next
// read shows whether it came after all. Only lower bounds are put on times: a busy machine makes
// replies later, never earlier. Returns what went wrong, empty when nothing did.
std::string checkReply(PtyClient& client, const std::string& command, const std::string& answer, Fault fault,
                       bool hit) {
    // Taken before the send, so the measured time includes the whole exchange and can only be
    // longer than the meter's own delay. That is what makes the lower bounds below hold.
    const auto sentAt = Clock::now();
    client.send(line(command));
    if (hit && fault == Fault::Drop)
        return {};
    const std::string got = client.readReply();
    const double seconds = secondsSince(sentAt);
    const std::string normal = line(answer);
    // This is the whole verdict for a reply the fault misses. Delay and Split build on it, since
    // they change when the bytes come and not which bytes; the other faults replace it.
    bool right = got == normal;
    if (hit) {
        switch (fault) {
        // Not reached, as a dropped reply has returned above; the case keeps the switch complete.
        case Fault::Drop:
            break;
        case Fault::BadChecksum:
            // Same length, same text up to the CR, yet not equal: the difference must lie in the
            // two checksum characters, which still have to be hex digits. The length is compared
            // first, so the two index accesses stay inside the string. The casts are needed
            // because isxdigit() is undefined for negative char values.
            right = got.size() == normal.size() && got.starts_with(answer + '\r') && got != normal &&
                    std::isxdigit(static_cast<unsigned char>(got[got.size() - 2])) &&
                    std::isxdigit(static_cast<unsigned char>(got.back()));
            break;
        case Fault::Garbage:
            right = got == kGarbage + normal;
            break;
        case Fault::WrongEcho:
            // line() computes the checksum for the changed text, so a wrong echo has to arrive
            // with a checksum that fits it. Only the number gives it away.
            right = got == line(withNextNumber(answer));
            break;
        case Fault::Delay:
            // The reply must be intact as well as late. Dividing by 1000.0 keeps the fraction: 250
            // ms becomes 0.25 s and not 0.
            right = right && seconds >= kDelayMs / 1000.0;
            break;
        case Fault::Split:
            // Three pieces have two gaps between them, so the complete reply cannot be there
            // before 0.2 s.
            right = right && seconds >= (kSplitPieces - 1) * kSplitGapMs / 1000.0;
            break;
        }
    }
    if (right)
        return {};
    return command + (hit ? " (hit)" : " (missed)") + " got " + readable(got) + " after " +
           std::to_string(seconds) + " s";
}

} // namespace

// Makes Fault known to Qt's meta-type system, so that it can be the type of a data column in
// addColumn() and QFETCH. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Fault)

class TestMeterSimulator : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs the private slots as tests in the order they are declared. A slot named like a
    // test with _data behind it is not a test itself: it fills the table, and the test then runs
    // once for each row. The two names must therefore be changed together.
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
    void writesAskForALevel_data();
    void writesAskForALevel();
    void passwordsAreConfigurable();
    void resetActionClearsTotalAndElapsedTime();
    void simulationStartAndHaltShowInBit128();
    void zeroVerificationCountsDownAndCanBeAborted();
    void unitChangeConvertsDependentSettings_data();
    void unitChangeConvertsDependentSettings();
    void faultsHitTheNextRepliesTheyAreAimedAt_data();
    void faultsHitTheNextRepliesTheyAreAimedAt();
    void aimedFaultHitsOnlyItsCommand_data();
    void aimedFaultHitsOnlyItsCommand();
    void aimedFaultCountRunsOut_data();
    void aimedFaultCountRunsOut();
    void unreadableTargetIsRefused_data();
    void unreadableTargetIsRefused();
    void silenceLastsUntilLifted();
    void goesSilentAtItsCommand();
    void recurringFaultsFollowTheReplyCount_data();
    void recurringFaultsFollowTheReplyCount();
    void splitReplyArrivesInPieces();
    void lateReplyArrivesAfterItsDelay();
    void pacedReplyTakesItsWireTime_data();
    void pacedReplyTakesItsWireTime();
    void outputKeepsPaceAndGaps_data();
    void outputKeepsPaceAndGaps();
    void portDisappearsAndReturnsUnderItsComLink();
    void transcriptRecordsRawLinesBothWays();
};

void TestMeterSimulator::checksumCoversTheLineUpToItsCr_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("checksum");
    // The expected values are the XOR of all bytes up to and including the CR, written as two hex
    // digits in upper case. Here 52, 20, 30, 35, 39 and 0D give 43.
    QTest::newRow("read with leading zero") << QByteArray("R 059\r") << QByteArray("43");
    QTest::newRow("read of 12") << QByteArray("R 012\r") << QByteArray("4C");
    QTest::newRow("action") << QByteArray("S 57 2\r") << QByteArray("6E");
    QTest::newRow("reply") << QByteArray("R 12 71.5\r") << QByteArray("41");
    // Same result as the row above. If the two characters behind the CR were counted too, 41 would
    // turn into 44.
    QTest::newRow("text after the CR is ignored") << QByteArray("R 12 71.5\r41") << QByteArray("41");
    // The XOR is only 0E here, so a checksum written without padding would be one character short.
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
    // Each row gives the value placed in the meter, the command as it is sent and the reply
    // without CR and checksum. The number may be padded to three digits in the command, but comes
    // back unpadded.
    QTest::newRow("two leading zeros")
        << 7 << QByteArray("3.5") << QByteArray("R 007") << QByteArray("R 7 3.5");
    QTest::newRow("one leading zero")
        << 29 << QByteArray("12.5") << QByteArray("R 029") << QByteArray("R 29 12.5");
    QTest::newRow("three digits") << 124 << QByteArray("1") << QByteArray("R 124") << QByteArray("R 124 1");
    QTest::newRow("trailing blank") << 105 << QByteArray("-40") << QByteArray("R 105 ")
                                    << QByteArray("R 105 -40");
    // The value is text and has to come back letter for letter. This row and the next differ in
    // the spelling of NaN, so a meter that parsed and reprinted it would fail one of them.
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
    // Sets the value from inside the program, without a log-in or a write command, so only the
    // read goes over the line.
    rig.meter.setParam(number, fromBytes(value));
    QCOMPARE(rig.client.exchange(fromBytes(command)), line(fromBytes(expected)));
}

void TestMeterSimulator::writeIsEchoedAndStored_data() {
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<bool>("readOnly");
    // The echo repeats the value as it was sent, while stored is what the meter kept. They differ
    // in the rows where the value is refused, rounded or clamped.
    QTest::addColumn<QByteArray>("echo");
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("number") << QByteArray("S 029 12.5") << false << QByteArray("S 29 12.5")
                            << QByteArray("12.5");
    // One blank separates the number from the value and the second takes the place of a sign. The
    // echo and the stored value have neither it nor a leading zero.
    QTest::newRow("sign blank") << QByteArray("S 029  .5") << false << QByteArray("S 29 .5")
                                << QByteArray(".5");
    QTest::newRow("text") << QByteArray("S 033 LINE_7") << false << QByteArray("S 33 LINE_7")
                          << QByteArray("LINE_7");
    // The meter gives no sign of the refusal: the echo shows 7, while the parameter keeps the 0.5
    // set before.
    QTest::newRow("refused") << QByteArray("S 029 7") << true << QByteArray("S 29 7") << QByteArray("0.5");
    // The meter keeps the filter in tenths from 0.1 to 1, and a gas percentage to a thousandth.
    QTest::newRow("kept in steps") << QByteArray("S 300 .44") << false << QByteArray("S 300 .44")
                                   << QByteArray("0.4");
    QTest::newRow("clamped") << QByteArray("S 300 7") << false << QByteArray("S 300 7") << QByteArray("1");
    QTest::newRow("percentage") << QByteArray("S 496 33.33333") << false << QByteArray("S 496 33.33333")
                                << QByteArray("33.333");
}

void TestMeterSimulator::writeIsEchoedAndStored() {
    QFETCH(QByteArray, command);
    QFETCH(bool, readOnly);
    QFETCH(QByteArray, echo);
    QFETCH(QByteArray, stored);
    Rig rig;
    QVERIFY2(rig.open(), rig.error.c_str());
    // A known starting value for the row with the refused write. The rows that write other
    // parameters are not affected by it or by the read-only flag.
    rig.meter.setParam(29, "0.5");
    rig.meter.setReadOnly(29, readOnly);
    // Logs in with the master password first, so that a missing access level cannot be the reason
    // a write is not stored.
    rig.client.exchange("S 024 4093");
    QCOMPARE(rig.client.exchange(fromBytes(command)), line(fromBytes(echo)));
    // Cuts out the three characters behind "S ", so the commands in the table must give their
    // number with three digits. toInt() reads base 10 by default, and "029" is 29 and not taken as
    // octal.
    const int number = command.mid(2, 3).toInt();
    // The stored value is checked twice, inside the meter here and over the line below, so an
    // error in the read reply is not mistaken for one in the write.
    QCOMPARE(QByteArray::fromStdString(rig.meter.param(number)), stored);
    const std::string read = "R " + std::to_string(number);
    QCOMPARE(rig.client.exchange(read), line(read + ' ' + fromBytes(stored)));
}

void TestMeterSimulator::linesTheMeterDoesNotAnswer_data() {
    QTest::addColumn<QByteArray>("bytes");
    // The checksum that fits this line is 4C.
    QTest::newRow("wrong checksum") << QByteArray("R 012\r00");
    QTest::newRow("checksum missing") << QByteArray("R 012\r");
    // From here on line() adds a fitting checksum, so the content of the line is the only reason
    // left for the meter to ignore it.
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
    // Silence can only be shown by waiting, so each row spends these 300 ms.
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
    // The argument tells the client to expect no checksum, so the reply ends with its CR.
    QCOMPARE(rig.client.readReply(false), std::string("R 65 Q-7300\r"));

    // The port scan always sends its checksum; the stray characters must not stick to the next command.
    rig.client.send("R 059\r43");
    // Only the start is compared, because the test does not set parameter 59 and leaves its value
    // open.
    QVERIFY(rig.client.readReply(false).starts_with("R 59 "));
    rig.client.send("R 023\r");
    // If the "43" had been kept, the meter would have seen "43R 023" here and not answered as
    // expected.
    QCOMPARE(rig.client.readReply(false), std::string("R 23 MK3 V5.21\r"));

    // Changes the setting while the meter runs; from here the exchange has checksums in both
    // directions again.
    rig.meter.setChecksums(true);
    QCOMPARE(rig.client.exchange("R 065"), line("R 65 Q-7300"));

    // The meter's own switch: its echo still carries the checksum the command came with.
    QCOMPARE(rig.client.exchange("S 241 1"), line("S 241 1"));
    // Parameter 241 is now 1, so neither this command nor its reply carries a checksum, as with
    // the option at the start.
    rig.client.send("R 065\r");
    QCOMPARE(rig.client.readReply(false), std::string("R 65 Q-7300\r"));
    // Nothing followed that CR: a checksum would come before the next reply.
    rig.client.send("R 023\r");
    QCOMPARE(rig.client.readReply(false), std::string("R 23 MK3 V5.21\r"));
}

void TestMeterSimulator::logInSetsTheAccessLevel_data() {
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<int>("level");
    QTest::newRow("master") << QByteArray("4093") << 4;
    QTest::newRow("save and restore") << QByteArray("7051") << 3;
    // With the default options parameter 42 holds 1234, and this password gives level 2.
    QTest::newRow("user password of parameter 42") << QByteArray("1234") << 2;
    QTest::newRow("level one") << QByteArray("9264") << 1;
    QTest::newRow("log-out") << QByteArray("?") << 0;
    // A wrong password does not leave the level as it was: the test starts each row at 3 and
    // expects 0 here.
    QTest::newRow("unknown") << QByteArray("4094") << 0;
    // The command is then "S 024 " with its blank at the end, and the echo has to keep that blank.
    // Unlike a write without any blank behind the number, it is answered.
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
    // The level is read as parameter 17 over the line and then asked of the meter directly, so
    // both views have to agree.
    QCOMPARE(rig.client.exchange("R 017"), line("R 17 " + std::to_string(level)));
    QCOMPARE(rig.meter.accessLevel(), level);
}

void TestMeterSimulator::writesAskForALevel_data() {
    QTest::addColumn<QByteArray>("password"); // empty: no log-in
    QTest::addColumn<int>("needed");          // the level the cutoff asks for
    QTest::addColumn<QByteArray>("stored");
    // A stored value of 0.5 means the write was refused, 7 that it was taken. The level must be at
    // least the one needed: 1 is enough for 1, but 2 is not enough for 3.
    QTest::newRow("no log-in") << QByteArray() << 1 << QByteArray("0.5");
    QTest::newRow("level 1") << QByteArray("9264") << 1 << QByteArray("7");
    QTest::newRow("user level 2 below 3") << QByteArray("1234") << 3 << QByteArray("0.5");
    QTest::newRow("level 3") << QByteArray("7051") << 3 << QByteArray("7");
}

void TestMeterSimulator::writesAskForALevel() {
    QFETCH(QByteArray, password);
    QFETCH(int, needed);
    QFETCH(QByteArray, stored);
    Rig rig;
    QVERIFY2(rig.open(), rig.error.c_str());
    rig.meter.setParam(29, "0.5");
    rig.meter.setWriteLevel(29, needed);
    // Without a log-in the meter keeps the level it starts with. The first row shows that this is
    // below 1.
    if (!password.isEmpty())
        rig.client.exchange("S 024 " + fromBytes(password));
    // Refused or not, the write is echoed: only the read-back tells.
    QCOMPARE(rig.client.exchange("S 029 7"), line("S 29 7"));
    QCOMPARE(rig.client.exchange("R 029"), line("R 29 " + fromBytes(stored)));
}

void TestMeterSimulator::passwordsAreConfigurable() {
    sim::SimOptions options;
    // This list takes the place of the default passwords, so 4093 now gives level 0.
    options.passwords = {{"alpha", 3}};
    options.userPasswordLevel = 1;
    Rig rig(options);
    QVERIFY2(rig.open(), rig.error.c_str());
    // The steps build on each other. 4093 is unknown, alpha gives 3, and at that level parameter
    // 42 may be rewritten, which leaves the level alone. The old user password 1234 then gives 0,
    // and the new one, 5555, gives the 1 set as userPasswordLevel.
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
    // The macro evaluates its expression again and again, so a new read goes out on each poll.
    // More than 1 is reached after about a tenth of a second at this flow.
    QTRY_VERIFY_WITH_TIMEOUT(numberIn(rig.client.exchange("R 020")) > 1, 5000);
    QVERIFY(numberIn(rig.client.exchange("R 021")) > 0);

    // Far above anything the counts could reach again between the reset and the reads below, however
    // slowly those come.
    rig.meter.setParam(20, "50000");
    rig.meter.setParam(21, "1000");
    // Action 2 has to clear both counters. At 10 SCF a second the total would need 1000 s to reach
    // the 10000 used as the limit below, so a value under it can only come from the reset.
    QCOMPARE(rig.client.exchange("S 57 2"), line("S 57 2"));
    const double total = numberIn(rig.client.exchange("R 020"));
    // The lower bound matters too: an unreadable reply gives -1e9 and would pass a test for an
    // upper limit alone.
    QVERIFY2(total >= 0 && total < 10000, std::to_string(total).c_str());
    const double elapsed = numberIn(rig.client.exchange("R 021"));
    QVERIFY2(elapsed >= 0 && elapsed < 100, std::to_string(elapsed).c_str());
}

void TestMeterSimulator::simulationStartAndHaltShowInBit128() {
    Rig rig;
    QVERIFY2(rig.open(), rig.error.c_str());
    // The flow that the simulation is to show. Once it runs, a read of parameter 0 has to return
    // this value.
    rig.meter.setParam(45, "42.5");
    QCOMPARE(rig.client.exchange("S 100 6"), line("S 100 6"));
    QCOMPARE(rig.client.exchange("R 100"), line("R 100 6"));

    // Action 3 starts the simulation and adds 128 to the 6 written before: 6 + 128 = 134.
    rig.client.exchange("S 57 3");
    QVERIFY(rig.meter.simulationRunning());
    QCOMPARE(rig.client.exchange("R 100"), line("R 100 134"));
    QCOMPARE(rig.client.exchange("R 0"), line("R 0 42.5"));
    // Parameter 106 is read as a number of which only the 256 bit matters here; other bits may be
    // set without failing the test.
    QVERIFY(int(numberIn(rig.client.exchange("R 106"))) & 256);

    // Action 4 halts the simulation. Only the 128 is taken away, and the 6 written at the start
    // must still be there.
    rig.client.exchange("S 57 4");
    QVERIFY(!rig.meter.simulationRunning());
    QCOMPARE(rig.client.exchange("R 100"), line("R 100 6"));
    QCOMPARE(int(numberIn(rig.client.exchange("R 106"))) & 256, 0);
}

void TestMeterSimulator::zeroVerificationCountsDownAndCanBeAborted() {
    {
        // Long enough that the reads below come before the end even on a busy machine.
        Rig rig;
        QVERIFY2(rig.open(), rig.error.c_str());
        // Parameter 263 sets the length of the countdown and 268 shows what is left of it, so the
        // first reading must be above 0 and at most 30.
        rig.meter.setParam(263, "30");
        rig.client.exchange("S 57 173");
        const double first = numberIn(rig.client.exchange("R 268"));
        QVERIFY(first > 0 && first <= 30);
        // Action 174 aborts: the remaining time drops to 0 at once, and the next 173 has to start
        // a new countdown.
        rig.client.exchange("S 57 174");
        QCOMPARE(rig.client.exchange("R 268"), line("R 268 0"));
        rig.client.exchange("S 57 173");
        QVERIFY(numberIn(rig.client.exchange("R 268")) > 0);
    }
    sim::SimOptions options;
    // Sets how long the countdown really takes. Parameter 263 is still 30, so without this option
    // the 10 s allowed below would not be enough.
    options.zeroCountdownSeconds = 1.5;
    Rig rig(options);
    QVERIFY2(rig.open(), rig.error.c_str());
    rig.meter.setParam(263, "30");
    // This value and that of 270 are put in before the start and must read the same once the
    // countdown has run to its end.
    rig.meter.setParam(266, "-0.62");
    rig.meter.setParam(270, "1");
    rig.client.exchange("S 57 173");
    // Polls with a new read each time until nothing is left of the countdown.
    QTRY_COMPARE_WITH_TIMEOUT(rig.client.exchange("R 268"), line("R 268 0"), 10000);
    QCOMPARE(rig.client.exchange("R 266"), line("R 266 -0.62"));
    QCOMPARE(rig.client.exchange("R 270"), line("R 270 1"));
}

void TestMeterSimulator::unitChangeConvertsDependentSettings_data() {
    QTest::addColumn<QByteArray>("change");
    QTest::addColumn<int>("setting");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<double>("after");
    // A flow per minute becomes one per hour: 0.5 * 60 = 30.
    QTest::newRow("SCFM to SCFH: cutoff") << QByteArray("S 22 1") << 29 << QByteArray("0.5") << 30.0;
    // 4 inches * 25.4 = 101.6 mm. The pipe size follows the flow unit, although it is not a flow
    // itself.
    QTest::newRow("SCFM to NM3/hr: pipe inches to mm")
        << QByteArray("S 22 2") << 32 << QByteArray("4") << 101.6;
    // (212 - 32) * 5 / 9 = 100, so the offset has to be applied and not only the factor.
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
    // Set before the unit changes, so the number counts in the unit the meter starts with, the one
    // named first in the row.
    rig.meter.setParam(setting, fromBytes(before));
    rig.client.exchange("S 024 4093");
    rig.client.exchange(fromBytes(change));
    const double value = numberIn(rig.client.exchange("R " + std::to_string(setting)));
    // The tolerance is relative, about 0.01 for 101.6, to allow for the digits the meter prints.
    // It only works for expected values above 0.
    QVERIFY2(std::abs(value - after) <= after * 1e-4, std::to_string(value).c_str());
}

void TestMeterSimulator::faultsHitTheNextRepliesTheyAreAimedAt_data() {
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QByteArray>("target");
    const struct {
        const char* name;
        Fault fault;
    } faults[] = {{"drop", Fault::Drop},
                  {"wrong checksum", Fault::BadChecksum},
                  {"garbage first", Fault::Garbage},
                  {"echo of another number", Fault::WrongEcho},
                  {"delay", Fault::Delay},
                  {"split", Fault::Split}};
    // Makes two rows for each fault, one with an empty target that any command meets and one aimed
    // at writes of parameter 29.
    for (const auto& f : faults) {
        QTest::addRow("%s, every reply", f.name) << f.fault << QByteArray();
        QTest::addRow("%s, aimed at one command", f.name) << f.fault << QByteArray("S 29");
    }
}

void TestMeterSimulator::faultsHitTheNextRepliesTheyAreAimedAt() {
    QFETCH(Fault, fault);
    QFETCH(QByteArray, target);
    Rig rig;
    QVERIFY2(rig.open(), rig.error.c_str());
    aim(rig.meter, fault, 2, fromBytes(target));
    // The fault is armed for two replies. With no target it hits the first two steps. Aimed at "S
    // 29" it hits the writes of 1.5 and 2.5, passes over the reads between them, and leaves the
    // write of 3.5 alone because the count is used up.
    const struct {
        const char* command;
        const char* answer;
    } steps[] = {{"R 065", "R 65 Q-7300"},  {"S 029 1.5", "S 29 1.5"}, {"R 065", "R 65 Q-7300"},
                 {"S 029 2.5", "S 29 2.5"}, {"S 029 3.5", "S 29 3.5"}, {"R 023", "R 23 MK3 V5.21"}};
    int hits = 0;
    for (const auto& step : steps) {
        // Comparing the letter is enough, since parameter 29 is the only one written in these
        // steps.
        const bool aimedAt = target.isEmpty() || QByteArray(step.command).startsWith("S ");
        const bool hit = aimedAt && hits < 2;
        hits += hit ? 1 : 0;
        const std::string problem = checkReply(rig.client, step.command, step.answer, fault, hit);
        QVERIFY2(problem.empty(), problem.c_str());
    }
}

void TestMeterSimulator::aimedFaultHitsOnlyItsCommand_data() {
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("command");
    // Left empty in the rows that are hit, where checkReply() returns without reading and never
    // looks at it.
    QTest::addColumn<QByteArray>("answer"); // when the reply is not dropped
    QTest::addColumn<bool>("hit");
    QTest::newRow("the command") << QByteArray("S 29") << QByteArray("S 29 1.5") << QByteArray() << true;
    QTest::newRow("leading zeros in the command")
        << QByteArray("S 29") << QByteArray("S 029 1.5") << QByteArray() << true;
    QTest::newRow("leading zeros in the target")
        << QByteArray("S 029") << QByteArray("S 29 1.5") << QByteArray() << true;
    QTest::newRow("a number that begins alike")
        << QByteArray("S 29") << QByteArray("S 290 1") << QByteArray("S 290 1") << false;
    QTest::newRow("a number the target begins with")
        << QByteArray("S 29") << QByteArray("S 2 1") << QByteArray("S 2 1") << false;
    QTest::newRow("a read of the number")
        << QByteArray("S 29") << QByteArray("R 29") << QByteArray("R 29 0.5") << false;
    // The command's padded number and extra sign blank do not keep it from matching the target:
    // number and value are compared, not the raw text.
    QTest::newRow("the value") << QByteArray("S 29 1.5") << QByteArray("S 029  1.5") << QByteArray() << true;
    QTest::newRow("another value") << QByteArray("S 29 1.5") << QByteArray("S 29 2.5")
                                   << QByteArray("S 29 2.5") << false;
    // The value has to match as a whole; 1 is not taken for the beginning of 1.5.
    QTest::newRow("a value that begins alike")
        << QByteArray("S 29 1") << QByteArray("S 29 1.5") << QByteArray("S 29 1.5") << false;
    QTest::newRow("every write") << QByteArray("S") << QByteArray("S 29 1.5") << QByteArray() << true;
    QTest::newRow("every write, not a read")
        << QByteArray("S") << QByteArray("R 29") << QByteArray("R 29 0.5") << false;
    QTest::newRow("every read") << QByteArray("R") << QByteArray("R 029") << QByteArray() << true;
    QTest::newRow("a read, blank after the number")
        << QByteArray("R 29 ") << QByteArray("R 29") << QByteArray() << true;
    QTest::newRow("every command") << QByteArray("") << QByteArray("R 29") << QByteArray() << true;
}

void TestMeterSimulator::aimedFaultHitsOnlyItsCommand() {
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, answer);
    QFETCH(bool, hit);
    Rig rig;
    QVERIFY2(rig.open(), rig.error.c_str());
    // The value the rows with a read of parameter 29 expect in the reply.
    rig.meter.setParam(29, "0.5");
    // In the rows that miss, the fault stays armed to the end. None of their targets matches "R
    // 065", so the second exchange is answered in every row.
    rig.meter.dropReplies(1, fromBytes(target));
    std::string problem = checkReply(rig.client, fromBytes(command), fromBytes(answer), Fault::Drop, hit);
    QVERIFY2(problem.empty(), problem.c_str());
    // A dropped reply that came after all would be read here instead.
    problem = checkReply(rig.client, "R 065", "R 65 Q-7300", Fault::Drop, false);
    QVERIFY2(problem.empty(), problem.c_str());
}

void TestMeterSimulator::aimedFaultCountRunsOut_data() {
    QTest::addColumn<int>("count");
    // One mark for each round of the loop, and a dot where the reply must come. A count of 2 hits
    // the first two rounds, -1 hits all of them, and 0 hits none.
    QTest::addColumn<QByteArray>("pattern"); // x: the reply to S 57 is dropped
    QTest::newRow("two") << 2 << QByteArray("xx...");
    QTest::newRow("until cancelled") << -1 << QByteArray("xxxxx");
    QTest::newRow("cancelled") << 0 << QByteArray(".....");
}

void TestMeterSimulator::aimedFaultCountRunsOut() {
    QFETCH(int, count);
    QFETCH(QByteArray, pattern);
    Rig rig;
    QVERIFY2(rig.open(), rig.error.c_str());
    rig.meter.dropReplies(count, "S 57");
    for (const char mark : pattern) {
        // The other commands neither use up the count nor lose their replies.
        std::string problem = checkReply(rig.client, "R 065", "R 65 Q-7300", Fault::Drop, false);
        QVERIFY2(problem.empty(), problem.c_str());
        // Sent with a padded number, while the fault was aimed at "S 57".
        problem = checkReply(rig.client, "S 057 2", "S 57 2", Fault::Drop, mark == 'x');
        QVERIFY2(problem.empty(), problem.c_str());
    }
    // Cancelled only once the meter has taken in the last command, so that it is still hit.
    QVERIFY(waitUntil([&] { return rig.meter.received().size() == std::size_t(2 * pattern.size()); }));
    // A count of 0 ends a fault that is still armed, which matters in the row with -1. In the
    // other rows nothing is left to cancel.
    rig.meter.dropReplies(0, "S 57");
    const std::string problem = checkReply(rig.client, "S 57 2", "S 57 2", Fault::Drop, false);
    QVERIFY2(problem.empty(), problem.c_str());
}

void TestMeterSimulator::unreadableTargetIsRefused_data() {
    QTest::addColumn<QByteArray>("target");
    QTest::newRow("unknown letter") << QByteArray("X 29");
    QTest::newRow("no blank after the letter") << QByteArray("S29");
    QTest::newRow("no number") << QByteArray("S x");
    QTest::newRow("letters in the number") << QByteArray("S 2x");
    QTest::newRow("negative number") << QByteArray("S -1");
    QTest::newRow("blank first") << QByteArray(" S 29");
    // Targets for a write may name a value, as "S 29 1.5" does, but a read has none to compare.
    QTest::newRow("a value for a read") << QByteArray("R 29 5");
}

void TestMeterSimulator::unreadableTargetIsRefused() {
    QFETCH(QByteArray, target);
    // The meter is never started: the target has to be checked in the call that arms the fault,
    // and the exception reaches the caller.
    sim::MeterSimulator meter;
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, meter.dropReplies(1, fromBytes(target)));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, meter.delayReplies(1, 100, fromBytes(target)));
}

void TestMeterSimulator::silenceLastsUntilLifted() {
    Rig rig;
    QVERIFY2(rig.open(), rig.error.c_str());
    // A silent meter still takes lines in and records them, which is what the wait below depends
    // on.
    rig.meter.setSilent(true);
    rig.client.send(line("R 065"));
    rig.client.send(line("S 029 1.5"));
    // Lifted only once the meter has taken both lines in.
    QVERIFY(waitUntil([&] { return rig.meter.received().size() == 2; }));
    // Lifting the silence must not release answers to the two lines heard before.
    rig.meter.setSilent(false);
    // A silenced reply that came after all would be read here instead.
    QCOMPARE(rig.client.exchange("R 023"), line("R 23 MK3 V5.21"));
    // A silent meter does not act on what it hears either.
    QVERIFY(rig.meter.param(29) != "1.5");
}

void TestMeterSimulator::goesSilentAtItsCommand() {
    Rig rig;
    QVERIFY2(rig.open(), rig.error.c_str());
    rig.client.exchange("S 024 4093"); // so the write below would change the cutoff
    // The target is given without padding and has to match "R 030" below. That command brings on
    // the silence and goes unanswered itself.
    rig.meter.goSilentAt("R 30");
    // Other commands do not trigger the silence, and this reply fixes the value that the write
    // below must not change.
    QCOMPARE(rig.client.exchange("R 029"), line("R 29 0.5"));
    rig.client.send(line("R 030"));
    rig.client.send(line("S 029 1.5"));
    rig.client.send(line("R 029"));
    QVERIFY(waitUntil([&] { return rig.meter.received().size() == 5; }));
    // Ends the silence that goSilentAt() brought on, just as it ends one set by hand.
    rig.meter.setSilent(false);
    // Nothing of what the meter heard while silent was answered or taken.
    QCOMPARE(rig.client.exchange("R 029"), line("R 29 0.5"));
    // The silence came once: the same command is answered now.
    QCOMPARE(rig.client.exchange("R 030"), line("R 30 1000"));
}

void TestMeterSimulator::recurringFaultsFollowTheReplyCount_data() {
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<int>("every");
    QTest::addColumn<QByteArray>("pattern"); // x: the reply is hit
    // Seven replies are counted from 1, so every third means the third and the sixth. Replies that
    // are hit count as well, or the second hit would come in another place.
    QTest::newRow("drop every third") << Fault::Drop << 3 << QByteArray("..x..x.");
    QTest::newRow("wrong checksum every third") << Fault::BadChecksum << 3 << QByteArray("..x..x.");
    QTest::newRow("garbage every second") << Fault::Garbage << 2 << QByteArray(".x.x.x.");
    QTest::newRow("wrong echo every fourth") << Fault::WrongEcho << 4 << QByteArray("...x...");
    QTest::newRow("wrong echo every reply") << Fault::WrongEcho << 1 << QByteArray("xxxxxxx");
    QTest::newRow("late every third") << Fault::Delay << 3 << QByteArray("..x..x.");
    QTest::newRow("split every third") << Fault::Split << 3 << QByteArray("..x..x.");
    QTest::newRow("never") << Fault::BadChecksum << 0 << QByteArray(".......");
}

void TestMeterSimulator::recurringFaultsFollowTheReplyCount() {
    QFETCH(Fault, fault);
    QFETCH(int, every);
    QFETCH(QByteArray, pattern);
    Rig rig(recurring(fault, every));
    QVERIFY2(rig.open(), rig.error.c_str());
    // Each reply tells which command it answers, so one that comes out of turn shows.
    for (int i = 0; i < int(pattern.size()); ++i) {
        // Uses parameters 301 to 307, each with a value made from its own number, such as "v301".
        const int number = 301 + i;
        rig.meter.setParam(number, "v" + std::to_string(number));
        const std::string problem = checkReply(rig.client, "R " + std::to_string(number),
                                               "R " + std::to_string(number) + " v" + std::to_string(number),
                                               fault, pattern[i] == 'x');
        QVERIFY2(problem.empty(), problem.c_str());
    }
}

void TestMeterSimulator::splitReplyArrivesInPieces() {
    Rig rig;
    QVERIFY2(rig.open(), rig.error.c_str());
    rig.meter.splitReplies(1, 3, 150);
    const std::string normal = line("R 65 Q-7300"); // 14 bytes: pieces of 5, 5 and 4
    const auto sentAt = Clock::now();
    rig.client.send(line("R 065"));
    // Asks for as many bytes as the whole reply has and waits up to 5 s. Each burst carries the
    // time it was read.
    const auto bursts = rig.client.readTimedBursts(normal.size(), 5000);
    std::string joined;
    for (const auto& burst : bursts) {
        joined += burst.bytes;
        // A late reader may find pieces run together, but no piece comes before its gap.
        const int gapsBefore = joined.size() > 10 ? 2 : joined.size() > 5 ? 1 : 0;
        // The time needed depends on how much has arrived in all: none for up to 5 bytes, one gap
        // of 150 ms for 6 to 10, and two gaps, 300 ms, beyond that.
        const double seconds = std::chrono::duration<double>(burst.at - sentAt).count();
        QVERIFY2(seconds >= gapsBefore * 0.150,
                 (std::to_string(joined.size()) + " bytes after " + std::to_string(seconds) + " s").c_str());
    }
    QCOMPARE(joined, normal);
    // The fault was armed for one reply, so this one has to be correct without it.
    QCOMPARE(rig.client.exchange("R 065"), normal);
}

void TestMeterSimulator::lateReplyArrivesAfterItsDelay() {
    Rig rig;
    QVERIFY2(rig.open(), rig.error.c_str());
    rig.meter.delayReplies(1, 400);
    const auto sentAt = Clock::now();
    QCOMPARE(rig.client.exchange("R 065"), line("R 65 Q-7300"));
    QVERIFY2(secondsSince(sentAt) >= 0.400, std::to_string(secondsSince(sentAt)).c_str());
    QCOMPARE(rig.client.exchange("R 065"), line("R 65 Q-7300"));
}

void TestMeterSimulator::pacedReplyTakesItsWireTime_data() {
    QTest::addColumn<int>("before"); // the rate of an exchange before the change; -1: none
    // With -1 the test sends nothing before it sets the rate it measures.
    QTest::newRow("set before the first command") << -1;
    QTest::newRow("changed from unpaced") << 0;
    QTest::newRow("changed from a faster rate") << 9600;
}

void TestMeterSimulator::pacedReplyTakesItsWireTime() {
    QFETCH(int, before);
    Rig rig;
    QVERIFY2(rig.open(), rig.error.c_str());
    // The exchange makes the meter send at the old rate first, so a time or rate kept from it
    // would show in the measurement.
    if (before >= 0) {
        rig.meter.setPacingBaud(before);
        QCOMPARE(rig.client.exchange("R 023"), line("R 23 MK3 V5.21"));
    }
    // The new rate holds for the very next command, however long the meter's loop has been idle.
    rig.meter.setPacingBaud(1200);
    // A byte counts as ten bits on the wire, so at 1200 baud it takes about 8.33 ms.
    const double byteSeconds = 10.0 / 1200;
    const std::string command = line("R 065");
    const std::string reply = line("R 65 Q-7300");
    const auto sentAt = Clock::now();
    rig.client.send(command);
    const auto bursts = rig.client.readTimedBursts(reply.size(), 5000);
    std::string joined;
    for (const auto& burst : bursts) {
        joined += burst.bytes;
        // No byte before the command and the reply up to it have had their wire time; a busy machine
        // only makes them later. The margin covers the rounding of the byte time to clock ticks.
        const double earliest = double(command.size() + joined.size()) * byteSeconds - 1e-4;
        const double seconds = std::chrono::duration<double>(burst.at - sentAt).count();
        QVERIFY2(seconds >= earliest, (std::to_string(joined.size()) + " bytes after " +
                                       std::to_string(seconds) + " s, not before " + std::to_string(earliest))
                                          .c_str());
    }
    QCOMPARE(joined, reply);
}

void TestMeterSimulator::outputKeepsPaceAndGaps_data() {
    // A 14 byte reply pumped at given times (microseconds after it was queued); how many bytes are out
    // after each pump. At 1200 baud a byte takes 8333 us.
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("pieces");
    QTest::addColumn<int>("gapMs");
    // Pump times in rising order; out has one entry for each, counting all bytes written so far
    // and not just those of that pump.
    QTest::addColumn<QList<int>>("at");
    QTest::addColumn<QList<int>>("out");
    QTest::newRow("unpaced, whole") << 0 << 1 << 0 << QList<int>{0} << QList<int>{14};
    // Pieces of 5, 5 and 4 bytes, due at 0, 100 and 200 ms. The pumps 1 ms before each gap ends
    // must not write anything.
    QTest::newRow("unpaced, three pieces")
        << 0 << 3 << 100 << QList<int>{0, 99000, 100000, 199000, 200000} << QList<int>{5, 5, 10, 10, 14};
    // Byte n is due at n * 8333 us: none at 8300, one at 8400, six at 50000. The last is due at
    // about 116667, between the two final pumps.
    QTest::newRow("paced, whole") << 1200 << 1 << 0 << QList<int>{0, 8300, 8400, 50000, 116600, 116700}
                                  << QList<int>{0, 0, 1, 6, 13, 14};
    // The second piece's gap counts from the pump that finished the first (at 58400 us).
    QTest::newRow("paced, two pieces")
        << 1200 << 2 << 50 << QList<int>{58300, 58400, 108400, 116700, 116800, 166700, 166800}
        << QList<int>{6, 7, 7, 7, 8, 13, 14};
}

void TestMeterSimulator::outputKeepsPaceAndGaps() {
    QFETCH(int, baud);
    QFETCH(int, pieces);
    QFETCH(int, gapMs);
    QFETCH(QList<int>, at);
    QFETCH(QList<int>, out);
    using OutClock = sim::ReplyOutput::Clock;
    // A made-up point in time. The output is told the time on every call, so the test does not
    // wait and the byte counts are exact on a busy machine too.
    const auto start = OutClock::time_point() + std::chrono::hours(1);
    const std::string reply = line("R 65 Q-7300");
    sim::ReplyOutput output;
    output.setBaud(baud, start);
    // Queued after the rate is set and with the same start time, from which the times in the table
    // count.
    output.push({reply, start, pieces, std::chrono::milliseconds(gapMs)});
    std::string wire;
    // Stands in for the port and takes whatever it is offered. Returning the full size reports
    // that nothing was left over, so blocked has to stay false.
    const sim::ReplyOutput::Writer writer = [&wire](const char* data, std::size_t size) -> long {
        wire.append(data, size);
        return long(size);
    };
    std::vector<std::string> completed;
    for (int i = 0; i < int(at.size()); ++i) {
        bool blocked = false;
        // pump() returns the replies whose last byte went out in this call. They are collected
        // over all calls to show that the reply is reported exactly once.
        for (std::string& whole : output.pump(start + std::chrono::microseconds(at[i]), writer, blocked))
            completed.push_back(std::move(whole));
        QVERIFY(!blocked);
        QVERIFY2(int(wire.size()) == out[i],
                 (std::to_string(wire.size()) + " bytes out at " + std::to_string(at[i]) + " us").c_str());
    }
    QCOMPARE(wire, reply);
    QCOMPARE(completed, std::vector<std::string>{reply});
    QVERIFY(output.empty());
}

void TestMeterSimulator::portDisappearsAndReturnsUnderItsComLink() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Only named here and not created, so registering the port has to make the directory.
    const std::string portDir = dir.filePath("ports").toStdString();
    const std::string link = portDir + "/COM4";
    struct stat info {};
    {
        Rig rig;
        QVERIFY2(rig.open(), rig.error.c_str());
        QVERIFY2(rig.meter.registerCom(portDir, 4, &rig.error), rig.error.c_str());
        QCOMPARE(rig.meter.comLinkPath(), link);
        QCOMPARE(linkTarget(link), rig.meter.devicePath());
        // The client now reaches the meter by way of the link and not by the device path that
        // open() used.
        QVERIFY(rig.client.open(link));
        QCOMPARE(rig.client.exchange("R 065"), line("R 65 Q-7300"));

        rig.meter.disappear();
        QVERIFY(rig.client.seesHangup(2000));
        // lstat() looks at the link itself and stat() at what it points to. Together they show
        // that the link stays in place while its device is gone. Only the return values count;
        // info is not read.
        QVERIFY(::lstat(link.c_str(), &info) == 0);
        QVERIFY(::stat(link.c_str(), &info) != 0); // dangling

        QVERIFY2(rig.meter.reappear(&rig.error), rig.error.c_str());
        // Without this check the next comparison would also hold for a missing link and an empty
        // path, as linkTarget() gives an empty string on failure.
        QVERIFY(!rig.meter.devicePath().empty());
        QCOMPARE(linkTarget(link), rig.meter.devicePath());
        QVERIFY(rig.client.open(link));
        QCOMPARE(rig.client.exchange("R 065"), line("R 65 Q-7300"));
    }
    // The inner block has ended, so the rig and its meter are destroyed by now.
    QVERIFY(::lstat(link.c_str(), &info) != 0); // removed with the simulator
}

void TestMeterSimulator::transcriptRecordsRawLinesBothWays() {
    Rig rig;
    QVERIFY2(rig.open(), rig.error.c_str());
    rig.client.exchange("R 065");
    // The checksum is wrong, so no answer comes, but the line must still be recorded.
    rig.client.send("R 012\r00");
    QCOMPARE(rig.client.readFor(300), std::string());
    // The meter takes the line in its own time.
    QVERIFY(waitUntil([&] { return rig.meter.received().size() == 2; }));

    const std::vector<sim::TranscriptEntry> entries = rig.meter.transcript();
    // Two lines heard and one sent. The refused line adds one entry, since it has no reply.
    QCOMPARE(entries.size(), std::size_t(3));
    const struct {
        bool fromMeter;
        std::string bytes;
    } expected[] = {{false, line("R 065")}, {true, line("R 65 Q-7300")}, {false, "R 012\r00"}};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        QCOMPARE(entries[i].fromMeter, expected[i].fromMeter);
        QCOMPARE(entries[i].bytes, expected[i].bytes);
        // Times must not run backwards from one entry to the next, and the first must not be
        // negative.
        QVERIFY(entries[i].seconds >= (i ? entries[i - 1].seconds : 0.0));
    }
    // received() and sent() give the lines with CR and checksum, even a wrong one, while
    // receivedCommands() gives the text before the CR.
    QCOMPARE(rig.meter.received(), (std::vector<std::string>{line("R 065"), "R 012\r00"}));
    QCOMPARE(rig.meter.sent(), std::vector<std::string>{line("R 65 Q-7300")});
    QCOMPARE(rig.meter.receivedCommands(), (std::vector<std::string>{"R 065", "R 012"}));
    const std::string text = sim::formatTranscript(entries);
    // One line for each entry. The L is there because QCOMPARE wants both sides to have the same
    // type, and std::count returns a signed type that is long here.
    QCOMPARE(std::count(text.begin(), text.end(), '\n'), 3L);
    // The CR appears as a backslash and an r, so a raw control character does not break up the
    // printed line.
    QVERIFY(text.find("meter R 65 Q-7300\\r") != std::string::npos);

    rig.meter.clearTranscript();
    QVERIFY(rig.meter.transcript().empty());
}

// Supplies a main() with a QCoreApplication, so the tests run without a display. The moc output is
// included below because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestMeterSimulator)
#include "test_meter_simulator.moc"
