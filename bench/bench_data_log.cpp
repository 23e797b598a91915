// What a long data log costs the window's thread, and what its saves cost the office. A 24-hour log at one
// sample a second (86 400 rows) of seven parameters runs as the program runs it: the readings through the
// link from the simulated meter, paced at 115 200 baud, into a .xls workbook (the program's default), so
// the workbook fills at 65 536 rows and the log goes on in "bench_log_2.xls" inside the run. The clock is
// moved by the benchmark, so the samples follow one another as fast as the link reads them; the sampling
// ticks run on this thread as the window's timers would run them, with a save asked for every 30 samples;
// the saves run on the workbook's own thread.
//
// The window's thread is held whenever it cannot handle its events: a probe timer on it, due every
// millisecond, notes each gap between its turns, the link's waits for the meter included. The goal: no
// gap over 16 ms, one frame. Beside it: the periodic saves as the workbook's thread did them, the final
// save, and, measured in the same run, the office's own save of the last workbook's rows written in one
// call (baseline).
//
//   build/bin/bench_data_log [--hours N]
#include "bench_platform.h"
#include "bench_program.h"
#include "datalog/data_log_format.h"
#include "datalog/data_log_run.h"
#include "datalog/data_log_workbook.h"
#include "platform/clock.h"
#include "platform/local_time_zone.h"
#include "platform/prompter.h"
#include "platform/spreadsheet_host.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr double kGoalMs = 16.0;

double ElapsedMs(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// Says nothing: a box during the benchmark is a failure, counted.
class CountingPrompter : public Prompter {
public:
    PromptAnswer message(const QString& text, const QString&, PromptButtons, PromptIcon) override {
        said << text;
        return PromptAnswer::Ok;
    }
    QString input(const QString&, const QString&, const QString&) override { return QString(); }
    QString password(const QString&, const QString&) override { return QString(); }
    QString chooseFile(const QString&) override { return QString(); }
    QStringList said;
};

// The real office, with its saves and writes timed and the thread they ran on noted.
class TimedSpreadsheet : public SpreadsheetApp {
public:
    explicit TimedSpreadsheet(std::unique_ptr<SpreadsheetApp> office) : office_(std::move(office)) {}

    struct Call {
        double ms;
        bool onMainThread;
    };
    std::vector<Call> saves, writes;
    std::thread::id mainThread = std::this_thread::get_id();

    QString start() override { return office_->start(); }
    QString openWorkbook(const QString& p, Workbook& w) override { return office_->openWorkbook(p, w); }
    QString addWorkbook(Workbook& w) override { return office_->addWorkbook(w); }
    QString findSheet(Workbook w, const QString& s) override { return office_->findSheet(w, s); }
    QString writeRows(Workbook w, const QString& s, const QString& t, const QList<SheetRow>& r) override {
        return timed(writes, [&] { return office_->writeRows(w, s, t, r); });
    }
    QString readRows(Workbook w, const QString& s, const QString& r, QList<SheetRow>& out) override {
        return office_->readRows(w, s, r, out);
    }
    QString setNumberFormat(Workbook w, const QString& s, const QString& r, const QString& f) override {
        return office_->setNumberFormat(w, s, r, f);
    }
    QString centre(Workbook w, const QString& s, const QString& r) override {
        return office_->centre(w, s, r);
    }
    QString setColumnWidth(Workbook w, const QString& s, int c, double n) override {
        return office_->setColumnWidth(w, s, c, n);
    }
    QString fitText(Workbook w, const QString& s, const QString& c, double h) override {
        return office_->fitText(w, s, c, h);
    }
    QString saveAs(Workbook w, const QString& p) override {
        return timed(saves, [&] { return office_->saveAs(w, p); });
    }
    QString exportPdf(Workbook w, const QString& s, const QString& r, const QString& p) override {
        return office_->exportPdf(w, s, r, p);
    }
    QString close(Workbook w) override { return office_->close(w); }
    void quit() override { office_->quit(); }

private:
    template <class F> QString timed(std::vector<Call>& calls, F call) {
        QElapsedTimer timer;
        timer.start();
        QString error = call();
        std::lock_guard lock(mutex_);
        calls.push_back({ElapsedMs(timer), std::this_thread::get_id() == mainThread});
        return error;
    }
    std::unique_ptr<SpreadsheetApp> office_;
    std::mutex mutex_;
};

void Print(const char* what, std::vector<TimedSpreadsheet::Call> calls) {
    if (calls.empty()) {
        std::printf("  %-34s none\n", what);
        return;
    }
    std::vector<double> ms;
    bool onMain = false;
    for (const auto& c : calls) {
        ms.push_back(c.ms);
        onMain = onMain || c.onMainThread;
    }
    std::printf("  %-34s %5zu, median %8.1f ms, longest %8.1f ms, %s\n", what, ms.size(), Median(ms),
                *std::max_element(ms.begin(), ms.end()),
                onMain ? "SOME ON THE WINDOW'S THREAD" : "all off the window's thread");
}

// The longest time between two turns of the thread's event handling, and how many gaps passed the goal.
class EventGaps {
public:
    EventGaps() {
        probe_.setTimerType(Qt::PreciseTimer);
        probe_.setInterval(1);
        QObject::connect(&probe_, &QTimer::timeout, [this] { turn(); });
    }
    void start() {
        since_.start();
        probe_.start();
    }
    void stop() {
        turn();
        probe_.stop();
    }
    double longestMs() const { return longest_; }
    long over() const { return over_; }
    long turns() const { return turns_; }

private:
    void turn() {
        const double gap = static_cast<double>(since_.nsecsElapsed()) / 1e6;
        since_.restart();
        ++turns_;
        longest_ = std::max(longest_, gap);
        over_ += gap > kGoalMs ? 1 : 0;
    }
    QTimer probe_;
    QElapsedTimer since_;
    double longest_ = 0;
    long over_ = 0;
    long turns_ = 0;
};

} // namespace

