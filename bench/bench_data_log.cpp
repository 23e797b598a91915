// What a long data log costs the window's thread, and what its saves cost the office. A 24-hour log at one
// sample a second (86 400 rows) of seven parameters is generated on a clock the benchmark moves, with the
// readings from a meter in memory, through the real LibreOffice: the sampling ticks run on this thread as
// the window's timers would run them, with a save asked for every 30 samples; the saves run on the
// workbook's own thread.
//
// It prints the longest time this thread was held by one tick or save request (the goal: none over
// 16 ms, one frame), the periodic saves as the workbook's thread did them, the final save, and beside
// them, measured in the same run, the office's own save of the same rows written in one call (baseline).
//
//   build/bin/bench_data_log [--hours N]
#include "bench_platform.h"
#include "datalog/data_log_format.h"
#include "datalog/data_log_run.h"
#include "platform/clock.h"
#include "platform/prompter.h"
#include "platform/spreadsheet_host.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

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

} // namespace

int main(int argc, char* argv[]) {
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

    QTemporaryDir dir;
    ManualClock clock(QDateTime(QDate(2024, 3, 5), QTime(0, 0, 0)));
    CountingPrompter prompter;
    DataLogShared shared;
    shared.select(parameters);
    long long readCount = 0;
    DataLogRun run(shared,
                   DataLogRun::Seams{host, clock, prompter,
                                     [&readCount](int number) {
                                         // A meter that moves: every reading differs.
                                         return number + std::sin(double(++readCount) / 100.0);
                                     },
                                     [](int number) { return QStringLiteral("P%1 [u]").arg(number); }});
    const QString fileName = dir.filePath(QStringLiteral("bench_log.xlsx"));

    std::vector<double> stalls;
    stalls.reserve(std::size_t(samples));
    QElapsedTimer whole;
    whole.start();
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
        stalls.push_back(ElapsedMs(timer));
    }
    const double generateMs = ElapsedMs(whole);
    QElapsedTimer finalSave;
    finalSave.start();
    QElapsedTimer stopCall;
    stopCall.start();
    run.stop();
    const double stopMs = ElapsedMs(stopCall);
    run.waitForWorkbook();
    const double finalMs = ElapsedMs(finalSave);
    const std::vector<TimedSpreadsheet::Call> runSaves = timed->saves, runWrites = timed->writes;

    // The baseline: the same rows written in one call and saved, by the office alone.
    QList<SheetRow> rows;
    rows.reserve(samples + 1);
    QStringList headings;
    for (int number : parameters)
        headings << QStringLiteral("P%1 [u]").arg(number);
    rows << LogHeadingRow(headings);
    for (int i = 0; i < samples; ++i) {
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
    const QString baselineError = office->saveAs(workbook, dir.filePath(QStringLiteral("baseline.xlsx")));
    const double baselineSaveMs = ElapsedMs(baseline);
    office->close(workbook);

    const double longest = *std::max_element(stalls.begin(), stalls.end());
    std::sort(stalls.begin(), stalls.end());
    const auto over = std::count_if(stalls.begin(), stalls.end(), [](double ms) { return ms > kGoalMs; });
    std::printf("data log: %d samples of %lld parameters (%d h at one a second), .xlsx\n", samples,
                static_cast<long long>(parameters.size()), options["--hours"]);
    std::printf("the window's thread (ticks with their readings, save requests)\n");
    std::printf("  generating all samples             %8.1f ms\n", generateMs);
    std::printf("  median tick                        %8.3f ms\n", stalls[stalls.size() / 2]);
    std::printf("  longest stall                      %8.3f ms  (goal %.0f ms: %s; %lld over)\n", longest,
                kGoalMs, longest <= kGoalMs ? "met" : "NOT MET", static_cast<long long>(over));
    std::printf("  the stop itself                    %8.3f ms\n", stopMs);
    std::printf("the workbook's thread\n");
    Print("periodic and final saves", runSaves);
    Print("row batches written", runWrites);
    std::printf("  stop to workbook saved and closed  %8.1f ms\n", finalMs);
    std::printf("baseline: the office alone, the same %d rows\n", samples + 1);
    std::printf("  written in one call                %8.1f ms\n", baselineWriteMs);
    std::printf("  saved                              %8.1f ms%s\n", baselineSaveMs,
                baselineError.isEmpty() ? "" : "  (FAILED)");
    if (!runSaves.empty())
        std::printf("  the run's last save / the office's own save: %.2f\n",
                    runSaves.back().ms / baselineSaveMs);
    if (!prompter.said.isEmpty())
        std::printf("boxes shown: %s\n", qPrintable(prompter.said.join(QStringLiteral("; "))));
    return prompter.said.isEmpty() && baselineError.isEmpty() ? 0 : 1;
}
