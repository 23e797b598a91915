// Transactions per second through the meter link against the simulated meter on a pseudo-terminal,
// beside a bare write/poll/read loop against the same meter in the same run, unpaced and paced at 115200
// baud, and once more while the window's thread is kept busy (8 ms of work every 16 ms, as a repainting
// chart would). Each figure is the median of several rounds that alternate between the bare loop and the
// link, so a passing disturbance of the machine touches both alike.
//
// With a busy window the link is called twice: from a thread of its own (a logger, say), beside the bare
// loop also running while the window is busy, which shows whether the link depends on the window; and
// from the window's thread itself, which by definition only gets the share of that thread that the busy
// work leaves.
//
//   build/bin/bench_link_throughput [transactions-unpaced] [transactions-paced] [rounds]
#include "bare_serial.h"
#include "link/meter_link.h"
#include "link/pumped_wait.h"
#include "link/serial_meter_port.h"
#include "platform/clock.h"
#include "sim/meter_simulator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const char kCommand[] = "R 012\r4C";

// The bare client: the same command, nothing in between.
double bareLoop(const std::string& device, int count) {
    const int fd = OpenBarePort(device);
    if (fd < 0)
        return 0;
    int ok = 0;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i)
        ok += BareTransact(fd, kCommand) ? 1 : 0;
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

// What a hand-off to another thread and back costs on this machine, with nothing else to do: the floor
// under any design that keeps the port in a worker thread of its own.
double handOffRoundTrips(int count) {
    std::mutex mutex;
    std::condition_variable wake;
    int turn = 0; // even: the caller's turn, odd: the worker's
    std::thread worker([&] {
        for (int i = 0; i < count; ++i) {
            std::unique_lock lock(mutex);
            wake.wait(lock, [&] { return turn % 2 == 1; });
            ++turn;
            wake.notify_all();
        }
    });
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i) {
        std::unique_lock lock(mutex);
        ++turn;
        wake.notify_all();
        wake.wait(lock, [&] { return turn % 2 == 0; });
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    worker.join();
    return count / seconds;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double onOwnThread(const std::function<double()>& work) {
    double result = 0;
    RunWhilePumping([&] { result = work(); });
    return result;
}

void report(const std::string& label, double bare, double link, double goal) {
    const double ratio = bare > 0 ? link / bare : 0;
    std::printf("%-62s bare %8.0f/s  link %8.0f/s  ratio %.3f  goal %.2f %s\n", label.c_str(), bare, link,
                ratio, goal, ratio >= goal ? "met" : "NOT met");
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int unpaced = argc > 1 ? std::atoi(argv[1]) : 3000;
    const int paced = argc > 2 ? std::atoi(argv[2]) : 300;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 5;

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

    QTimer busy;
    busy.setInterval(16);
    QObject::connect(&busy, &QTimer::timeout, [] {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 8) {
        }
    });

    std::printf("transactions per round: %d unpaced, %d paced; %d rounds, medians\n", unpaced, paced, rounds);
    std::vector<double> handOffs;
    for (int r = 0; r < rounds; ++r)
        handOffs.push_back(handOffRoundTrips(unpaced));
    std::printf("thread hand-off and back, nothing else: %.0f/s (%.1f us each)\n", median(handOffs),
                1e6 / median(handOffs));
    for (const int baud : {0, 115200}) {
        meter.setPacingBaud(baud);
        const int count = baud ? paced : unpaced;
        std::vector<double> bare, plain, bareBusy, ownThreadBusy, windowThreadBusy;
        for (int r = 0; r < rounds; ++r) {
            // The bare loop has the device to itself.
            link.closePort();
            bare.push_back(bareLoop(meter.devicePath(), count));
            busy.start();
            bareBusy.push_back(onOwnThread([&] { return bareLoop(meter.devicePath(), count); }));
            busy.stop();
            if (!link.openPort(1).ok()) {
                std::fprintf(stderr, "link port did not open\n");
                return 1;
            }
            plain.push_back(linkLoop(link, count));
            busy.start();
            ownThreadBusy.push_back(onOwnThread([&] { return linkLoop(link, count); }));
            windowThreadBusy.push_back(linkLoop(link, count));
            busy.stop();
        }
        const double goal = baud ? 0.98 : 0.95;
        const std::string name = baud ? "paced 115200" : "unpaced";
        report(name, median(bare), median(plain), goal);
        report(name + ", busy window, caller on a thread of its own", median(bareBusy), median(ownThreadBusy),
               goal);
        report(name + ", busy window, caller on the window's thread", median(bareBusy),
               median(windowThreadBusy), goal);
    }
    return 0;
}
