// What q7300sim makes of its arguments, and the windows in which it keeps the meter silent or away.

#include "sim/command_line.h"
#include "support/locale_scope.h"

#include <QByteArray>
#include <QStringList>
#include <QTest>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace {

// Checks how the simulator's arguments become settings, which ones are refused and with what
// message, and how its escapes and time windows work. For accepted arguments, a row names an entry
// of kFields, which writes one part of the parsed settings as text, so a single test body serves
// options of different types. Refused arguments are checked by a piece of the error message.
// decodeEscapes and RecurringWindow are also called directly, without the parser.
std::vector<std::string> toArgs(const QStringList& list) {
    std::vector<std::string> args;
    for (const QString& arg : list)
        args.push_back(arg.toStdString());
    return args;
}

// Goes by the string's length, so zero bytes are kept: the bytes 0 and 255 give "00 ff".
std::string hex(const std::string& bytes) {
    return QByteArray::fromStdString(bytes).toHex(' ').toStdString();
}

// Writes the shortest usual form with a point, whatever the locale: 5.0 gives "5" and 0.25 gives
// "0.25". std::to_string would give "5.000000" and follow the C locale.
std::string number(double value) {
    return QByteArray::number(value).toStdString();
}

// Start, period and length in that order, so "-1/60/5" has no start of its own, comes every 60
// seconds and lasts 5.
std::string window(const sim::RecurringWindow& w) {
    return number(w.after) + "/" + number(w.every) + "/" + number(w.length);
}

// The settings a row looks at, each written as text.
const std::map<std::string, std::function<std::string(const sim::CommandLine&)>> kFields = {
    {"com", [](const sim::CommandLine& c) { return std::to_string(c.com); }},
    {"baud", [](const sim::CommandLine& c) { return std::to_string(c.options.paceBaud); }},
    {"drop", [](const sim::CommandLine& c) { return std::to_string(c.options.dropEvery); }},
    {"late",
     [](const sim::CommandLine& c) {
         return std::to_string(c.options.lateEvery) + "/" + std::to_string(c.options.lateMs);
     }},
    {"bad checksum", [](const sim::CommandLine& c) { return std::to_string(c.options.badChecksumEvery); }},
    {"split",
     [](const sim::CommandLine& c) {
         return std::to_string(c.options.splitEvery) + "/" + std::to_string(c.options.splitPieces) + "/" +
                std::to_string(c.options.splitGapMs);
     }},
    {"garbage",
     [](const sim::CommandLine& c) {
         // The bytes are shown in hex because they may be zero or unprintable.
         return std::to_string(c.options.garbageEvery) + "/" + hex(c.options.garbageBytes);
     }},
    {"wrong echo", [](const sim::CommandLine& c) { return std::to_string(c.options.wrongEchoEvery); }},
    {"zero seconds", [](const sim::CommandLine& c) { return number(c.options.zeroCountdownSeconds); }},
    {"silence", [](const sim::CommandLine& c) { return window(c.silence); }},
    {"vanish", [](const sim::CommandLine& c) { return window(c.vanish); }},
    {"passwords",
     [](const sim::CommandLine& c) {
         std::string all;
         // Comes out in the order the container holds, which is not the order given: the row below
         // passes alpha first and expects "?" first. Each entry ends with a space, the last one
         // too.
         for (const auto& [password, level] : c.options.passwords)
             all += password + "=" + std::to_string(level) + " ";
         return all;
     }},
    {"params",
     [](const sim::CommandLine& c) {
         std::string all;
         // Unlike the passwords, these must come out in the order they were given, so the expected
         // text has 29 before 12.
         for (const auto& [n, value] : c.params)
             all += std::to_string(n) + "=" + value + " ";
         return all;
     }},
};

} // namespace

// Each slot ending in _data fills the table for the slot of the same name without the ending; the
// comma locale test has no table and runs once.
class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    void optionsReachTheSettings_data();
    void optionsReachTheSettings();
    void badValuesAreRefused_data();
    void badValuesAreRefused();
    void numbersAreReadTheSameUnderACommaLocale();
    void escapesStandForBytes_data();
    void escapesStandForBytes();
    void windowsComeAndGo_data();
    void windowsComeAndGo();
};

