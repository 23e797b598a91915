/*
 * Turns the host's bytes into commands and the meter's replies into bytes, and renders the
 * recorded traffic as text. Input collects in LineAssembler until a full line is there;
 * parseCommand() then checks that line and takes it apart, and formatReply() builds an answer. The
 * assembler and the parser need the same checksum setting, because one decides how many bytes
 * follow the CR and the other looks for them there.
 */
#include "sim/wire_format.h"

#include "sim/meter_model.h"
#include "sim/meter_simulator.h"

#include <cctype>
#include <cstdio>

namespace sim {

// XOR of the bytes up to and including the first CR, so a line may be passed with its checksum
// still attached. "R 1" + CR: 52 ^ 20 ^ 31 ^ 0D = 4E in hex.
std::string checksumOf(const std::string& line) {
    unsigned x = 0;
    for (char c : line) {
        x ^= static_cast<unsigned char>(c);
        if (c == '\r')
            break;
    }
    static const char digits[] = "0123456789ABCDEF";
    return std::string{digits[x >> 4], digits[x & 0xF]};
}

// Needs two digits as input. Changing only the second is enough: "4E" becomes "40" and "40"
// becomes "41".
std::string wrongChecksum(const std::string& right) {
    std::string wrong = right;
    wrong[1] = wrong[1] == '0' ? '1' : '0';
    return wrong;
}

std::optional<std::string> LineAssembler::next() {
    const std::size_t cr = buffer_.find('\r');
    if (cr == std::string::npos)
        return std::nullopt;
    const std::size_t end = checksums_ ? cr + 3 : cr + 1;
    // The CR can arrive before its checksum. Nothing is consumed then, and a later call finds the
    // line once the rest has been fed.
    if (buffer_.size() < end)
        return std::nullopt;
    std::string line = buffer_.substr(0, end);
    buffer_.erase(0, end);
    return line;
}

std::string LineAssembler::takePartial() {
    std::string partial;
    partial.swap(buffer_);
    return partial;
}

namespace {

// Ignores case, so a host may send its checksum as "4e" or "4E".
bool sameHex(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string trimBlanks(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::string();
    const std::size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

} // namespace

std::optional<Command> parseCommand(const std::string& raw, bool checksums) {
    const std::size_t cr = raw.find('\r');
    if (cr == std::string::npos)
        return std::nullopt;
    if (checksums && (raw.size() < cr + 3 || !sameHex(raw.substr(cr + 1, 2), checksumOf(raw))))
        return std::nullopt;
    const std::string body = raw.substr(0, cr);

    std::size_t start = 0;
    // Stops at the first R or S followed by a blank: in "4ER 12" the scan passes '4' and 'E' and
    // start becomes 2.
    while (start + 1 < body.size() && !((body[start] == 'R' || body[start] == 'S') && body[start + 1] == ' '))
        ++start;
    if (start + 1 >= body.size())
        return std::nullopt;

    Command command;
    command.letter = body[start];
    command.text = body.substr(start);
    // Skipped bytes before the letter are not counted: "R 1" + CR + "4E" gives 6.
    command.cmdLen = raw.size() - start;

    std::size_t pos = start + 2;
    const std::size_t digitsStart = pos;
    long long number = 0;
    while (pos < body.size() && std::isdigit(static_cast<unsigned char>(body[pos]))) {
        // Digits past this bound are read over but not added, so the number ends at 9999999 at
        // most and fits an int.
        if (number < 1000000)
            number = number * 10 + (body[pos] - '0');
        ++pos;
    }
    if (pos == digitsStart)
        return std::nullopt;
    command.number = static_cast<int>(number);

    if (command.letter == 'R') {
        // The program sends some reads with a trailing blank ("R 105 "); anything after a blank is ignored.
        if (pos < body.size() && body[pos] != ' ')
            return std::nullopt;
        return command;
    }
    // "S 12" is refused, while "S 12 " is a write of an empty value.
    if (pos >= body.size() || body[pos] != ' ')
        return std::nullopt;
    command.value = trimBlanks(body.substr(pos + 1));
    return command;
}

std::string formatReply(const Reply& reply, bool checksums) {
    std::string line;
    line += reply.letter;
    line += ' ';
    line += std::to_string(reply.number);
    // A meter with nothing to report for a parameter answers a read with the bare echo.
    if (reply.letter != 'R' || !reply.value.empty()) {
        line += ' ';
        line += reply.value;
    }
    line += '\r';
    // Has to follow the CR, which is part of the sum.
    if (checksums)
        line += checksumOf(line);
    return line;
}

std::string formatTranscript(const std::vector<TranscriptEntry>& entries) {
    std::string out;
    for (const TranscriptEntry& entry : entries) {
        out += numberText(entry.seconds, 6);
        out += entry.fromMeter ? " meter " : " host  ";
        for (char c : entry.bytes) {
            const auto byte = static_cast<unsigned char>(c);
            // Escaping CR, backslash and unprintable bytes keeps each entry on one line and
            // unambiguous; a line feed appears as \x0A.
            if (c == '\r') {
                out += "\\r";
            } else if (c == '\\') {
                out += "\\\\";
            } else if (byte < 0x20 || byte >= 0x7F) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", byte);
                out += hex;
            } else {
                out += c;
            }
        }
        out += '\n';
    }
    return out;
}

} // namespace sim
