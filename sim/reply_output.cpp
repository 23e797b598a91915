#include "sim/reply_output.h"

#include <algorithm>
#include <cerrno>

namespace sim {

namespace {

// Paced bytes leave in small bursts rather than one write per byte; the pace stays right on average
// because each burst carries exactly the bytes whose wire time has passed.
constexpr std::chrono::microseconds kPaceGranularity{500};

} // namespace

ReplyOutput::Clock::duration ReplyOutput::byteTime() const {
    if (baud_ <= 0)
        return Clock::duration::zero();
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(10.0 / baud_));
}

void ReplyOutput::setBaud(int baud, Clock::time_point now) {
    baud = std::max(baud, 0);
    if (baud == baud_)
        return;
    baud_ = baud;
    // A piece already on the wire continues at the new pace from here.
    if (started_)
        headStart_ = now - static_cast<long>(written_) * byteTime();
    wireFree_ = now;
}

void ReplyOutput::push(Outgoing reply) {
    if (reply.bytes.empty())
        return;
    const std::size_t size = reply.bytes.size();
    const std::size_t count =
        std::clamp<std::size_t>(static_cast<std::size_t>(std::max(reply.pieces, 1)), 1, size);
    std::size_t offset = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t length = size / count + (i < size % count ? 1 : 0);
        Piece piece;
        piece.bytes = reply.bytes.substr(offset, length);
        piece.notBefore = reply.notBefore;
        piece.gap = reply.gap;
        piece.continuation = i > 0;
        if (i + 1 == count)
            piece.whole = reply.bytes;
        pieces_.push_back(std::move(piece));
        offset += length;
    }
}

void ReplyOutput::clear() {
    pieces_.clear();
    started_ = false;
    written_ = 0;
}

ReplyOutput::Clock::time_point ReplyOutput::dueOf(const Piece& piece) const {
    return baud_ > 0 ? std::max(piece.notBefore, wireFree_) : piece.notBefore;
}

std::optional<ReplyOutput::Clock::time_point> ReplyOutput::nextDue() const {
    if (pieces_.empty())
        return std::nullopt;
    if (!started_)
        return dueOf(pieces_.front());
    if (baud_ <= 0)
        return lastWrite_; // unpaced remainder: as soon as the pty takes it
    // Bursts at most every kPaceGranularity, but the last byte of a piece leaves on time.
    const auto nextByte = headStart_ + static_cast<long>(written_ + 1) * byteTime();
    const auto pieceEnd = headStart_ + static_cast<long>(pieces_.front().bytes.size()) * byteTime();
    return std::max(nextByte, std::min(lastWrite_ + kPaceGranularity, pieceEnd));
}

std::vector<std::string> ReplyOutput::pump(Clock::time_point now, const Writer& write, bool& blocked) {
    std::vector<std::string> completed;
    blocked = false;
    while (!pieces_.empty()) {
        Piece& head = pieces_.front();
        if (!started_) {
            const auto due = dueOf(head);
            if (now < due)
                break;
            started_ = true;
            // Paced output counts from the due time, not from when the loop woke, so late wake-ups do
            // not slow the average rate.
            headStart_ = baud_ > 0 ? due : now;
            written_ = 0;
        }
        std::size_t allowed = head.bytes.size();
        if (baud_ > 0) {
            const auto onWire = static_cast<std::size_t>((now - headStart_) / byteTime());
            allowed = std::min(allowed, onWire);
        }
        if (allowed > written_) {
            const long n = write(head.bytes.data() + written_, allowed - written_);
            if (n < 0) {
                blocked = errno == EAGAIN || errno == EWOULDBLOCK;
                break;
            }
            written_ += static_cast<std::size_t>(n);
            lastWrite_ = now;
            if (written_ < allowed) {
                blocked = true;
                break;
            }
        }
        if (written_ < head.bytes.size())
            break; // the rest is not due yet
        if (baud_ > 0)
            wireFree_ = headStart_ + static_cast<long>(head.bytes.size()) * byteTime();
        if (!head.whole.empty())
            completed.push_back(std::move(head.whole));
        pieces_.pop_front();
        started_ = false;
        if (!pieces_.empty() && pieces_.front().continuation)
            pieces_.front().notBefore = now + pieces_.front().gap;
    }
    return completed;
}

} // namespace sim