// The field column must be a key of kFields, since the test looks it up with at(), which throws
// for an unknown name.
void TestCommandLine::optionsReachTheSettings_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("nothing asked: no recurring fault")
        << QStringList{} << QByteArray("bad checksum") << QByteArray("0");
    // A start of -1 and a period of 0 together mean that the window never comes; the length keeps
    // its default of 5.
    QTest::newRow("nothing asked: no silence")
        << QStringList{} << QByteArray("silence") << QByteArray("-1/0/5");
    // Leading zeros do not make the number octal.
    QTest::newRow("com") << QStringList{"--com", "007"} << QByteArray("com") << QByteArray("7");
    QTest::newRow("baud 0 is unpaced") << QStringList{"--baud", "0"} << QByteArray("baud") << QByteArray("0");
    QTest::newRow("drop") << QStringList{"--drop-every", "5"} << QByteArray("drop") << QByteArray("5");
    QTest::newRow("late") << QStringList{"--late-every", "4", "--late-ms", "900"} << QByteArray("late")
                          << QByteArray("4/900");
    QTest::newRow("bad checksum") << QStringList{"--bad-checksum-every", "3"} << QByteArray("bad checksum")
                                  << QByteArray("3");
    QTest::newRow("split, default pieces and gap")
        << QStringList{"--split-every", "6"} << QByteArray("split") << QByteArray("6/2/20");
    // The pieces come before the option that turns splitting on, so the order of the options must
    // not matter. A gap of 0 is allowed.
    QTest::newRow("split in pieces") << QStringList{"--split-pieces", "4", "--split-every", "2",
                                                    "--split-gap-ms", "0"}
                                     << QByteArray("split") << QByteArray("2/4/0");
    QTest::newRow("garbage, default bytes")
        << QStringList{"--garbage-every", "9"} << QByteArray("garbage") << QByteArray("9/00 ff");
    // The doubled backslashes are C++'s own. The parser sees a, \r, \x00, \xfE and \\, which
    // become 61 0d 00 fe 5c.
    QTest::newRow("garbage with escapes")
        << QStringList{"--garbage-every", "2", "--garbage", "a\\r\\x00\\xfE\\\\"} << QByteArray("garbage")
        << QByteArray("2/61 0d 00 fe 5c");
    QTest::newRow("wrong echo") << QStringList{"--wrong-echo-every", "1"} << QByteArray("wrong echo")
                                << QByteArray("1");
    QTest::newRow("zero countdown with decimals")
        << QStringList{"--zero-seconds", "2.5"} << QByteArray("zero seconds") << QByteArray("2.5");
    QTest::newRow("silence, default length")
        << QStringList{"--silent-every", "60"} << QByteArray("silence") << QByteArray("-1/60/5");
    QTest::newRow("silence in parts of seconds")
        << QStringList{"--silent-every", "1.5", "--silent-for", "0.25"} << QByteArray("silence")
        << QByteArray("-1/1.5/0.25");
    // A start of 0 is a real start, at once, and differs from the default of -1.
    QTest::newRow("silence from the start") << QStringList{"--silent-after", "0", "--silent-for", "3"}
                                            << QByteArray("silence") << QByteArray("0/0/3");
    // With a period of 0 the window comes a single time, after 10 seconds.
    QTest::newRow("vanish once") << QStringList{"--vanish-after", "10"} << QByteArray("vanish")
                                 << QByteArray("10/0/5");
    QTest::newRow("vanish again and again")
        << QStringList{"--vanish-after", "10", "--vanish-every", "30", "--vanish-for", "8"}
        << QByteArray("vanish") << QByteArray("10/30/8");
    // As soon as one password is given the built-in ones are gone, so just these two are left.
    QTest::newRow("passwords replace the factory set")
        << QStringList{"--password", "alpha=3", "--password", "?=0"} << QByteArray("passwords")
        << QByteArray("?=0 alpha=3 ");
    // --nan 12 is stored as the text NaN for parameter 12, in its place among the others, and
    // "45=" gives an empty value instead of an error.
    QTest::newRow("params keep their order and text")
        << QStringList{"--param", "29=1.5", "--nan", "12", "--param", "45="} << QByteArray("params")
        << QByteArray("29=1.5 12=NaN 45= ");
}

void TestCommandLine::optionsReachTheSettings() {
    QFETCH(QStringList, args);
    QFETCH(QByteArray, field);
    QFETCH(QByteArray, expected);
    std::string error;
    const auto line = sim::parseCommandLine(toArgs(args), error);
    // Must come before the next checks, which read through the result; on failure it prints the
    // parser's own message.
    QVERIFY2(line, error.c_str());
    QVERIFY(!line->help);
    QCOMPARE(QByteArray::fromStdString(kFields.at(field.toStdString())(*line)), expected);
}

