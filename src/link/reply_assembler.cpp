/*
 * Gathers bytes in pending_ until they form a whole reply, then moves them to reply_ and judges
 * the checksum once; take() makes room for the next.
 */
#include "link/reply_assembler.h"

#include "link/line_format.h"

// With checksums, "R 059\r43" has its CR at index 5 and so needs 8 characters.
bool ReplyAssembler::IsWhole(const QByteArray& buffer, bool checksums) {
    const qsizetype cr = buffer.indexOf('\r');
    return cr >= 0 && (!checksums || buffer.size() >= cr + 3);
}

ReplyAssembler::Status ReplyAssembler::feed(const QByteArray& bytes) {
    pending_ += bytes;
    if (status_ != Status::Incomplete || !IsWhole(pending_, checksums_))
        return status_;
    reply_.swap(pending_);
    pending_.clear();
    status_ = !checksums_ || ReplyChecksumOk(reply_) ? Status::Ok : Status::ChecksumError;
    return status_;
}

// pending_ is kept, and is tested for a whole reply only by the next feed().
QByteArray ReplyAssembler::take() {
    QByteArray out;
    out.swap(reply_);
    status_ = Status::Incomplete;
    return out;
}

void ReplyAssembler::clear() {
    reply_.clear();
    pending_.clear();
    status_ = Status::Incomplete;
}
