#pragma once

// The meter's transmitter: replies wait here until they are due and leave either at once or at the
// pace of a chosen baud rate, whole or in pieces with gaps between them.

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sim {

class ReplyOutput {
public:
    using Clock = std::chrono::steady_clock;
    // Writes up to size bytes; returns how many were taken, or -1 (errno EAGAIN when the pty is full).
    using Writer = std::function<long(const char* data, std::size_t size)>;

    struct Outgoing {
        std::string bytes;           // everything that goes on the wire for this reply
        Clock::time_point notBefore; // the first byte may not leave earlier
        int pieces = 1;
        std::chrono::milliseconds gap{0}; // between pieces
    };

    void setBaud(int baud, Clock::time_point now);
    int baud() const { return baud_; }
    // Wire time of one byte (start bit, 8 data bits, stop bit); zero when unpaced.
    Clock::duration byteTime() const;

    void push(Outgoing reply);
    bool empty() const { return pieces_.empty(); }
    void clear();

    // When pump() next has something to write; nothing while idle.
    std::optional<Clock::time_point> nextDue() const;
    // Writes whatever is due. Returns the replies whose last byte went out, each whole. blocked is set
    // when the pty took less than offered, so the caller waits for it to drain.
    std::vector<std::string> pump(Clock::time_point now, const Writer& write, bool& blocked);

private:
    struct Piece {
        std::string bytes;
        Clock::time_point notBefore;
        Clock::duration gap{};     // after the previous piece of the same reply
        bool continuation = false; // not the first piece of its reply
        std::string whole;         // the full reply, on its last piece only
    };

    Clock::time_point dueOf(const Piece& piece) const;

    std::deque<Piece> pieces_;
    int baud_ = 0;
    bool started_ = false;        // the head piece is on the wire
    Clock::time_point headStart_; // when its first byte started
    std::size_t written_ = 0;     // bytes of it written so far
    Clock::time_point lastWrite_;
    Clock::time_point wireFree_;
};

} // namespace sim
