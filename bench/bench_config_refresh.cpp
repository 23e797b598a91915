// What the configuration window's full refresh costs beside its floor. The meter is the simulator on a
// pseudo-terminal, paced at 115200 baud, set up so that the refresh reads everything it can (display
// settings, pulse type and width, a gas mix with its twelve percentages); the window is shown (offscreen
// when there is no display).
//
// Every round runs, one after the other on the window's thread:
//   - one UpdateCfgScreen of the window and the repaint it asked for (until no event is left), its wall
//     time;
//   - the floor: the refresh's deliberate 200 ms wait, as long as it really takes here, plus the very lines
//     that refresh sent through a bare write/poll/read loop, the link's port closed meanwhile.
// So a drift in the machine's load touches the refresh and its floor alike. A round in which the link sent
// a line twice (a retry) is counted and left out of the medians.
//
//   build/bin/bench_config_refresh [--rounds N]
#include "bare_serial.h"
#include "bench_platform.h"
#include "bench_program.h"
#include "config/form_unit_select1.h"
#include "platform/local_time_zone.h"
#include "platform/widget_printer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr double kGoal = 1.10;

struct Round {
    bool retried = false;
    std::size_t lines = 0;
    double refreshMs = 0;
    double waitMs = 0;
    double bareMs = 0;
    double floorMs() const { return waitMs + bareMs; }
};

} // namespace

int main(int argc, char* argv[]) {
    PinLocalTimeZone(); // as the program does
    DrawOffscreenWithoutDisplay();
    QApplication app(argc, argv);
    const BenchOptions options(argc, argv, {{"--rounds", 15}});
    if (!options.ok()) {
        options.usage();
        return 2;
    }
    const int rounds = options["--rounds"];

    SystemClock clock;
    BenchProgram program(clock);
    sim::MeterSimulator& meter = program.meter;
    MeterLink& link = program.link;
    AppContext& ctx = program.ctx;
    program.start();
    meter.setParam(243, "1"); // pulse output: the pulse type and width are read too
    meter.setParam(117, "1");
    meter.setParam(28, "250"); // a gas mix: twelve percentages and the mix size
    meter.setPacingBaud(115200);
    IdentifyMeter(link, ctx.identity);
    BuildCatalogue(ctx.catalogue, ctx.identity.MeterVersionText);
    ctx.reads.RefreshUnitNames();
    ctx.access.ConfigAccessMode = 3;

    PdfFilePrinter printer(program.folder.filePath(QStringLiteral("unused.pdf")));
    form_unit_select1 window(ctx, printer, {});
    window.load();
    window.show();
    window.activate();
    // The page updates would interleave with the measured refreshes.
    window.findChild<QTimer*>(QStringLiteral("Timer_page_update"))->stop();
    QCoreApplication::processEvents();

    std::vector<Round> all;
    for (int r = 0; r < rounds; ++r) {
        Round round;
        meter.clearTranscript();
        QElapsedTimer timer;
        timer.start();
        window.UpdateCfgScreen();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1000);
        round.refreshMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        const std::vector<std::string> raw = meter.received();
        const std::vector<std::string> lines = WithoutRepeats(raw);
        round.retried = lines.size() != raw.size();
        round.lines = lines.size();

        timer.restart();
        link.WaitMs(200);
        round.waitMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        link.closePort();
        round.bareMs = BareLines(meter.devicePath(), lines);
        program.openLink();
        all.push_back(round);
    }
    link.closePort();

    std::vector<double> refresh, wait, bare, floor, ratios;
    int retried = 0, failed = 0;
    std::size_t lines = 0;
    for (const Round& round : all) {
        if (round.retried) {
            ++retried;
            continue;
        }
        if (round.bareMs < 0) {
            ++failed;
            continue;
        }
        lines = round.lines;
        refresh.push_back(round.refreshMs);
        wait.push_back(round.waitMs);
        bare.push_back(round.bareMs);
        floor.push_back(round.floorMs());
        ratios.push_back(round.refreshMs / round.floorMs());
    }
    std::printf("configuration window full refresh at 115200 baud, %d rounds, medians\n", rounds);
    std::printf("left out: %d round(s) in which the link retried a line, %d in which the bare loop failed\n",
                retried, failed);
    std::printf("  %-46s %8zu\n", "lines per refresh", lines);
    std::printf("  %-46s %8.2f ms\n", "UpdateCfgScreen and its repaint, wall time", Median(refresh));
    std::printf("  %-46s %8.2f ms\n", "floor: the 200 ms wait as it really took", Median(wait));
    std::printf("  %-46s %8.2f ms\n", "floor: the same lines, bare loop", Median(bare));
    std::printf("  %-46s %8.2f ms\n", "floor, together (baseline)", Median(floor));
    const double ratio = Median(ratios);
    std::printf("  %-46s %8.3f   goal at most %.2f: %s\n", "refresh / floor (median of the rounds)", ratio,
                kGoal, ratio <= kGoal ? "met" : "NOT met");
    return 0;
}
