/*
 * Fetches the meter password from the environment or from one line of input, with the terminal's
 * echo off while it is typed, and keeps an absent password (nullopt) apart from an empty one.
 */
#include "cli/password_entry.h"

#include <QByteArray>

#include <string>

#include <termios.h>
#include <unistd.h>

namespace {

// Echo off for as long as it lives, and back as it was whatever happens in between.
class EchoOff {
public:
    explicit EchoOff(int fd) : fd_(fd) {
        if (::tcgetattr(fd_, &saved_) != 0)
            return;
        termios quiet = saved_;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        // TCSAFLUSH also throws away unread input typed before the echo went off. Unless the
        // change succeeded, active_ stays false and the destructor leaves the terminal alone.
        active_ = ::tcsetattr(fd_, TCSAFLUSH, &quiet) == 0;
    }
    ~EchoOff() {
        if (active_)
            ::tcsetattr(fd_, TCSAFLUSH, &saved_);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    int fd_;
    termios saved_{};
    bool active_ = false;
};

} // namespace

std::optional<QString> PasswordFromEnvironment() {
    if (!qEnvironmentVariableIsSet(kPasswordVariable))
        return std::nullopt;
    return qEnvironmentVariable(kPasswordVariable);
}

std::optional<QString> ReadPasswordLine(std::FILE* in, std::FILE* prompt) {
    const int fd = ::fileno(in);
    const bool terminal = ::isatty(fd) == 1;
    if (terminal) {
        std::fputs("Meter password: ", prompt);
        std::fflush(prompt);
    }
    std::string line;
    bool gotAny = false;
    {
        std::optional<EchoOff> echo;
        if (terminal)
            echo.emplace(fd);
        for (int c = std::fgetc(in); c != EOF; c = std::fgetc(in)) {
            gotAny = true;
            if (c == '\n')
                break;
            line.push_back(static_cast<char>(c));
        }
    }
    if (terminal)
        std::fputc('\n', prompt); // the Enter that was not echoed
    // An empty line sets gotAny and gives an empty password; input that ends at once gives
    // nothing. A last line without a newline still counts as a line.
    if (!gotAny)
        return std::nullopt;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromLocal8Bit(line.data(), static_cast<qsizetype>(line.size()));
}
