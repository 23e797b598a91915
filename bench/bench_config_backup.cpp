// What a configuration backup save costs beside its floor. The meter is the simulator on a pseudo-terminal,
// paced at 115200 baud; the configuration window is shown (offscreen when there is no display) with its
// page updates running, as during a real save, and its Save Config button is clicked with every question
// answered at once.
//
// Every round runs, one after the other on the window's thread:
//   - one save of the 95 parameters through the button, its wall time (questions, reads, progress shown,
//     the file written, and the page updates that came meanwhile: they are the save's cost too) and the
//     window thread's CPU time;
//   - every line the meter received meanwhile (the save's reads and the page-update reads that came
//     between them) again through MeterLink::MeterTransact: the link's share (the page timer keeps its
//     pace, so a round in which a page update came between these lines has no link figure);
//   - the floor: the save's own 95 lines through a bare write/poll/read loop, the link's port closed
//     meanwhile.
// So a drift in the machine's load touches the save, the link and the floor alike. A round in which the
// link sent a line twice (a retry) is counted and left out of the medians.
//
//   build/bin/bench_config_backup [--rounds N]
#include "bare_serial.h"
#include "bench_platform.h"
#include "bench_program.h"
#include "config/config_backup.h"
#include "config/form_unit_select1.h"
#include "platform/local_time_zone.h"
#include "platform/widget_printer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr double kGoal = 1.10;

// Answers every box at once: the file chosen is the one given, every question OK.
class AnsweringPrompter : public Prompter {
public:
    explicit AnsweringPrompter(QString path) : path_(std::move(path)) {}
    PromptAnswer message(const QString&, const QString&, PromptButtons buttons, PromptIcon) override {
        ++messages;
        return buttons == PromptButtons::YesNo ? PromptAnswer::Yes : PromptAnswer::Ok;
    }
    QString input(const QString&, const QString&, const QString&) override { return QString(); }
    QString password(const QString&, const QString&) override { return QString(); }
    QString chooseFile(const QString&) override { return path_; }
    int messages = 0;

private:
    QString path_;
};

struct Round {
    bool retried = false;
    bool complete = false; // the file held every parameter, and nothing else was said
    bool replayFailed = false;
    std::size_t lines = 0;
    double saveMs = 0;
    double saveCpuMs = 0;
    double linkMs = 0;
    double bareMs = 0;
};

// The save's own lines among all the meter received: its reads in the order of its list, whatever came
// between them.
std::vector<std::string> SaveLines(const std::vector<std::string>& raw,
                                   const std::vector<std::string>& commands, const QStringList& saved) {
    std::vector<std::string> lines;
    qsizetype next = 0;
    for (std::size_t i = 0; i < commands.size() && i < raw.size() && next < saved.size(); ++i) {
        if (commands[i] == "R " + saved[next].toStdString()) {
            lines.push_back(raw[i]);
            ++next;
        }
    }
    return lines;
}

int FileLines(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? static_cast<int>(file.readAll().count('\n')) : -1;
}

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
    QTemporaryDir files;
    const QString path = files.filePath(QStringLiteral("config.txt"));
    AnsweringPrompter prompter(path);
    BenchProgram program(clock, &prompter);
    sim::MeterSimulator& meter = program.meter;
    MeterLink& link = program.link;
    AppContext& ctx = program.ctx;
    program.start();
    meter.setPacingBaud(115200);
    IdentifyMeter(link, ctx.identity);
    BuildCatalogue(ctx.catalogue, ctx.identity.MeterVersionText);
    ctx.reads.RefreshUnitNames();

    PdfFilePrinter printer(program.folder.filePath(QStringLiteral("unused.pdf")));
    form_unit_select1 window(ctx, printer, {});
    window.load();
    window.show();
    window.activate();
    QCoreApplication::processEvents();
    auto* save = window.findChild<QPushButton*>(QStringLiteral("Command_save_cfg"));
    const QStringList saved = SplitSaveParamList(window.saveParamList());

    std::vector<Round> all;
    for (int r = 0; r < rounds; ++r) {
        Round round;
        QFile::remove(path);
        prompter.messages = 0;
        meter.clearTranscript();
        QElapsedTimer timer;
        const double cpu0 = ThreadCpuMs();
        timer.start();
        save->click();
        round.saveMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        round.saveCpuMs = ThreadCpuMs() - cpu0;
        round.complete = FileLines(path) == 95 && prompter.messages == 1; // the save question only
        const std::vector<std::string> raw = meter.received();
        const std::vector<std::string> lines = WithoutRepeats(raw);
        round.retried = lines.size() != raw.size();
        round.lines = lines.size();
        const std::vector<std::string> commands = WithoutRepeats(meter.receivedCommands());
        const std::vector<std::string> ownLines = SaveLines(lines, commands, saved);
        round.complete = round.complete && ownLines.size() == std::size_t(saved.size());

        // The link's share: the same lines through the link.
        meter.clearTranscript();
        QString reply;
        bool replied = true;
        timer.restart();
        for (const std::string& command : commands)
            replied = link.MeterTransact(QString::fromStdString(command + '\r'), reply) && replied;
        round.linkMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        round.replayFailed = !replied || meter.received().size() != commands.size();

        link.closePort();
        round.bareMs = BareLines(meter.devicePath(), ownLines);
        program.openLink();
        all.push_back(round);
    }
    link.closePort();

    std::vector<double> saves, saveCpu, viaLink, bare, ratios, linkRatios;
    int retried = 0, failed = 0, incomplete = 0;
    std::size_t fewest = 0, most = 0;
    for (const Round& round : all) {
        if (round.retried) {
            ++retried;
            continue;
        }
        if (!round.complete) {
            ++incomplete;
            continue;
        }
        if (round.bareMs < 0) {
            ++failed;
            continue;
        }
        fewest = fewest == 0 ? round.lines : std::min(fewest, round.lines);
        most = std::max(most, round.lines);
        saves.push_back(round.saveMs);
        saveCpu.push_back(round.saveCpuMs);
        bare.push_back(round.bareMs);
        ratios.push_back(round.saveMs / round.bareMs);
        // The link replays every line the save sent; beside the floor only where those were its own.
        if (!round.replayFailed && round.lines == std::size_t(saved.size())) {
            viaLink.push_back(round.linkMs);
            linkRatios.push_back(round.linkMs / round.bareMs);
        }
    }
    std::printf("configuration backup save of 95 parameters at 115200 baud, %d rounds, medians\n", rounds);
    std::printf("left out: %d round(s) in which the link retried a line, %d in which the save was not whole, "
                "%d in which the bare loop failed\n",
                retried, incomplete, failed);
    std::printf("  %-46s %zu to %zu\n", "lines per save, page-update reads included", fewest, most);
    std::printf("  %-46s %8.2f ms\n", "save through the button, wall time", Median(saves));
    std::printf("  %-46s %8.2f ms\n", "  window thread CPU time in it", Median(saveCpu));
    std::printf("  %-46s %8.2f ms   (%zu rounds without a page update in the save or the replay)\n",
                "the same lines through MeterTransact", Median(viaLink), viaLink.size());
    std::printf("  %-46s %8.2f ms\n", "floor: the save's own lines, bare loop", Median(bare));
    std::printf("  %-46s %8.3f\n", "link / floor (median of the rounds)", Median(linkRatios));
    const double ratio = Median(ratios);
    std::printf("  %-46s %8.3f   goal at most %.2f: %s\n", "save / floor (median of the rounds)", ratio,
                kGoal, ratio <= kGoal ? "met" : "NOT met");
    return saves.empty() ? 1 : 0;
}
