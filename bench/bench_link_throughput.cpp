// Transactions per second through the meter link against the simulated meter on a pseudo-terminal,
// beside a bare write/poll/read loop against the same meter in the same run. Prints each figure and the
// ratio of the link to the bare loop: unpaced, paced at 115200 baud, and with the window's thread kept
// busy (8 ms of work every 16 ms, as a repainting chart would). With a busy window the calls are made
// twice: from the window's thread itself, which by definition gets only the share of its time that the
// busy work leaves, and from a thread of their own (a logger, say), which shows whether the link itself
// depends on the window.
//
//   build/bin/bench_link_throughput [transactions-unpaced] [transactions-paced]
#include "link/meter_link.h"
#include "link/pumped_wait.h"
#include "link/serial_meter_port.h"
#include "platform/clock.h"
#include "sim/meter_simulator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <string>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

const char kCommand[] = "R 012\r4C";

// The least a client can do: write the line, poll, read until the CR and two checksum characters.
double bareLoop(const std::string& device, int count) {
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0)
        return 0;
    termios tio{};
    ::tcgetattr(fd, &tio);
    ::cfmakeraw(&tio);
    ::cfsetspeed(&tio, B115200);
    ::tcsetattr(fd, TCSANOW, &tio);
    char buffer[256];
    int ok = 0;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i) {
        if (::write(fd, kCommand, sizeof kCommand - 1) < 0)
            break;
        std::string reply;
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0)
                break;
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            reply.append(buffer, static_cast<size_t>(n));
            const size_t cr = reply.find('\r');
            if (cr != std::string::npos && reply.size() >= cr + 3) {
                ++ok;
                break;
            }
        }
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    ::close(fd);
    return ok / seconds;
}

double linkLoop(MeterLink& link, int count) {
    QString reply;
    int ok = 0;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i)
        ok += link.MeterTransact(QString::fromLatin1(kCommand, 6), reply) ? 1 : 0;
    return ok / (timer.nsecsElapsed() / 1e9);
}

void report(const char* label, double bare, double link, double goal) {
    const double ratio = bare > 0 ? link / bare : 0;
    std::printf("%-58s bare %9.0f/s   link %9.0f/s   ratio %.3f   goal %.2f  %s\n", label, bare, link, ratio,
                goal, ratio >= goal ? "met" : "NOT met");
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int unpaced = argc > 1 ? std::atoi(argv[1]) : 4000;
    const int paced = argc > 2 ? std::atoi(argv[2]) : 1000;

    QTemporaryDir ports;
    sim::MeterSimulator meter;
    std::string error;
    if (!meter.start(&error) || !meter.registerCom(ports.path().toStdString(), 1, &error)) {
        std::fprintf(stderr, "simulated meter: %s\n", error.c_str());
        return 1;
    }
    meter.setParam(12, "71.5");

    SystemClock clock;
    MeterLink link(SerialMeterPort::factory(ports.path()), clock);
    if (!link.openPort(1).ok()) {
        std::fprintf(stderr, "link port did not open\n");
        return 1;
    }

    // The window's thread kept busy: 8 ms of work every 16 ms.
    QTimer busy;
    busy.setInterval(16);
    QObject::connect(&busy, &QTimer::timeout, [] {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 8) {
        }
    });

    std::printf("transactions: %d unpaced, %d paced\n", unpaced, paced);
    for (const int baud : {0, 115200}) {
        meter.setPacingBaud(baud);
        const int count = baud ? paced : unpaced;
        link.closePort(); // the bare loop has the device to itself
        const double bare = bareLoop(meter.devicePath(), count);
        link.openPort(1);
        linkLoop(link, count / 10); // warm-up
        const double plain = linkLoop(link, count);
        busy.start();
        const double loaded = linkLoop(link, count);
        double offThread = 0;
        RunWhilePumping([&] { offThread = linkLoop(link, count); });
        busy.stop();
        const double goal = baud ? 0.98 : 0.95;
        const std::string name = baud ? "paced 115200" : "unpaced";
        report(name.c_str(), bare, plain, goal);
        report((name + ", busy window, caller on the window's thread").c_str(), bare, loaded, goal);
        report((name + ", busy window, caller on its own thread").c_str(), bare, offThread, goal);
    }
    return 0;
}
