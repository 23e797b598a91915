// What the command-line tool costs beside its floor, against the simulator on a pseudo-terminal paced at
// 115200 baud. Every round runs, one after the other:
//   - "q7300ctl backup": the whole command (connecting, identifying the meter, the 95 reads, the file),
//     run inside this process through the tool's own entry, and as a process of its own; beside the very
//     lines the meter received, sent again through a bare write/read loop;
//   - "q7300ctl restore --only-changed" of the configuration the meter holds: the same two ways, beside
//     a bare loop of the file's 95 reads;
//   - the procedures alone (the backup's save and the changed-only restore) through a link of this
//     process that is already open on the identified meter: the commands' share of their figures;
//   - "q7300ctl read 0" as a process from its start to its exit, beside the wire time of its one
//     transaction through the bare loop: the difference is the tool's start-up.
// A round in which the link sent a line twice (a retry) is left out.
//
//   build/bin/bench_ctl [--rounds N]
#include "bare_serial.h"
#include "bench_platform.h"
#include "catalogue/param_catalogue.h"
#include "cli/console_prompter.h"
#include "cli/ctl_output.h"
#include "cli/ctl_runner.h"
#include "config/backup_compare.h"
#include "config/config_backup.h"
#include "config/config_meter.h"
#include "config/save_param_list.h"
#include "context/access_control.h"
#include "context/meter_session.h"
#include "link/meter_link.h"
#include "link/param_reads.h"
#include "link/serial_meter_port.h"
#include "platform/clock.h"
#include "platform/local_time_zone.h"
#include "sim/meter_simulator.h"
#include "util/text_file.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr double kGoal = 1.10;
constexpr double kStartUpGoalMs = 100;

struct Timed {
    double ms = -1;
    int exitCode = -1;
    std::vector<std::string> lines; // what the meter received, retries folded
    bool retried = false;
};

class Bench {
public:
    Bench() {
        qputenv("Q7300_PORT_DIR", folder_.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", folder_.filePath(QStringLiteral("config")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", folder_.filePath(QStringLiteral("data")).toLocal8Bit());
        qputenv("Q7300_PASSWORD", "4093");
        std::string error;
        if (!meter_.start(&error) || !meter_.registerCom(folder_.path().toStdString(), 1, &error)) {
            std::fprintf(stderr, "simulated meter: %s\n", error.c_str());
            std::exit(1);
        }
        meter_.setPacingBaud(115200);
    }

    QString file(const char* name) const { return folder_.filePath(QString::fromLatin1(name)); }

    // The tool's entry called here: all of its work but the process's start.
    Timed inProcess(const QStringList& arguments) {
        std::FILE* sink = std::fopen("/dev/null", "w");
        meter_.clearTranscript();
        QElapsedTimer timer;
        timer.start();
        Timed timed;
        timed.exitCode = RunCtl(QStringList{QStringLiteral("q7300ctl"), QStringLiteral("--port"),
                                            QStringLiteral("COM1"), QStringLiteral("--quiet")} +
                                    arguments,
                                stdin, sink, sink);
        timed.ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        std::fclose(sink);
        return received(timed);
    }

    // The tool as a process, from its start to its exit.
    Timed asProcess(const QStringList& arguments) {
        meter_.clearTranscript();
        QProcess tool;
        tool.setStandardOutputFile(QProcess::nullDevice());
        tool.setStandardErrorFile(QProcess::nullDevice());
        QElapsedTimer timer;
        timer.start();
        tool.start(QStringLiteral(Q7300CTL_EXECUTABLE),
                   QStringList{QStringLiteral("--port"), QStringLiteral("COM1"), QStringLiteral("--quiet")} +
                       arguments);
        Timed timed;
        if (tool.waitForFinished(120000) && tool.exitStatus() == QProcess::NormalExit)
            timed.exitCode = tool.exitCode();
        timed.ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        return received(timed);
    }

    double bare(const std::vector<std::string>& lines) { return BareLines(meter_.devicePath(), lines); }

    // A procedure through a link of this process, opened and the meter identified beforehand; the port
    // is closed again afterwards, for the tool to open.
    Timed procedure(const std::function<bool(const ConfigMeter&)>& work) {
        SystemClock clock;
        MeterLink link(SerialMeterPort::factory(folder_.path()), clock);
        Timed timed;
        if (!link.openPort(1).ok())
            return timed;
        CtlOutput output(stdout, stderr, false, true);
        ConsolePrompter prompter(output);
        MeterIdentity identity;
        IdentifyMeter(link, identity);
        Catalogue catalogue;
        BuildCatalogue(catalogue, identity.MeterVersionText);
        ParamReader reads(link, prompter, catalogue);
        AccessState access;
        meter_.clearTranscript();
        QElapsedTimer timer;
        timer.start();
        timed.exitCode =
            work(ConfigMeter{link, reads, identity, access, nullptr, nullptr, nullptr, QString()}) ? 0 : 1;
        timed.ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        link.closePort();
        return received(timed);
    }

private:
    Timed received(Timed timed) const {
        const std::vector<std::string> raw = meter_.received();
        timed.lines = WithoutRepeats(raw);
        timed.retried = timed.lines.size() != raw.size();
        return timed;
    }

    QTemporaryDir folder_;
    sim::MeterSimulator meter_;
};

struct Series {
    std::vector<double> command, process, floor, ratio, processRatio, procedure, procedureFloor,
        procedureRatio;
    int skipped = 0;
    int procedureSkipped = 0;

