/*
 * Turns a process signal into a call in the event loop. The handler only writes a byte to a socket
 * pair, and the notifier on the other end runs received() as ordinary code. The pair is file-wide
 * because a handler gets no object, so only one EndSignals may exist at a time.
 */
#include "platform/end_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <tuple>
#include <unistd.h>

namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT};

// The one place a handler writes to: one end of a socket pair the event loop reads from.
int g_signalSocket[2] = {-1, -1};

extern "C" void OnEndSignal(int signal) {
    const char mark = 1;
    std::ignore = ::write(g_signalSocket[0], &mark, 1);
    std::signal(signal, SIG_DFL); // the next one ends the program
}

} // namespace

EndSignals::EndSignals() {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_signalSocket) != 0)
        return;
    notifier_ = new QSocketNotifier(g_signalSocket[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &EndSignals::received);
    for (const int signal : kEndSignals)
        std::signal(signal, OnEndSignal);
}

EndSignals::~EndSignals() {
    // Default handling returns before the sockets close, so no handler writes to a closed
    // descriptor.
    for (const int signal : kEndSignals)
        std::signal(signal, SIG_DFL);
    delete notifier_;
    for (int& end : g_signalSocket) {
        if (end >= 0)
            ::close(end);
        end = -1;
    }
}

void EndSignals::onEnd(std::function<void()> end) {
    end_ = std::move(end);
}

void EndSignals::received() {
    char marks[16];
    // The socket does not block, so read() fails once it is empty; marks left behind would
    // activate the notifier again.
    while (::read(g_signalSocket[1], marks, sizeof marks) > 0) {
    }
    requested_ = true;
    if (end_)
        end_();
    else
        QCoreApplication::exit(0);
}
