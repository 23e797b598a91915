#pragma once

// The meter's line protocol as seen from the meter: assembling command lines from the byte stream,
// taking them apart, and writing replies.

#include <optional>
#include <string>
#include <string_view>

namespace sim {

struct Command {
    char letter = 'R';      // 'R' reads, 'S' writes
    int number = 0;         // leading zeros dropped; may exceed 700 (the meter then stays silent)
    std::string value;      // for 'S': the text after the number's blank, outer blanks trimmed
    std::string text;       // the line from the letter up to the CR, as received
    std::size_t cmdLen = 0; // bytes on the wire, checksum included
};

struct Reply {
    char letter = 'R';
    int number = 0;
    std::string value;
};

// Splits the incoming byte stream into lines: a line ends at its CR, or two bytes later while
// checksums are on.
class LineAssembler {
public:
    void setChecksums(bool on) { checksums_ = on; }
    void feed(std::string_view bytes) { buffer_.append(bytes); }
    std::optional<std::string> next();
    bool hasPartial() const { return !buffer_.empty(); }
    std::string takePartial();
    void clear() { buffer_.clear(); }

private:
    std::string buffer_;
    bool checksums_ = true;
};

// The command in a raw line, or nothing when the line is not one the meter answers (bad checksum, no
// "R "/"S " start, a number that is not followed by a blank or the CR, a write without its blank).
// Bytes before the letter (line noise, a stray checksum) are skipped.
std::optional<Command> parseCommand(const std::string& raw, bool checksums);

// "R 12 71.5" + CR (+ checksum).
std::string formatReply(const Reply& reply, bool checksums);

// A checksum that differs from the right one, still two hex digits.
std::string wrongChecksum(const std::string& right);

} // namespace sim
