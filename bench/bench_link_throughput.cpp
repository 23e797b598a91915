// Transactions per second through the meter link against the simulated meter on a pseudo-terminal,
// beside a bare write/poll/read loop against the same meter in the same run. Rounds alternate between
// the bare loop and the link, so a passing disturbance of the machine touches both alike; every figure is
// the median of its rounds.
//
// Three comparisons, in order of what they say about the program:
//   - paced at 115200 baud, as on the real wire: the headline;
//   - paced, with the window's thread busy 8 ms of every 16 (a repainting chart) and both callers on that
//     thread: each runs the busy work while it waits for a reply (the bare loop in an event loop of its
//     own on the port's descriptor, the link as it always does), so both get the same overlap of busy
//     work and wire time;
//   - unpaced: with no wire time left, this mostly measures how the window's thread, the link's worker and
//     the simulator share the machine's cores, and is printed as that.
//
//   build/bin/bench_link_throughput [--rounds N] [--paced N] [--unpaced N]
#include "bare_serial.h"
#include "bench_platform.h"
#include "link/meter_link.h"
#include "link/serial_meter_port.h"
#include "platform/clock.h"
#include "platform/local_time_zone.h"
#include "sim/meter_simulator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const char kCommand[] = "R 012\r4C";

// The window's thread kept busy as a repainting chart keeps it; counts the time it took.
class BusyWindow {
public:
    BusyWindow() {
        timer_.setInterval(16);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < 8) {
            }
            busyNs_ += t.nsecsElapsed();
        });
    }
    void start() {
        busyNs_ = 0;
        timer_.start();
    }
    // Stops, and gives the busy share of the time since start.
    double stop(double seconds) {
        timer_.stop();
        return seconds > 0 ? busyNs_ / 1e9 / seconds : 0;
    }

private:
    QTimer timer_;
    qint64 busyNs_ = 0;
};

struct Round {
    double perSecond = 0;
    double seconds = 0;
};

// One bare transaction whose wait for the reply runs the window's events, as the link's wait does; false
// when the write fails or no whole reply comes within 100 ms.
bool BareTransactRunningEvents(int fd, const std::string& line) {
    if (::write(fd, line.data(), line.size()) < 0)
        return false;
    ReplyAssembler reply(true);
    QEventLoop wait;
    bool whole = false;
    QSocketNotifier readable(fd, QSocketNotifier::Read);
    QObject::connect(&readable, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        whole = n > 0 && reply.feed(QByteArray::fromRawData(buffer, static_cast<qsizetype>(n))) !=
                             ReplyAssembler::Status::Incomplete;
        if (n <= 0 || whole)
            wait.quit();
    });
    QTimer::singleShot(100, &wait, &QEventLoop::quit);
    wait.exec();
    return whole;
}

// The bare client: the same command, nothing in between, or, sharing the window's thread, the window's
// events run while it waits.
Round bareLoop(const std::string& device, int count, bool runEvents) {
    const int fd = OpenBarePort(device);
    if (fd < 0)
        return {};
    int ok = 0;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i)
        ok += (runEvents ? BareTransactRunningEvents(fd, kCommand) : BareTransact(fd, kCommand)) ? 1 : 0;
    const double seconds = timer.nsecsElapsed() / 1e9;
    ::close(fd);
    return {ok / seconds, seconds};
}

Round linkLoop(MeterLink& link, int count) {
    QString reply;
    int ok = 0;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i)
        ok += link.MeterTransact(QString::fromLatin1(kCommand, 6), reply) ? 1 : 0;
    const double seconds = timer.nsecsElapsed() / 1e9;
    return {ok / seconds, seconds};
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

void figure(const char* label, double perSecond, const char* note = "") {
    std::printf("  %-54s %8.0f/s%s\n", label, perSecond, note);
}

void ratio(double link, double bare, double goal) {
    const double r = bare > 0 ? link / bare : 0;
    if (goal > 0)
        std::printf("  %-54s %8.3f   goal %.2f %s\n", "link / bare", r, goal, r >= goal ? "met" : "NOT met");
    else
        std::printf("  %-54s %8.3f\n", "link / bare", r);
}

} // namespace

