#pragma once

// The least a client can do on a serial line, as the baseline the benchmarks measure the link against:
// raw mode, write the line, poll and read until the reply's CR and two checksum characters.
#include "link/reply_assembler.h"

#include <fcntl.h>
#include <poll.h>
#include <string>
#include <termios.h>
#include <unistd.h>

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