// Most complaints start with the option's name, so a row also shows that the right option was
// blamed.
void TestCommandLine::badValuesAreRefused_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("complaint"); // part of the message
    // --drop is the start of --drop-every, but options are not completed from a part of their
    // name.
    QTest::newRow("unknown option") << QStringList{"--drop"} << QByteArray("unknown option: --drop");
    QTest::newRow("value missing") << QStringList{"--com", "3", "--late-ms"}
                                   << QByteArray("--late-ms needs a value");
    QTest::newRow("com out of range") << QStringList{"--com", "256"} << QByteArray("--com takes");
    QTest::newRow("negative count") << QStringList{"--split-every", "-2"}
                                    << QByteArray("--split-every takes");
    QTest::newRow("count with decimals")
        << QStringList{"--bad-checksum-every", "1.5"} << QByteArray("--bad-checksum-every takes");
    // The whole text has to be a number; reading the leading 3 and dropping the x is not enough.
    QTest::newRow("count with text after it")
        << QStringList{"--wrong-echo-every", "3x"} << QByteArray("--wrong-echo-every takes");
    QTest::newRow("empty count") << QStringList{"--garbage-every", ""} << QByteArray("--garbage-every takes");
    QTest::newRow("one piece") << QStringList{"--split-pieces", "1"} << QByteArray("--split-pieces takes");
    QTest::newRow("negative gap") << QStringList{"--split-gap-ms", "-1"}
                                  << QByteArray("--split-gap-ms takes");
    // The option itself refuses an empty text: decodeEscapes accepts one, as its own table shows.
    QTest::newRow("no garbage") << QStringList{"--garbage", ""} << QByteArray("--garbage takes");
    QTest::newRow("unknown escape") << QStringList{"--garbage", "\\q"} << QByteArray("--garbage takes");
    QTest::newRow("short hex escape") << QStringList{"--garbage", "ab\\x4"} << QByteArray("--garbage takes");
    QTest::newRow("no hex after \\x") << QStringList{"--garbage", "\\xg0"} << QByteArray("--garbage takes");
    QTest::newRow("backslash at the end")
        << QStringList{"--garbage", "ab\\"} << QByteArray("--garbage takes");
    QTest::newRow("no countdown") << QStringList{"--zero-seconds", "0"} << QByteArray("--zero-seconds takes");
    QTest::newRow("comma for a point")
        << QStringList{"--zero-seconds", "1,5"} << QByteArray("--zero-seconds takes");
    // Number readers such as strtod accept "nan" and "inf", so both need a refusal. A NaN also
    // slips past a plain range check like value <= 0, because every such comparison with it is
    // false.
    QTest::newRow("not a number") << QStringList{"--silent-every", "nan"}
                                  << QByteArray("--silent-every takes");
    QTest::newRow("infinite") << QStringList{"--vanish-after", "inf"} << QByteArray("--vanish-after takes");
    // -1 marks "no start" inside the settings, but it cannot be asked for from outside.
    QTest::newRow("negative start") << QStringList{"--silent-after", "-1"}
                                    << QByteArray("--silent-after takes");
    QTest::newRow("no silence length")
        << QStringList{"--silent-every", "10", "--silent-for", "0"} << QByteArray("--silent-for takes");
    // A length without a start or a period would describe a window that never comes, so it is
    // refused rather than ignored.
    QTest::newRow("silence length alone")
        << QStringList{"--silent-for", "3"} << QByteArray("--silent-for needs --silent-every");
    // Windows of 2 seconds every 2 seconds would leave no time between them, so an equal length is
    // refused as well as a longer one.
    QTest::newRow("silence as long as its period") << QStringList{"--silent-every", "2", "--silent-for", "2"}
                                                   << QByteArray("shorter than --silent-every");
    QTest::newRow("vanishing longer than its period")
        << QStringList{"--vanish-every", "5", "--vanish-for", "6"}
        << QByteArray("shorter than --vanish-every");
    QTest::newRow("vanish length alone")
        << QStringList{"--vanish-for", "3"} << QByteArray("--vanish-for needs --vanish-every");
}

void TestCommandLine::badValuesAreRefused() {
    QFETCH(QStringList, args);
    QFETCH(QByteArray, complaint);
    std::string error;
    QVERIFY(!sim::parseCommandLine(toArgs(args), error));
    QVERIFY2(QByteArray::fromStdString(error).contains(complaint), error.c_str());
}

void TestCommandLine::numbersAreReadTheSameUnderACommaLocale() {
    // Declared outside the inner block so that the result outlives the changed locale.
    std::optional<sim::CommandLine> line;
    std::string error;
    {
        // The comma locale is in force only while the arguments are parsed. Read by its rules,
        // "2.5" would stop at the point and give 2. Where no such locale is installed the test is
        // skipped.
        DECIMAL_COMMA_OR_SKIP(comma);
        line = sim::parseCommandLine({"--zero-seconds", "2.5", "--silent-every", "7.25"}, error);
    }
    QVERIFY2(line, error.c_str());
    QCOMPARE(line->options.zeroCountdownSeconds, 2.5);
    QCOMPARE(line->silence.every, 7.25);
}