int main(int argc, char* argv[]) {
    PinLocalTimeZone(); // as the program does
    QCoreApplication app(argc, argv);
    const BenchOptions options(argc, argv, {{"--rounds", 5}, {"--paced", 300}, {"--unpaced", 3000}});
    if (!options.ok()) {
        options.usage();
        return 2;
    }
    const int rounds = options["--rounds"];
    const int paced = options["--paced"];
    const int unpaced = options["--unpaced"];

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
    // The bare loop has the device to itself: the link's port is open only for the link's rounds.
    auto linkRound = [&](auto&& measure) -> Round {
        if (!link.openPort(1).ok()) {
            std::fprintf(stderr, "link port did not open\n");
            std::exit(1);
        }
        const Round round = measure();
        link.closePort();
        return round;
    };
    BusyWindow busy;

    std::printf("meter link against the simulated meter: %d rounds, bare and link rounds alternating, "
                "medians\n",
                rounds);

    meter.setPacingBaud(115200);
    {
        std::vector<double> bare, viaLink;
        for (int r = 0; r < rounds; ++r) {
            bare.push_back(bareLoop(meter.devicePath(), paced, false).perSecond);
            viaLink.push_back(linkRound([&] { return linkLoop(link, paced); }).perSecond);
        }
        std::printf("\npaced at 115200 baud, as on the real wire (%d transactions a round)\n", paced);
        figure("bare write/poll/read loop (baseline)", Median(bare));
        figure("MeterLink::MeterTransact", Median(viaLink));
        ratio(Median(viaLink), Median(bare), 0.98);
    }
    {
        std::vector<double> bare, viaLink, bareBusy, linkBusy;
        for (int r = 0; r < rounds; ++r) {
            busy.start();
            const Round b = bareLoop(meter.devicePath(), paced, true);
            bare.push_back(b.perSecond);
            bareBusy.push_back(busy.stop(b.seconds));
            const Round l = linkRound([&] {
                busy.start();
                const Round round = linkLoop(link, paced);
                linkBusy.push_back(busy.stop(round.seconds));
                return round;
            });
            viaLink.push_back(l.perSecond);
        }
        char bareNote[64], linkNote[64];
        std::snprintf(bareNote, sizeof bareNote, "   busy work %2.0f%% of the time", 100 * Median(bareBusy));
        std::snprintf(linkNote, sizeof linkNote, "   busy work %2.0f%% of the time", 100 * Median(linkBusy));
        std::printf(
            "\npaced at 115200 baud, the window's thread busy 8 ms of every 16, callers on that thread\n");
        figure("bare loop, events run while it waits (baseline)", Median(bare), bareNote);
        figure("MeterLink::MeterTransact, events run while it waits", Median(viaLink), linkNote);
        ratio(Median(viaLink), Median(bare), 0.98);
    }

    meter.setPacingBaud(0);
    {
        std::vector<double> handOffs, bare, viaLink;
        for (int r = 0; r < rounds; ++r) {
            handOffs.push_back(handOffRoundTrips(unpaced));
            bare.push_back(bareLoop(meter.devicePath(), unpaced, false).perSecond);
            viaLink.push_back(linkRound([&] { return linkLoop(link, unpaced); }).perSecond);
        }
        std::printf(
            "\nunpaced, no wire time: mostly how the window's thread, the link's worker and the simulator\n"
            "share %u cores (%d transactions a round)\n",
            std::thread::hardware_concurrency(), unpaced);
        char note[64];
        std::snprintf(note, sizeof note, "   %.1f us each", 1e6 / Median(handOffs));
        figure("thread hand-off and back, nothing else", Median(handOffs), note);
        figure("bare write/poll/read loop (baseline)", Median(bare));
        figure("MeterLink::MeterTransact", Median(viaLink));
        ratio(Median(viaLink), Median(bare), 0);
    }
    return 0;
}
