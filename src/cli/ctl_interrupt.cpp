#include "cli/ctl_interrupt.h"

#include <QEventLoop>
#include <QTimer>

#include <QDeadlineTimer>

#include <csignal>

namespace {

// A signal handler can only leave a mark; this is the one place it does.
volatile std::sig_atomic_t g_stopRequested = 0;

extern "C" void OnStopSignal(int signal) {
    g_stopRequested = 1;
    std::signal(signal, SIG_DFL); // the next one ends the tool
}

} // namespace

CtlInterrupt::CtlInterrupt() {
    g_stopRequested = 0;
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
    // A closed terminal ends the work as Ctrl+C does, with its files finished.
    std::signal(SIGHUP, OnStopSignal);
}

CtlInterrupt::~CtlInterrupt() {
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGHUP, SIG_DFL);
}

bool CtlInterrupt::requested() const {
    return g_stopRequested != 0;
}

bool CtlInterrupt::waitMs(int milliseconds) const {
    constexpr int kLookMs = 25; // how soon a Ctrl+C is noticed
    const QDeadlineTimer deadline(milliseconds);
    QEventLoop loop;
    QTimer look;
    look.setInterval(kLookMs);
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (requested() || deadline.hasExpired())
            loop.quit();
    });
    look.start();
    if (!requested() && !deadline.hasExpired())
        loop.exec();
    return !requested();
}
