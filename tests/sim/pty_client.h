#pragma once

// The program's end of the simulated meter's line, with plain POSIX calls: enough to send command lines
// and to watch how, when and in how many pieces the replies arrive.

#include "sim/meter_simulator.h"

#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace simtest {

using Clock = std::chrono::steady_clock;

// A command with its CR and checksum, as the program sends it.
inline std::string line(const std::string& command) {
    const std::string text = command + '\r';
    return text + sim::checksumOf(text);
}

class PtyClient {
public:
    ~PtyClient() { close(); }

    bool open(const std::string& path) {
        close();
        fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        return fd_ >= 0;
    }
    void close() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

    void send(const std::string& bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
            if (n <= 0)
                return;
            done += static_cast<std::size_t>(n);
        }
    }

    // What one read() returned, and when it returned.
    struct Burst {
        std::string bytes;
        Clock::time_point at;
    };

    // Each element is one read(), until `total` bytes came or the time ran out.
    std::vector<Burst> readTimedBursts(std::size_t total, int timeoutMs) {
        std::vector<Burst> bursts;
        std::size_t got = 0;
        const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (got < total && Clock::now() < end) {
            pollfd p{fd_, POLLIN, 0};
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
            if (::poll(&p, 1, static_cast<int>(left.count()) + 1) <= 0)
                continue;
            if (!(p.revents & POLLIN))
                break;
            char buffer[512];
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0)
                break;
            bursts.push_back({std::string(buffer, static_cast<std::size_t>(n)), Clock::now()});
            got += static_cast<std::size_t>(n);
        }
        return bursts;
    }

    std::vector<std::string> readBursts(std::size_t total, int timeoutMs) {
        std::vector<std::string> bursts;
        for (Burst& burst : readTimedBursts(total, timeoutMs))
            bursts.push_back(std::move(burst.bytes));
        return bursts;
    }

    // Everything that arrives within ms.
    std::string readFor(int ms) {
        std::string all;
        for (const std::string& burst : readBursts(SIZE_MAX, ms))
            all += burst;
        return all;
    }

    // One reply: up to its CR and, with checksums, the two characters after it. The time limit only ends
    // a wait for a reply that is not coming; it is generous so that a busy machine cannot reach it.
    std::string readReply(bool checksums = true, int timeoutMs = 5000) {
        std::string buffer;
        const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Clock::now() < end) {
            const std::size_t cr = buffer.find('\r');
            if (cr != std::string::npos && buffer.size() >= cr + (checksums ? 3 : 1))
                break;
            for (const std::string& burst : readBursts(1, 50))
                buffer += burst;
        }
        return buffer;
    }

    std::string exchange(const std::string& command) {
        send(line(command));
        return readReply();
    }

    // True when the other end went away: the client sees a hang-up or an error.
    bool seesHangup(int timeoutMs) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0)
            return false;
        if (p.revents & (POLLHUP | POLLERR))
            return true;
        char byte;
        return ::read(fd_, &byte, 1) <= 0;
    }

private:
    int fd_ = -1;
};

} // namespace simtest
