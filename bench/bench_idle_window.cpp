// What the program costs while a technician only watches: the main window polling the meter and drawing
// both trends, against a floor of the same reads made by the same procedures with no window at all. The
// meter is the simulator in a process of its own, paced at 115200 baud, so this process is the program
// alone: its window thread and the link's worker. The window is shown (offscreen without a display) and
// runs on its own timers, as the program does.
//
// Rounds alternate a stretch of the window and a stretch of the floor, so a drift in the machine's load
// touches both; the figures pool the rounds. Printed: the process's CPU time as a share of one core, the
// window thread's share of it, the lines sent (the two must send alike), and the ratio window / floor.
//
//   build/bin/bench_idle_window [--rounds N] [--seconds N]   (N seconds of each, every round)
#include "bench_platform.h"
#include "context/app_context.h"
#include "context/live_values.h"
#include "context/meter_session.h"
#include "link/com_port_map.h"
#include "link/meter_link.h"
#include "link/serial_meter_port.h"
#include "main/form_main.h"
#include "platform/clock.h"
#include "platform/dialog_prompter.h"
#include "platform/local_time_zone.h"
#include "platform/settings_store.h"
#include "trend/trend_engine.h"
#include "trend/trend_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <memory>

namespace {

// Counts the lines the link writes, whichever thread writes them.
class CountingPort : public MeterPort {
public:
    CountingPort(std::unique_ptr<MeterPort> port, std::atomic<long>& lines)
        : port_(std::move(port)), lines_(lines) {}
    PortOpenResult open(int comNumber) override { return port_->open(comNumber); }
    void close() override { port_->close(); }
    bool isOpen() const override { return port_->isOpen(); }
    bool write(const QByteArray& data) override {
        lines_ += data.count('\r');
        return port_->write(data);
    }
    qint64 bytesAvailable() override { return port_->bytesAvailable(); }
    QByteArray readAll() override { return port_->readAll(); }
    void discardInput() override { port_->discardInput(); }
    bool waitForReadyRead(int msecs) override { return port_->waitForReadyRead(msecs); }
    bool lost() const override { return port_->lost(); }

private:
    std::unique_ptr<MeterPort> port_;
    std::atomic<long>& lines_;
};

double ProcessCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

struct Usage {
    double processMs = 0;
    double windowThreadMs = 0;
    double wallMs = 0;
    long lines = 0;

    double share(double ms) const { return wallMs > 0 ? 100 * ms / wallMs : 0; }
};

// Runs the event loop for the given time between start and stop, and adds what it cost.
void Measure(int seconds, const std::atomic<long>& lines, const std::function<void()>& start,
             const std::function<void()>& stop, Usage& into) {
    QCoreApplication::processEvents();
    const long lines0 = lines;
    const double process0 = ProcessCpuMs();
    const double thread0 = ThreadCpuMs();
    QElapsedTimer wall;
    wall.start();
    start();
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    stop();
    into.wallMs += static_cast<double>(wall.nsecsElapsed()) / 1e6;
    into.processMs += ProcessCpuMs() - process0;
    into.windowThreadMs += ThreadCpuMs() - thread0;
    into.lines += lines - lines0;
}

} // namespace

