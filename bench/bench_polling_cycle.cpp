// What one polling cycle of the main window costs the window's thread, beside the time the cycle takes
// on the wire. The meter is the simulator on a pseudo-terminal, paced at 115200 baud; the window is shown
// (offscreen when there is no display) so its repaints are counted too.
//
// Figures, all medians over the cycles:
//   - wall time of a cycle, and the window thread's CPU time within it: their ratio is the share of the
//     window's thread that polling takes (the rest is free for the user);
//   - the wall time of the cycle's transactions beside a bare write/poll/read loop sending the same lines
//     to the same meter in the same run: what the link costs over the wire itself.
//
//   build/bin/bench_polling_cycle [cycles]
#include "bare_serial.h"
#include "link/com_port_map.h"
#include "link/meter_link.h"
#include "link/serial_meter_port.h"
#include "main/app_context.h"
#include "main/form_main.h"
#include "platform/clock.h"
#include "platform/dialog_prompter.h"
#include "platform/settings_store.h"
#include "sim/meter_simulator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The same lines as the cycle, written and answered with nothing in between: ms for all of them.
double bareLines(const std::string& device, const std::vector<std::string>& lines) {
    const int fd = OpenBarePort(device);
    if (fd < 0)
        return 0;
    QElapsedTimer timer;
    timer.start();
    for (const std::string& line : lines)
        if (!BareTransact(fd, line))
            break;
    const double ms = timer.nsecsElapsed() / 1e6;
    ::close(fd);
    return ms;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const int cycles = argc > 1 ? std::max(3, std::atoi(argv[1])) : 40;

    QTemporaryDir folder;
    sim::MeterSimulator meter;
    std::string error;
    if (!meter.start(&error) || !meter.registerCom(folder.path().toStdString(), 1, &error)) {
        std::fprintf(stderr, "simulated meter: %s\n", error.c_str());
        return 1;
    }
    meter.setPacingBaud(115200);

    FileSettingsStore settings(folder.filePath(QStringLiteral("settings.ini")));
    DialogPrompter prompter;
    ManualClock clock; // moved by hand, so every cycle finds its values due
    MeterLink link(SerialMeterPort::factory(folder.path()), clock);
    ComPortMap ports(folder.path());
    AppContext ctx(settings, prompter, clock, link, ports, SerialMeterPort::factory(folder.path()),
                   folder.path());
    if (!link.openPort(1).ok()) {
        std::fprintf(stderr, "link port did not open\n");
        return 1;
    }
    ctx.flags.CommActive = true;
    BuildCatalogue(ctx.catalogue, QStringLiteral(" MK3 V5.21"));

    Form_main window(ctx);
    window.initMainCharts(0);
    window.initMainCharts(1);
    window.initUpdateRates();
    window.show();
    QCoreApplication::processEvents();

    // Cycles with the live values only, and cycles where both trends sample too (every fourth: the
    // trends sample every 2 s, the values every 0.5 s), measured apart.
    struct Kind {
        const char* name;
        std::vector<double> wall, cpu;
        std::vector<std::string> lines;
    };
    Kind valuesOnly{"live values only", {}, {}, {}}, withTrends{"live values and both trends", {}, {}, {}};
    for (int i = 0; i < cycles; ++i) {
        meter.clearTranscript();
        clock.advanceMs(501);
        QElapsedTimer timer;
        const double cpu0 = threadCpuMs();
        timer.start();
        window.pollingTick();
        QCoreApplication::processEvents(); // the repaint the new texts and points asked for
        const double cpuMs = threadCpuMs() - cpu0;
        const double wallMs = timer.nsecsElapsed() / 1e6;
        std::vector<std::string> lines = meter.received();
        Kind& kind = lines.size() > 8 ? withTrends : valuesOnly;
        kind.cpu.push_back(cpuMs);
        kind.wall.push_back(wallMs);
        kind.lines = std::move(lines);
    }
    // The cycle waits 100 ms on purpose before its reads; that wait, as long as it really takes here, is
    // not wire time.
    std::vector<double> waits;
    for (int i = 0; i < 10; ++i) {
        QElapsedTimer timer;
        timer.start();
        link.WaitMs(100);
        waits.push_back(timer.nsecsElapsed() / 1e6);
    }
    const double waitMs = median(waits);
    link.closePort();

    std::printf(
        "polling cycle, %d cycles at 115200 baud, medians; the deliberate wait in each cycle: %.2f ms\n",
        cycles, waitMs);
    for (const Kind* kind : {&valuesOnly, &withTrends}) {
        if (kind->wall.empty())
            continue;
        std::vector<double> bare;
        for (std::size_t i = 0; i < kind->wall.size(); ++i)
            bare.push_back(bareLines(meter.devicePath(), kind->lines));
        const double wallMs = median(kind->wall), cpuMs = median(kind->cpu), bareMs = median(bare);
        const double lineMs = wallMs - waitMs;
        std::printf("%s: %zu cycles, %zu lines each\n", kind->name, kind->wall.size(), kind->lines.size());
        std::printf("  cycle wall time                       %8.2f ms\n", wallMs);
        std::printf("  window thread CPU time in the cycle   %8.2f ms   share of the cycle %.3f\n", cpuMs,
                    wallMs > 0 ? cpuMs / wallMs : 0);
        std::printf("  the cycle's lines through the link    %8.2f ms\n", lineMs);
        std::printf("  the same lines, bare loop (baseline)  %8.2f ms   link / bare %.3f\n", bareMs,
                    bareMs > 0 ? lineMs / bareMs : 0);
        std::printf("  window thread CPU / bare wire time    %8.3f\n", bareMs > 0 ? cpuMs / bareMs : 0);
    }
    return 0;
}