    // A round of the command, in this process and as a process, beside its floor; left out when either
    // failed or retried, or the round is otherwise unusable.
    void add(const Timed& command, const Timed& process, double floor, bool usable = true) {
        if (!usable || command.exitCode != 0 || process.exitCode != 0 || command.retried || process.retried ||
            floor < 0) {
            ++skipped;
            return;
        }
        this->command.push_back(command.ms);
        this->process.push_back(process.ms);
        this->floor.push_back(floor);
        ratio.push_back(command.ms / floor);
        processRatio.push_back(process.ms / floor);
    }

    void addProcedure(const Timed& timed, double floor) {
        if (timed.exitCode != 0 || timed.retried || floor < 0) {
            ++procedureSkipped;
            return;
        }
        procedure.push_back(timed.ms);
        procedureFloor.push_back(floor);
        procedureRatio.push_back(timed.ms / floor);
    }
};

void Print(const char* name, const Series& s) {
    std::printf("%s: %zu rounds (%d left out)\n", name, s.command.size(), s.skipped);
    std::printf("  %-52s %8.2f ms\n", "the command, in this process", Median(s.command));
    std::printf("  %-52s %8.2f ms\n", "the command as a process, start to exit", Median(s.process));
    std::printf("  %-52s %8.2f ms\n", "floor: bare loop (baseline)", Median(s.floor));
    const double ratio = Median(s.ratio);
    std::printf("  %-52s %8.3f   goal at most %.2f: %s\n", "command / floor (median of the rounds)", ratio,
                kGoal, ratio <= kGoal ? "met" : "NOT met");
    std::printf("  %-52s %8.3f\n", "process / floor (median of the rounds)", Median(s.processRatio));
    std::printf("  the procedure alone, link open and meter identified: %zu rounds (%d left out)\n",
                s.procedure.size(), s.procedureSkipped);
    std::printf("  %-52s %8.2f ms\n", "  the procedure", Median(s.procedure));
    std::printf("  %-52s %8.2f ms\n", "  floor: its lines, bare loop (baseline)", Median(s.procedureFloor));
    std::printf("  %-52s %8.3f\n", "  procedure / floor (median of the rounds)", Median(s.procedureRatio));
}

} // namespace

int main(int argc, char* argv[]) {
    PinLocalTimeZone();
    QCoreApplication app(argc, argv);
    const BenchOptions options(argc, argv, {{"--rounds", 7}});
    if (!options.ok()) {
        options.usage();
        return 2;
    }
    const int rounds = options["--rounds"];
    Bench bench;
    const QString backupFile = bench.file("config.txt");

    Series backup, restore;
    std::vector<double> readWall, readWire, startUp;
    int readSkipped = 0;
    for (int r = 0; r < rounds; ++r) {
        QFile::remove(backupFile);
        const Timed command = bench.inProcess({QStringLiteral("backup"), backupFile});
        const double floor = bench.bare(command.lines);
        QFile::remove(backupFile);
        const Timed process = bench.asProcess({QStringLiteral("backup"), backupFile});
        backup.add(command, process, floor);

        // The meter holds what the file says: the restore only reads, the file's 95 lines last.
        const Timed changed =
            bench.inProcess({QStringLiteral("restore"), QStringLiteral("--only-changed"), backupFile});
        const std::size_t count = std::min<std::size_t>(95, changed.lines.size());
        const double readsFloor = bench.bare(std::vector<std::string>(
            changed.lines.end() - static_cast<std::ptrdiff_t>(count), changed.lines.end()));
        const Timed changedProcess =
            bench.asProcess({QStringLiteral("restore"), QStringLiteral("--only-changed"), backupFile});
        const bool onlyReads = std::none_of(changed.lines.begin(), changed.lines.end(),
                                            [](const std::string& line) { return line.rfind("S ", 0) == 0; });
        restore.add(changed, changedProcess, readsFloor, onlyReads);

        const QStringList numbers = SplitSaveParamList(BuildSaveParamList());
        const Timed save = bench.procedure([&](const ConfigMeter& meter) {
            return SaveConfigBackup(meter, bench.file("procedure.txt"), numbers).outcome ==
                   BackupSaveResult::Outcome::Saved;
        });
        backup.addProcedure(save, bench.bare(save.lines));
        const std::optional<QStringList> lines = ReadTextLines(backupFile);
        const Timed reread = bench.procedure([&](const ConfigMeter& meter) {
            const ChangedRestoreResult result =
                RestoreChangedOnly(meter, lines.value_or(QStringList()), {}, {});
            return lines && result.written.isEmpty() && result.mismatched.isEmpty();
        });
        restore.addProcedure(reread, bench.bare(reread.lines));

        const Timed read = bench.asProcess({QStringLiteral("read"), QStringLiteral("0")});
        const double wire = bench.bare({read.lines.empty() ? std::string() : read.lines.back()});
        if (read.exitCode != 0 || read.retried || wire < 0) {
            ++readSkipped;
        } else {
            readWall.push_back(read.ms);
            readWire.push_back(wire);
            startUp.push_back(read.ms - wire);
        }
    }

    std::printf("q7300ctl against the simulated meter at 115200 baud, %d rounds, medians\n", rounds);
    Print("backup (95 parameters)", backup);
    Print("restore --only-changed of an unchanged configuration (95 reads)", restore);
    std::printf("read 0: %zu rounds (%d left out)\n", readWall.size(), readSkipped);
    std::printf("  %-52s %8.2f ms\n", "process start to exit", Median(readWall));
    std::printf("  %-52s %8.2f ms\n", "wire time of its transaction, bare loop (baseline)", Median(readWire));
    const double overhead = Median(startUp);
    std::printf("  %-52s %8.2f ms   goal under %.0f ms: %s\n", "start-up overhead (median of the rounds)",
                overhead, kStartUpGoalMs, overhead < kStartUpGoalMs ? "met" : "NOT met");
    return backup.command.empty() || restore.command.empty() || readWall.empty() ? 1 : 0;
}
