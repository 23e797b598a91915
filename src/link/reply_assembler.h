#pragma once

#include <QByteArray>

// Collects the characters of one reply as they arrive, in any pieces. A reply is whole at its first
// carriage return, and with checksums once the two checksum characters after it are in too; characters
// that arrive with it beyond those stay part of the reply, as the meter's line rule has it.
class ReplyAssembler {
public:
    enum class Status {
        Incomplete,    // no whole reply yet
        Ok,            // whole, and its checksum holds (or checksums are off)
        ChecksumError, // whole, but the checksum does not match the line
    };

    explicit ReplyAssembler(bool checksums = true) : checksums_(checksums) {}

    void setChecksums(bool on) { checksums_ = on; }
    // Adds what arrived. Once whole the reply is kept until take() or clear(); more characters are added
    // to what is pending after it.
    Status feed(const QByteArray& bytes);
    Status status() const { return status_; }
    // The whole reply as received (CR and checksum included), leaving the assembler empty for the next.
    QByteArray take();
    // What arrived: the whole reply when there is one, else the pieces so far.
    QByteArray received() const { return status_ == Status::Incomplete ? pending_ : reply_ + pending_; }
    void clear();

    // Whether a buffer holds a whole reply under the line rule.
    static bool IsWhole(const QByteArray& buffer, bool checksums);

private:
    bool checksums_;
    Status status_ = Status::Incomplete;
    QByteArray reply_;
    QByteArray pending_;
};