int main(int argc, char* argv[]) {
    PinLocalTimeZone(); // as the program does
    DrawOffscreenWithoutDisplay();
    QApplication app(argc, argv);
    const BenchOptions options(argc, argv, {{"--rounds", 2}, {"--seconds", 30}});
    if (!options.ok()) {
        options.usage();
        return 2;
    }
    const int rounds = options["--rounds"];
    const int seconds = options["--seconds"];

    QTemporaryDir folder;
    QProcess meter;
    meter.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    meter.start(QStringLiteral(Q7300SIM_EXECUTABLE),
                {QStringLiteral("--com"), QStringLiteral("1"), QStringLiteral("--port-dir"), folder.path(),
                 QStringLiteral("--baud"), QStringLiteral("115200")});
    // The simulator names its device once it is ready.
    if (!meter.waitForStarted(5000) || !meter.waitForReadyRead(5000)) {
        std::fprintf(stderr, "simulated meter did not start\n");
        return 1;
    }

    std::atomic<long> lines{0};
    const MeterPortFactory serial = SerialMeterPort::factory(folder.path());
    SystemClock clock;
    FileSettingsStore settings(folder.filePath(QStringLiteral("settings.ini")));
    DialogPrompter prompter;
    MeterLink link([&] { return std::make_unique<CountingPort>(serial(), lines); }, clock);
    ComPortMap ports(folder.path());
    AppContext ctx(settings, prompter, clock, link, ports, serial, folder.path());
    if (!link.openPort(1).ok()) {
        std::fprintf(stderr, "link port did not open\n");
        return 1;
    }
    ctx.flags.CommActive = true;
    IdentifyMeter(link, ctx.identity);
    BuildCatalogue(ctx.catalogue, ctx.identity.MeterVersionText);

    // The window as its load leaves it: both trends reset, the schedule started, the polling timer on.
    Form_main window(ctx);
    window.initMainCharts(0);
    window.initMainCharts(1);
    window.resize(1100, 720);
    window.show();

    // The floor: the window's reads on the window's schedule, from a timer of the same interval, into trends
    // held in memory.
    std::array<TrendBuffer, 2> floorViews;
    TrendEngine floorTrends([&](int parameter) { return ctx.reads.ReadParamValue(parameter); });
    for (int i : {0, 1}) {
        floorTrends.setMainView(i, &floorViews[static_cast<std::size_t>(i)]);
        floorTrends.initMainCharts(i, settings);
    }
    ValueSchedule floorValues;
    QTimer floorTimer;
    floorTimer.setInterval(100);
    bool floorBusy = false;
    QObject::connect(&floorTimer, &QTimer::timeout, [&] {
        if (floorBusy)
            return;
        floorBusy = true;
        const SteadyTime now = clock.steadyNow();
        if (floorValues.takeDue(now)) {
            const LiveValueTexts values = ReadLiveValues(ctx.reads);
            const AlarmLabels alarms = ReadMainAlarms(link);
            Q_UNUSED(values);
            Q_UNUSED(alarms);
        }
        floorTrends.runSchedule(now, ctx.flags.CommActive, ctx.flags.ConfigWindowOpen);
        floorBusy = false;
    });

    Usage shown, floor;
    for (int round = 0; round < rounds; ++round) {
        Measure(
            seconds, lines,
            [&] {
                window.initUpdateRates();
                window.startPolling();
            },
            [&] { window.stopPolling(); }, shown);
        Measure(
            seconds, lines,
            [&] {
                const SteadyTime now = clock.steadyNow();
                floorTrends.initUpdateRates(settings, now);
                floorValues.start(now);
                floorTimer.start();
            },
            [&] { floorTimer.stop(); }, floor);
    }
    link.closePort();
    meter.terminate();
    meter.waitForFinished(5000);

    std::printf(
        "idle main window (live values, alarms, two trends) against the same reads without a window, "
        "%s platform, simulated meter at 115200 baud in a process of its own, %d round(s) x %d s each\n",
        qPrintable(QGuiApplication::platformName()), rounds, seconds);
    auto row = [](const char* label, const Usage& u) {
        std::printf("  %-28s process %6.3f %% of a core   window thread %6.3f %%   other threads %6.3f %%   "
                    "%.1f lines/s\n",
                    label, u.share(u.processMs), u.share(u.windowThreadMs),
                    u.share(u.processMs - u.windowThreadMs),
                    u.wallMs > 0 ? 1e3 * double(u.lines) / u.wallMs : 0);
    };
    row("floor: the reads alone", floor);
    row("main window", shown);
    std::printf("  ratio window / floor (process CPU per second) %5.2f\n",
                floor.processMs > 0 ? (shown.processMs / shown.wallMs) / (floor.processMs / floor.wallMs)
                                    : 0);
    const double share = shown.share(shown.processMs);
    std::printf("goal at most 0.5 %% of one core for the whole process: %s (%.3f %%)\n",
                share <= 0.5 ? "met" : "NOT met", share);
    return 0;
}
