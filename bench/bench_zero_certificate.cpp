// What a zero verification certificate costs from the click to the PDF written, beside what LibreOffice
// itself takes to start. The meter is the simulator on a pseudo-terminal; the office is the real one,
// through the module the program loads.
//
// Every round runs, one after the other:
//   - the office's own start: a fresh office (new private profile) started and quit, nothing else;
//   - a certificate with a cold office: the office not running, so the click starts it;
//   - certificates with the warm office that click left running.
// So a drift in the machine's load touches the baseline and the certificates alike.
//
//   build/bin/bench_zero_certificate [--rounds N] [--warm N]
#include "bench_platform.h"
#include "bench_program.h"
#include "platform/local_time_zone.h"
#include "platform/spreadsheet_host.h"
#include "verify/zero_certificate.h"
#include "verify/zero_log.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>
#include <vector>

namespace {

// Says nothing and answers No: a benchmark round that shows a box has failed.
class SilentPrompter : public Prompter {
public:
    PromptAnswer message(const QString& text, const QString&, PromptButtons, PromptIcon) override {
        said << text;
        return PromptAnswer::No;
    }
    QString input(const QString&, const QString&, const QString&) override { return QString(); }
    QString password(const QString&, const QString&) override { return QString(); }
    QString chooseFile(const QString&) override { return QString(); }
    QStringList said;
};

double ElapsedMs(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char* argv[]) {
    PinLocalTimeZone(); // as the program does
    QCoreApplication app(argc, argv);
    const BenchOptions options(argc, argv, {{"--rounds", 3}, {"--warm", 5}});
    if (!options.ok()) {
        options.usage();
        return 2;
    }
    SystemClock clock;
    SilentPrompter prompter;
    BenchProgram program(clock, &prompter);
    program.start();

    const QString programDir = QCoreApplication::applicationDirPath();
    const QString logPath = program.folder.filePath(QStringLiteral("Zero_DRIFT_SCAN_log.txt"));
    ZeroLogRecord record;
    record.serial = QString::fromStdString(program.meter.param(34));
    record.when = clock.now();
    record.drift = 0.12;
    record.resultWord = QStringLiteral("ZRO DRIFT-SKAN PASS ");
    record.temperature = QStringLiteral("72.41 F");
    record.performedBy = record.tag = record.comments = QStringLiteral(" ");
    if (!AppendZeroLogRecord(logPath, record)) {
        std::fprintf(stderr, "the log could not be written\n");
        return 1;
    }

    const auto certificate = [&](SpreadsheetHost& host) {
        QElapsedTimer timer;
        timer.start();
        const ZeroCertificateResult result =
            MakeZeroCertificate(program.link, host, prompter, programDir, logPath, clock.now().date());
        const double ms = ElapsedMs(timer);
        if (result.outcome != ZeroCertificateResult::Outcome::PdfWritten ||
            !QFileInfo::exists(result.pdfPath)) {
            std::fprintf(stderr, "no certificate: %s\n",
                         qPrintable(prompter.said.join(QStringLiteral("; "))));
            std::exit(1);
        }
        return ms;
    };

    std::vector<double> officeStart, cold, warm;
    for (int round = 0; round < options["--rounds"]; ++round) {
        {
            SpreadsheetHost host(OfficeModuleFactory({programDir}));
            QString error;
            SpreadsheetApp* office = host.app(error);
            QElapsedTimer timer;
            timer.start();
            if (office)
                error = office->start();
            if (!office || !error.isEmpty()) {
                std::fprintf(stderr, "LibreOffice: %s\n", qPrintable(error));
                return 1;
            }
            officeStart.push_back(ElapsedMs(timer));
        }
        SpreadsheetHost host(OfficeModuleFactory({programDir}));
        cold.push_back(certificate(host));
        for (int i = 0; i < options["--warm"]; ++i)
            warm.push_back(certificate(host));
    }

    const double start = Median(officeStart), coldMs = Median(cold), warmMs = Median(warm);
    std::printf("zero verification certificate, click to PDF written (medians of %d rounds, %d warm each)\n",
                options["--rounds"], options["--warm"]);
    std::printf("  office start alone (baseline)  %8.1f ms\n", start);
    std::printf("  certificate, cold office       %8.1f ms  (%.2f x the office's start)\n", coldMs,
                coldMs / start);
    std::printf("  certificate, warm office       %8.1f ms  (%.2f x the office's start)\n", warmMs,
                warmMs / start);
    std::printf("  cold certificate beyond start  %8.1f ms\n", coldMs - start);
    return 0;
}
