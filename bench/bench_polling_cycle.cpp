// What one polling cycle of the main window costs, and how much of it is the link. The meter is the
// simulator on a pseudo-terminal, paced at 115200 baud; the window is shown (offscreen when there is no
// display) so its repaints are counted too.
//
// Every round runs, one after the other on the window's thread:
//   - one cycle: pollingTick and the repaint it asked for, its wall time and the window thread's CPU time;
//   - the very lines that cycle sent, again through MeterLink::MeterTransact with nothing else around them:
//     the link's share of the cycle, apart from formatting and repainting;
//   - the same lines through a bare write/poll/read loop (the baseline), the link's port closed meanwhile;
//   - the deliberate wait the cycle makes before it reads the units, as long as it really takes here.
// So a drift in the machine's load touches the cycle, the link and the baseline alike.
//
// A round in which the link sent a line more than once (a retry: the simulator received it twice in a
// row) is not a normal cycle; such rounds are counted and left out of the medians, and so are cycles that
// sent other lines than the live values and, when due, one sample per trend. Cycles with trend samples are
// reported apart from those without.
//
//   build/bin/bench_polling_cycle [--rounds N]
#include "bare_serial.h"
#include "bench_platform.h"
#include "bench_program.h"
#include "context/app_context.h"
#include "link/meter_link.h"
#include "main/form_main.h"
#include "platform/clock.h"
#include "platform/local_time_zone.h"
#include "sim/meter_simulator.h"
#include "trend/trend_settings.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Round {
    std::vector<std::string> commands; // as the program asked for them, without repeats
    bool retried = false;              // the cycle sent a line more than once
    bool replayFailed = false; // the same lines again, through the link or bare, did not go through once each
    double cycleMs = 0, cycleCpuMs = 0;
    double linkMs = 0, linkCpuMs = 0;
    double bareMs = 0;
    double waitMs = 0;
};

void row(const char* label, double ms, const std::string& note = {}) {
    std::printf("  %-50s %8.2f ms%s\n", label, ms, note.c_str());
}

std::string share(const char* of, double piece, double whole) {
    char text[64];
    std::snprintf(text, sizeof text, "   %s %.3f", of, whole > 0 ? piece / whole : 0);
    return text;
}

} // namespace

