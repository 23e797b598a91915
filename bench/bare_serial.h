#pragma once

// The least a client can do on a serial line, as the baseline the benchmarks measure the link against:
// raw mode, write the line, poll and read until the reply's CR and two checksum characters.
#include "link/reply_assembler.h"

#include <QElapsedTimer>

#include <fcntl.h>
#include <poll.h>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

// The device opened raw at 115200 baud; -1 when it cannot be opened.
inline int OpenBarePort(const std::string& device) {
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0)
        return -1;
    termios tio{};
    ::tcgetattr(fd, &tio);
    ::cfmakeraw(&tio);
    ::cfsetspeed(&tio, B115200);
    ::tcsetattr(fd, TCSANOW, &tio);
    return fd;
}

// One line out and its reply in; false when the write fails or no whole reply comes within 100 ms.
inline bool BareTransact(int fd, const std::string& line) {
    if (::write(fd, line.data(), line.size()) < 0)
        return false;
    ReplyAssembler reply(true);
    char buffer[256];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            return false;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        if (reply.feed(QByteArray::fromRawData(buffer, static_cast<qsizetype>(n))) !=
            ReplyAssembler::Status::Incomplete)
            return true;
    }
}

// A line repeated straight after itself is the link's retry; the program never asks twice in a row.
inline std::vector<std::string> WithoutRepeats(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& line : lines)
        if (out.empty() || out.back() != line)
            out.push_back(line);
    return out;
}

// ms for the lines written and answered with nothing in between, on the device opened afresh; negative
// when it cannot be opened or a reply did not come.
inline double BareLines(const std::string& device, const std::vector<std::string>& lines) {
    const int fd = OpenBarePort(device);
    if (fd < 0)
        return -1;
    QElapsedTimer timer;
    timer.start();
    bool ok = true;
    for (const std::string& line : lines)
        ok = ok && BareTransact(fd, line);
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    ::close(fd);
    return ok ? ms : -1;
}