void TestCommandLine::escapesStandForBytes_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("plain") << QByteArray("abc") << true << QByteArray("abc");
    QTest::newRow("control characters") << QByteArray("\\r\\n\\t") << true << QByteArray("\r\n\t");
    QTest::newRow("backslash") << QByteArray("a\\\\b") << true << QByteArray("a\\b");
    // The length of 3 is given because the first byte is zero; without it QByteArray would stop
    // there and hold nothing.
    QTest::newRow("hex, either case")
        << QByteArray("\\x00\\xFF\\x7e") << true << QByteArray("\x00\xFF\x7E", 3);
    // Exactly two digits belong to the escape: \x41 is A, and the 4 after it stays a plain
    // character.
    QTest::newRow("hex digits after the two") << QByteArray("\\x414") << true << QByteArray("A4");
    QTest::newRow("empty") << QByteArray("") << true << QByteArray("");
    QTest::newRow("unknown escape") << QByteArray("\\0") << false << QByteArray();
    QTest::newRow("one hex digit") << QByteArray("\\xA") << false << QByteArray();
    QTest::newRow("lone backslash") << QByteArray("\\") << false << QByteArray();
}

void TestCommandLine::escapesStandForBytes() {
    QFETCH(QByteArray, text);
    QFETCH(bool, valid);
    QFETCH(QByteArray, bytes);
    const std::optional<std::string> decoded = sim::decodeEscapes(text.toStdString());
    // Valid and empty differ from invalid: the empty text decodes to an empty string, a bad escape
    // to no value.
    QCOMPARE(decoded.has_value(), valid);
    if (valid)
        QCOMPARE(QByteArray::fromStdString(*decoded), bytes);
}

// Times are in seconds from the start. A window includes its first moment and excludes its last,
// and next is the nearest later time at which the state changes.
void TestCommandLine::windowsComeAndGo_data() {
    QTest::addColumn<double>("after");
    QTest::addColumn<double>("every");
    QTest::addColumn<double>("length");
    QTest::addColumn<double>("t");
    QTest::addColumn<bool>("inside");
    QTest::addColumn<double>("next"); // infinity: never changes again
    const double never = std::numeric_limits<double>::infinity();
    // Without a start of its own, the first window begins after one full period, at 10 and not at
    // 0.
    QTest::newRow("every: before the first") << -1.0 << 10.0 << 2.0 << 0.0 << false << 10.0;
    QTest::newRow("every: first begins") << -1.0 << 10.0 << 2.0 << 10.0 << true << 12.0;
    QTest::newRow("every: first about to end") << -1.0 << 10.0 << 2.0 << 11.9 << true << 12.0;
    // 12 is already outside, and the next change is the start of the second window at 20.
    QTest::newRow("every: first over") << -1.0 << 10.0 << 2.0 << 12.0 << false << 20.0;
    // The third window runs from 30 to 32.
    QTest::newRow("every: in the third") << -1.0 << 10.0 << 2.0 << 31.0 << true << 32.0;
    QTest::newRow("once: before") << 3.0 << 0.0 << 2.0 << 1.0 << false << 3.0;
    QTest::newRow("once: inside") << 3.0 << 0.0 << 2.0 << 4.0 << true << 5.0;
    // The moment a single window ends, nothing more will change, which is told as infinity.
    QTest::newRow("once: over for good") << 3.0 << 0.0 << 2.0 << 5.0 << false << never;
    QTest::newRow("from the start") << 0.0 << 0.0 << 2.0 << 0.0 << true << 2.0;
    // The start sets where the period counts from: windows begin at 4, 14 and 24. The second lasts
    // from 14 to 15.5, so 14.5 is inside, and at 16 the next change is 24.
    QTest::newRow("after, then every: second") << 4.0 << 10.0 << 1.5 << 14.5 << true << 15.5;
    QTest::newRow("after, then every: between") << 4.0 << 10.0 << 1.5 << 16.0 << false << 24.0;
    QTest::newRow("none") << -1.0 << 0.0 << 5.0 << 7.0 << false << never;
}

void TestCommandLine::windowsComeAndGo() {
    QFETCH(double, after);
    QFETCH(double, every);
    QFETCH(double, length);
    QFETCH(double, t);
    QFETCH(bool, inside);
    QFETCH(double, next);
    sim::RecurringWindow window;
    window.after = after;
    window.every = every;
    window.length = length;
    QCOMPARE(window.contains(t), inside);
    QCOMPARE(window.nextChange(t), next);
    // Just before the change the state is still the same; at the change it flips.
    if (std::isfinite(next)) {
        // Tied to nextChange this way, contains must change at exactly the time that was foretold,
        // neither earlier nor later. Rows that never change again are left out, as there is no
        // such moment to look at.
        QCOMPARE(window.contains(next - 1e-6), inside);
        QCOMPARE(window.contains(next), !inside);
    }
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_command_line.moc"
