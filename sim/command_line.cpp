/*
 * Turns the simulator's arguments into a CommandLine, or into a complaint and no result. Each
 * option that takes a value has a reader in a table; it stores the value straight into the result
 * and returns its complaint, empty when there is none. The silent and vanish windows are checked
 * against their intervals only after the last argument, because options may come in any order.
 * Apart from the parsing, RecurringWindow works out from a time in seconds whether a window is
 * open and when that next changes.
 */
#include "sim/command_line.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <map>

namespace sim {

namespace {

// from_chars rather than strtol/strtod: the C locale of the process must not decide what "0.5" means.
bool toInt(std::string_view text, int& value) {
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up: "12x" is refused, though value then already holds 12. A
    // number too large for an int is refused through the error code.
    return !text.empty() && result.ec == std::errc() && result.ptr == text.data() + text.size();
}

bool toDouble(std::string_view text, double& value) {
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also reads "inf" and "nan", which would upset the window arithmetic, so only
    // finite numbers pass.
    return !text.empty() && result.ec == std::errc() && result.ptr == text.data() + text.size() &&
           std::isfinite(value);
}

// "N=VALUE" with a non-empty left side.
bool splitAssignment(const std::string& text, std::string& left, std::string& right) {
    // Splits at the first equals sign: "3=a=b" gives "3" and "a=b", and "3=" gives an empty right
    // side. The left side can therefore hold no equals sign.
    const std::size_t eq = text.find('=');
    if (eq == std::string::npos || eq == 0)
        return false;
    left = text.substr(0, eq);
    right = text.substr(eq + 1);
    return true;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

} // namespace

// A negative after counts as not given, and the first window then opens one interval in. With
// every 60, length 5 and no after, the windows are 60 to 65, 120 to 125 and so on; the start
// belongs to the window, the end does not.
bool RecurringWindow::contains(double t) const {
    if (!enabled())
        return false;
    const double first = after >= 0 ? after : every;
    if (t < first)
        return false;
    // Without an interval there is a single window, and this also keeps the division below from
    // dividing by zero.
    if (every <= 0)
        return t < first + length;
    // Finds the start of the latest window at or before t. With first 10 and every 60, t = 72
    // gives floor(62 / 60) = 1 and a start of 70, so a window of length 5 is open.
    const double start = first + std::floor((t - first) / every) * every;
    return t < start + length;
}

// Gives the next time after t at which contains changes its answer, or infinity when none is left.
// Both must work out the windows alike, or a caller waiting for the change would wake at the wrong
// time.
double RecurringWindow::nextChange(double t) const {
    constexpr double never = std::numeric_limits<double>::infinity();
    if (!enabled())
        return never;
    const double first = after >= 0 ? after : every;
    if (t < first)
        return first;
    if (every <= 0)
        return t < first + length ? first + length : never;
    const double start = first + std::floor((t - first) / every) * every;
    // With first 10, every 60 and length 5, t = 72 gives the closing at 75, and t = 75 the next
    // opening at 130. This holds only while the length is shorter than the interval, which
    // parseCommandLine enforces.
    return t < start + length ? start + length : start + every;
}

std::optional<std::string> decodeEscapes(const std::string& text) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            bytes += text[i];
            continue;
        }
        // Steps on to the character after the backslash; a backslash that ends the text has none
        // and is refused.
        if (++i >= text.size())
            return std::nullopt;
        switch (text[i]) {
        case 'r':
            bytes += '\r';
            break;
        case 'n':
            bytes += '\n';
            break;
        case 't':
            bytes += '\t';
            break;
        case '\\':
            bytes += '\\';
            break;
        case 'x': {
            // Exactly two hex digits must follow the x. i stands on the x, so i + 2 is the second
            // digit and has to lie inside the text.
            if (i + 2 >= text.size())
                return std::nullopt;
            const int high = hexDigit(text[i + 1]);
            const int low = hexDigit(text[i + 2]);
            if (high < 0 || low < 0)
                return std::nullopt;
            // "\x41" gives 4 * 16 + 1 = 65, the letter A. i then stops on the last digit, and the
            // loop's own step moves past it.
            bytes += static_cast<char>(high * 16 + low);
            i += 2;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return bytes;
}

// Returns nothing and sets error at the first bad argument. The readers hold references to the
// local result, so they may not outlive this call.
std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& args, std::string& error) {
    CommandLine line;
    SimOptions& options = line.options;
    bool silenceLengthGiven = false;
    bool vanishLengthGiven = false;

    // Each takes the option's value and returns the complaint about it, empty when it is fine.
    using Reader = std::function<std::string(const std::string&)>;
    const auto count = [](int& target, const char* what) -> Reader {
        // The number is stored before it is checked. That does no harm, as a complaint ends the
        // parsing and the result is dropped.
        return [&target, what](const std::string& value) {
            return toInt(value, target) && target >= 0 ? std::string() : std::string(what);
        };
    };
    const auto seconds = [](double& target, bool positive, bool* given = nullptr) -> Reader {
        return [&target, positive, given](const std::string& value) {
            // Notes that the length was given on the command line, so that the check at the end
            // can tell it from one that was already set.
            if (given)
                *given = true;
            const bool ok = toDouble(value, target) && (positive ? target > 0 : target >= 0);
            return ok ? std::string()
                      : std::string(positive ? "takes a number of seconds above 0"
                                             : "takes a number of seconds, 0 or more");
        };
    };
    const std::map<std::string, Reader> readers = {
        {"--com",
         [&](const std::string& value) {
             return toInt(value, line.com) && line.com >= 1 && line.com <= 255
                        ? std::string()
                        : std::string("takes a number from 1 to 255");
         }},
        {"--port-dir",
         [&](const std::string& value) {
             line.portDir = value;
             return std::string();
         }},
        {"--baud", count(options.paceBaud, "takes a baud rate, or 0 for an unpaced wire")},
        {"--model",
         [&](const std::string& value) {
             options.modelText = value;
             return std::string();
         }},
        {"--version-text",
         [&](const std::string& value) {
             options.versionText = value;
             return std::string();
         }},
        {"--password",
         [&](const std::string& value) {
             std::string password;
             std::string level;
             int n = 0;
             if (!splitAssignment(value, password, level) || !toInt(level, n))
                 return std::string("takes PW=LEVEL");
             // A password given twice keeps its last level.
             options.passwords[password] = n;
             return std::string();
         }},
        {"--param",
         [&](const std::string& value) {
             std::string number;
             std::string text;
             int n = 0;
             if (!splitAssignment(value, number, text) || !toInt(number, n))
                 return std::string("takes N=VALUE");
             // Appended in command-line order, in the same list that --nan uses, so a number given
             // twice stays in it twice.
             line.params.emplace_back(n, text);
             return std::string();
         }},
        {"--nan",
         [&](const std::string& value) {
             int n = 0;
             if (!toInt(value, n))
                 return std::string("takes a parameter number");
             line.params.emplace_back(n, "NaN");
             return std::string();
         }},
        {"--read-only",
         [&](const std::string& value) {
             int n = 0;
             if (!toInt(value, n))
                 return std::string("takes a parameter number");
             line.readOnly.push_back(n);
             return std::string();
         }},
        {"--zero-seconds", seconds(options.zeroCountdownSeconds, true)},
        {"--drop-every", count(options.dropEvery, "takes a reply count, or 0 for never")},
        {"--late-every", count(options.lateEvery, "takes a reply count, or 0 for never")},
        {"--late-ms", count(options.lateMs, "takes a number of milliseconds")},
        {"--bad-checksum-every", count(options.badChecksumEvery, "takes a reply count, or 0 for never")},
        {"--split-every", count(options.splitEvery, "takes a reply count, or 0 for never")},
        {"--split-pieces",
         [&](const std::string& value) {
             return toInt(value, options.splitPieces) && options.splitPieces >= 2
                        ? std::string()
                        : std::string("takes a number of pieces, 2 or more");
         }},
        {"--split-gap-ms", count(options.splitGapMs, "takes a number of milliseconds")},
        {"--garbage-every", count(options.garbageEvery, "takes a reply count, or 0 for never")},
        {"--garbage",
         [&](const std::string& value) {
             // Malformed escapes and text that decodes to no bytes are told apart, so each gets
             // its own complaint.
             const std::optional<std::string> bytes = decodeEscapes(value);
             if (!bytes)
                 return std::string("takes text in which a backslash starts \\r, \\n, \\t, \\\\ or \\xNN");
             if (bytes->empty())
                 return std::string("takes at least one byte");
             options.garbageBytes = *bytes;
             return std::string();
         }},
        {"--wrong-echo-every", count(options.wrongEchoEvery, "takes a reply count, or 0 for never")},
        {"--silent-every", seconds(line.silence.every, true)},
        {"--silent-after", seconds(line.silence.after, false)},
        {"--silent-for", seconds(line.silence.length, true, &silenceLengthGiven)},
        {"--vanish-every", seconds(line.vanish.every, true)},
        {"--vanish-after", seconds(line.vanish.after, false)},
        {"--vanish-for", seconds(line.vanish.length, true, &vanishLengthGiven)},
        {"--transcript",
         [&](const std::string& value) {
             line.transcriptFile = value;
             return std::string();
         }},
    };

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            // Returns at once: arguments after this one are not read, and the window checks are
            // skipped.
            line.help = true;
            return line;
        }
        if (arg == "--version") {
            line.version = true;
            return line;
        }
        if (arg == "--no-checksum") {
            options.checksums = false;
            continue;
        }
        const auto reader = readers.find(arg);
        if (reader == readers.end()) {
            error = "unknown option: " + arg;
            return std::nullopt;
        }
        if (i + 1 >= args.size()) {
            error = arg + " needs a value";
            return std::nullopt;
        }
        // The next argument is taken as the value whatever it looks like, so "--port-dir --help"
        // names a folder called "--help".
        const std::string& value = args[++i];
        if (const std::string complaint = reader->second(value); !complaint.empty()) {
            // Reads as one sentence, for example: --com takes a number from 1 to 255, not "300".
            error = arg + " " + complaint + ", not " + quoted(value);
            return std::nullopt;
        }
    }

    const struct {
        const RecurringWindow& window;
        bool lengthGiven;
        const char* name;
    } windows[] = {{line.silence, silenceLengthGiven, "silent"}, {line.vanish, vanishLengthGiven, "vanish"}};
    for (const auto& w : windows) {
        const std::string name = w.name;
        // Only a length the user gave is complained about; one that was merely already set says
        // nothing about what was wanted.
        if (w.lengthGiven && !w.window.enabled()) {
            error = "--" + name + "-for needs --" + name + "-every or --" + name + "-after";
            return std::nullopt;
        }
        // A window as long as its interval would never close, and nextChange would give wrong
        // times. Every 10 with a length of 10 is refused, while a single window without an
        // interval may have any length. The test also applies to a length that was not given on
        // the command line.
        if (w.window.every > 0 && w.window.length >= w.window.every) {
            error = "--" + name + "-for must be shorter than --" + name + "-every";
            return std::nullopt;
        }
    }
    return line;
}

} // namespace sim