int main(int argc, char* argv[]) {
    PinLocalTimeZone(); // as the program does
    DrawOffscreenWithoutDisplay();
    QApplication app(argc, argv);
    const BenchOptions options(argc, argv, {{"--rounds", 40}});
    if (!options.ok()) {
        options.usage();
        return 2;
    }
    const int rounds = options["--rounds"];

    ManualClock clock; // moved by hand, so every cycle finds its values due
    BenchProgram program(clock);
    sim::MeterSimulator& meter = program.meter;
    MeterLink& link = program.link;
    AppContext& ctx = program.ctx;
    program.start();
    meter.setPacingBaud(115200);
    BuildCatalogue(ctx.catalogue, QStringLiteral(" MK3 V5.21"));

    Form_main window(ctx);
    window.initMainCharts(0);
    window.initMainCharts(1);
    window.initUpdateRates();
    window.show();
    QCoreApplication::processEvents();

    // What a cycle sends besides the live values when the trends are due: one sample of each.
    std::vector<std::string> trendCommands;
    for (int i : {0, 1})
        trendCommands.push_back("R " +
                                std::to_string(TrendDataParam(ctx.trends.MainTrendSettings[i].DataType)));

    std::vector<Round> all;
    for (int r = 0; r < rounds; ++r) {
        Round round;
        meter.clearTranscript();
        clock.advanceMs(501); // the values are due every cycle, the trends (every 2 s) every fourth
        QElapsedTimer timer;
        double cpu0 = ThreadCpuMs();
        timer.start();
        window.pollingTick();
        // The repaint the new texts and points asked for, and whatever that posts in turn (a chart's scene
        // updates its view later): until no event is left.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1000);
        round.cycleCpuMs = ThreadCpuMs() - cpu0;
        round.cycleMs = timer.nsecsElapsed() / 1e6;
        const std::vector<std::string> raw = meter.received();
        const std::vector<std::string> lines = WithoutRepeats(raw);
        round.commands = WithoutRepeats(meter.receivedCommands());
        round.retried = lines.size() != raw.size();

        // The link's share: the same lines through the link, from the same thread.
        meter.clearTranscript();
        QString reply;
        bool replied = true;
        cpu0 = ThreadCpuMs();
        timer.restart();
        for (const std::string& command : round.commands)
            replied = link.MeterTransact(QString::fromStdString(command + '\r'), reply) && replied;
        round.linkCpuMs = ThreadCpuMs() - cpu0;
        round.linkMs = timer.nsecsElapsed() / 1e6;
        round.replayFailed = !replied || meter.received().size() != round.commands.size();

        // The baseline has the device to itself.
        link.closePort();
        round.bareMs = BareLines(meter.devicePath(), lines);
        program.openLink();
        round.replayFailed = round.replayFailed || round.bareMs < 0;

        timer.restart();
        link.WaitMs(100);
        round.waitMs = timer.nsecsElapsed() / 1e6;
        all.push_back(std::move(round));
    }
    link.closePort();

    // The live values' lines are what most cycles send before any trend sample.
    std::map<std::vector<std::string>, int> valueLineSets;
    auto valueLinesOf = [&](const std::vector<std::string>& commands) {
        const bool sampled = commands.size() >= trendCommands.size() &&
                             std::equal(trendCommands.begin(), trendCommands.end(),
                                        commands.end() - static_cast<std::ptrdiff_t>(trendCommands.size()));
        return std::vector<std::string>(
            commands.begin(),
            commands.end() - (sampled ? static_cast<std::ptrdiff_t>(trendCommands.size()) : 0));
    };
    for (const Round& round : all)
        ++valueLineSets[valueLinesOf(round.commands)];
    const std::vector<std::string> valueLines =
        std::max_element(valueLineSets.begin(), valueLineSets.end(), [](const auto& a, const auto& b) {
            return a.second < b.second;
        })->first;
    std::vector<std::string> sampledLines = valueLines;
    sampledLines.insert(sampledLines.end(), trendCommands.begin(), trendCommands.end());

    std::vector<const Round*> valuesOnly, withTrends;
    int retried = 0, replayFailed = 0, other = 0;
    std::vector<double> waits;
    for (const Round& round : all) {
        waits.push_back(round.waitMs);
        if (round.retried)
            ++retried;
        else if (round.replayFailed)
            ++replayFailed;
        else if (round.commands == valueLines)
            valuesOnly.push_back(&round);
        else if (round.commands == sampledLines)
            withTrends.push_back(&round);
        else
            ++other;
    }
    const double waitMs = Median(waits);

    std::printf("polling cycle at 115200 baud, %d rounds (a cycle, its lines through the link, the same "
                "lines bare), medians\n",
                rounds);
    std::printf("left out: %d cycle(s) in which the link retried a line, %d in which the lines again did not "
                "go through once each, %d with other lines\n",
                retried, replayFailed, other);
    std::printf("the cycle's deliberate wait before it reads the units: %.2f ms\n", waitMs);
    const std::pair<const char*, const std::vector<const Round*>*> kinds[] = {
        {"live values only", &valuesOnly}, {"live values and one sample per trend", &withTrends}};
    for (const auto& [name, kind] : kinds) {
        if (kind->empty())
            continue;
        std::vector<double> cycle, cycleCpu, viaLink, linkCpu, bare;
        for (const Round* round : *kind) {
            cycle.push_back(round->cycleMs);
            cycleCpu.push_back(round->cycleCpuMs);
            viaLink.push_back(round->linkMs);
            linkCpu.push_back(round->linkCpuMs);
            bare.push_back(round->bareMs);
        }
        const double cycleMs = Median(cycle), cpuMs = Median(cycleCpu), linkMs = Median(viaLink),
                     bareMs = Median(bare);
        std::printf("\n%s: %zu cycles, %zu lines each\n", name, kind->size(), kind->front()->commands.size());
        row("whole cycle, wall time (pollingTick and repaint)", cycleMs);
        row("  window thread CPU time in it", cpuMs, share("share of the cycle", cpuMs, cycleMs));
        row("  the deliberate wait", waitMs);
        row("  the same lines through MeterTransact", linkMs, share("share of the cycle", linkMs, cycleMs));
        row("    window thread CPU time in them", Median(linkCpu));
        row("  the rest: formatting, labels, trends, repaint", cycleMs - waitMs - linkMs);
        row("the same lines, bare loop (baseline)", bareMs);
        std::printf("  %-50s %8.3f\n", "link / bare", bareMs > 0 ? linkMs / bareMs : 0);
    }
    return 0;
}