int main(int argc, char* argv[]) {
    PinLocalTimeZone(); // as the program does
    QCoreApplication app(argc, argv);
    const BenchOptions options(argc, argv, {{"--hours", 24}});
    if (!options.ok()) {
        options.usage();
        return 2;
    }
    const int samples = options["--hours"] * 3600;
    const QList<int> parameters{15, 0, 8, 12, 20, 21, 117};

    TimedSpreadsheet* timed = nullptr;
    SpreadsheetHost host([&timed](QString& error) -> std::unique_ptr<SpreadsheetApp> {
        std::unique_ptr<SpreadsheetApp> office =
            OfficeModuleFactory({QCoreApplication::applicationDirPath()})(error);
        if (!office)
            return nullptr;
        auto wrapped = std::make_unique<TimedSpreadsheet>(std::move(office));
        timed = wrapped.get();
        return wrapped;
    });
    QString error;
    if (!host.app(error) || !(error = host.app(error)->start()).isEmpty()) {
        std::fprintf(stderr, "LibreOffice: %s\n", qPrintable(error));
        return 1;
    }

    ManualClock clock(QDateTime(QDate(2024, 3, 5), QTime(0, 0, 0)));
    CountingPrompter prompter;
    BenchProgram program(clock, &prompter);
    program.start();
    program.meter.setPacingBaud(115200);
    AppContext& ctx = program.ctx;
    BuildCatalogue(ctx.catalogue, QStringLiteral(" MK3 V5.21"));
    ctx.dataLog.select(parameters);
    // The program's own readings and headings; only the office is the timed one.
    const DataLogRun::Seams seams = DataLogRunSeams(ctx);
    DataLogRun run(ctx.dataLog,
                   DataLogRun::Seams{host, seams.clock, seams.prompter, seams.read, seams.heading});
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("bench_log.xls"));

    std::vector<double> ticks;
    ticks.reserve(std::size_t(samples));
    EventGaps gaps;
    QElapsedTimer whole;
    whole.start();
    gaps.start();
    for (int i = 0; i < samples; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (i == 0) {
            run.start(fileName, 1);
        } else {
            clock.advanceMs(1000);
            run.readValues();
            run.tick();
            if (i % 30 == 0)
                run.save();
        }
        ticks.push_back(ElapsedMs(timer));
        QCoreApplication::processEvents(); // the window's own loop between two timer ticks
    }
    const double generateMs = ElapsedMs(whole);
    QElapsedTimer finalSave;
    finalSave.start();
    QElapsedTimer stopCall;
    stopCall.start();
    run.stop();
    const double stopMs = ElapsedMs(stopCall);
    gaps.stop();
    run.waitForWorkbook();
    const double finalMs = ElapsedMs(finalSave);
    const std::vector<TimedSpreadsheet::Call> runSaves = timed->saves, runWrites = timed->writes;
    program.link.closePort();
    const QString followOn = FollowOnFileName(fileName, 2);
    const bool rolledOver = QFileInfo(fileName).size() > 0 && QFileInfo(followOn).size() > 0;

    // The baseline: the last workbook's rows (the data rows beyond the first workbook's, under their
    // heading) written in one call and saved, by the office alone.
    const int firstWorkbookRows =
        int(DataLogWorkbook::kXlsRows) - DataLogWorkbook::kFirstRow; // heading aside
    const int lastRows = samples > firstWorkbookRows ? samples - firstWorkbookRows : samples;
    QList<SheetRow> rows;
    rows.reserve(lastRows + 1);
    QStringList headings;
    for (int number : parameters)
        headings << LogHeading(ctx.catalogue, ctx.reads.units(), number);
    rows << LogHeadingRow(headings);
    for (int i = samples - lastRows; i < samples; ++i) {
        QList<double> values;
        for (int number : parameters)
            values << number + std::sin(double(i) / 100.0);
        rows << LogDataRow(QDateTime(QDate(2024, 3, 5), QTime(0, 0, 0)).addSecs(i), i, values);
    }
    SpreadsheetApp* office = host.app(error);
    SpreadsheetApp::Workbook workbook = 0;
    office->addWorkbook(workbook);
    QElapsedTimer baseline;
    baseline.start();
    office->writeRows(workbook, QString(), QStringLiteral("A9"), rows);
    const double baselineWriteMs = ElapsedMs(baseline);
    baseline.restart();
    const QString baselineError = office->saveAs(workbook, dir.filePath(QStringLiteral("baseline.xls")));
    const double baselineSaveMs = ElapsedMs(baseline);
    office->close(workbook);

    std::sort(ticks.begin(), ticks.end());
    std::printf("data log: %d samples of %lld parameters (%d h at one a second), .xls, readings through the "
                "link at 115200 baud\n",
                samples, static_cast<long long>(parameters.size()), options["--hours"]);
    std::printf("the window's thread (ticks with their readings, save requests)\n");
    std::printf("  generating all samples             %8.1f ms\n", generateMs);
    std::printf("  median tick, its readings included %8.3f ms\n", ticks[ticks.size() / 2]);
    std::printf("  longest gap between event turns    %8.3f ms  (goal %.0f ms: %s; %ld over, of %ld turns)\n",
                gaps.longestMs(), kGoalMs, gaps.longestMs() <= kGoalMs ? "met" : "NOT MET", gaps.over(),
                gaps.turns());
    std::printf("  the stop itself                    %8.3f ms\n", stopMs);
    std::printf("  the workbook full at %lld rows, continued in %s: %s\n",
                static_cast<long long>(DataLogWorkbook::kXlsRows), qPrintable(QFileInfo(followOn).fileName()),
                rolledOver ? "yes" : (samples > firstWorkbookRows ? "NO" : "not reached"));
    std::printf("the workbook's thread\n");
    Print("periodic and final saves", runSaves);
    Print("row batches written", runWrites);
    std::printf("  stop to workbook saved and closed  %8.1f ms\n", finalMs);
    std::printf("baseline: the office alone, the last workbook's %d rows\n", lastRows + 1);
    std::printf("  written in one call                %8.1f ms\n", baselineWriteMs);
    std::printf("  saved                              %8.1f ms%s\n", baselineSaveMs,
                baselineError.isEmpty() ? "" : "  (FAILED)");
    if (!runSaves.empty())
        std::printf("  the run's last save / the office's own save: %.2f\n",
                    runSaves.back().ms / baselineSaveMs);
    if (!prompter.said.isEmpty())
        std::printf("boxes shown: %s\n", qPrintable(prompter.said.join(QStringLiteral("; "))));
    const bool rolloverMissing = samples > firstWorkbookRows && !rolledOver;
    return prompter.said.isEmpty() && baselineError.isEmpty() && !rolloverMissing ? 0 : 1;
}
