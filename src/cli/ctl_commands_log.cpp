// The data logger from the command line: the selected parameters sampled every interval into a CSV file
// or, through the program's own logging run, into a workbook; Ctrl+C ends it with the file complete.
#include "catalogue/param_catalogue.h"
#include "cli/ctl_command.h"
#include "cli/ctl_interrupt.h"
#include "cli/ctl_param_read.h"
#include "context/app_context.h"
#include "datalog/data_log_csv.h"
#include "datalog/data_log_format.h"
#include "datalog/data_log_run.h"
#include "datalog/data_log_settings.h"
#include "util/time_stamp.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace {

// The option objects below serve twice: LogCommands lists them for the parser, and ReadPlan looks
// values up through the same objects, so a name or a default changes in one place. The values
// arrive as text, and ReadPlan does all the range checks.
const QCommandLineOption kParams(QStringLiteral("params"),
                                 QStringLiteral("The parameters to log, by number, separated by commas."),
                                 QStringLiteral("list"));
const QCommandLineOption kInterval(QStringLiteral("interval"),
                                   QStringLiteral("Seconds between samples (default 1; whole seconds for a "
                                                  "workbook, from 0.5 for CSV)."),
                                   QStringLiteral("seconds"), QStringLiteral("1"));
const QCommandLineOption
    kOut(QStringLiteral("out"),
         QStringLiteral("The file: .csv, or a workbook (.xls, .xlsx, needs LibreOffice Calc)."),
         QStringLiteral("file"));
// The default is the text 0, which ReadPlan parses like a typed value and the loops take as no
// limit.
const QCommandLineOption kCount(QStringLiteral("count"),
                                QStringLiteral("Stop after this many samples (default: until Ctrl+C)."),
                                QStringLiteral("n"), QStringLiteral("0"));
const QCommandLineOption kYes(QStringLiteral("yes"), QStringLiteral("Replace the file when it exists."));

// Filled by ReadPlan before the meter is contacted and only read afterwards. Once ReadPlan returns
// Ok, params holds at least one number and no duplicates, path is absolute, and seconds lies
// within the limits of the chosen file type.
struct LogPlan {
    QList<int> params;
    double seconds = 1;
    int count = 0; // 0: until Ctrl+C
    QString path;
    bool csv = false;
};

// NaN and the infinities count as failed along with the kNotRead marker, which also keeps them out
// of the JSON, where such numbers have no form.
bool IsFailed(double value) {
    return value == DataLogShared::kNotRead || !std::isfinite(value);
}

// One sample as a result: the record as the CSV file holds it (a failed reading an empty field there and
// here alike), or the values by parameter.
void ShowSample(CtlOutput& output, const QDateTime& when, double elapsed, const QList<int>& params,
                const QList<double>& values) {
    QJsonArray list;
    for (qsizetype i = 0; i < params.size(); ++i) {
        // A list shorter than params yields kNotRead for the missing places, so they show as
        // failed readings instead of being indexed out of range.
        const double value = values.value(i, DataLogShared::kNotRead);
        QJsonObject sample{{QStringLiteral("parameter"), params.at(i)},
                           {QStringLiteral("read"), !IsFailed(value)}};
        // A failed reading has no "value" key at all; whoever consumes the JSON tells the cases
        // apart by "read".
        if (!IsFailed(value))
            sample.insert(QStringLiteral("value"), value);
        list.append(sample);
    }
    output.result({{QStringLiteral("time"), IsoTimeStamp(when)},
                   {QStringLiteral("elapsed"), elapsed},
                   {QStringLiteral("values"), list}},
                  CsvRecord(CsvDataFields(when, elapsed, values)).trimmed());
}

// The plan from the command line; the parameters are checked against the catalogue once the meter's
// version is known.
CtlExit ReadPlan(CtlCall& call, LogPlan& plan) {
    if (!call.arguments.isEmpty())
        return call.usage(QStringLiteral("log takes its settings as options: --params, --interval, --out"));
    if (!call.parser.isSet(kParams) || !call.parser.isSet(kOut))
        return call.usage(QStringLiteral("log needs --params and --out"));
    // Blanks around a number do no harm: "0, 12" gives 0 and 12. An empty item, as in "0,,12" or
    // after a trailing comma, fails toInt and is refused, so an empty list cannot get through
    // either.
    for (const QString& item : call.parser.value(kParams).split(u',')) {
        bool ok = false;
        const int number = item.trimmed().toInt(&ok);
        if (!ok)
            return call.usage(QStringLiteral("'%1' in --params is not a parameter number").arg(item));
        // The comparison is between numbers, not texts, so "12,012" is a duplicate too.
        if (plan.params.contains(number))
            return call.usage(QStringLiteral("parameter %1 is listed twice in --params").arg(number));
        plan.params << number;
    }
    if (plan.params.size() > DataLogShared::kMaxSelection)
        return call.usage(
            QStringLiteral("at most %1 parameters can be logged").arg(DataLogShared::kMaxSelection));
    plan.path = QFileInfo(call.parser.value(kOut)).absoluteFilePath();
    if (call.refusesFolder(plan.path))
        return CtlExit::FileFailed;
    // Settled before the interval is checked, because the lower limit and the whole-seconds rule
    // depend on it.
    plan.csv = plan.path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive);
    if (!plan.csv && !IsSpreadsheetName(plan.path))
        return call.usage(QStringLiteral("--out must name a .csv, .xls or .xlsx file"));
    // Text that is not a number becomes 0, which lies below both lower limits and so ends in the
    // same usage message as a value out of range.
    plan.seconds = MeterNumber(call.parser.value(kInterval)).value_or(0);
    const bool whole = plan.seconds == std::floor(plan.seconds);
    // An interval of 2.5 passes for CSV and is refused for a workbook, where LogToWorkbook casts
    // the seconds to int and would lose the half. The upper limit keeps the wait in LogToCsv at
    // 86,400,000 ms or less, which fits the int it is cast to.
    if (!std::isfinite(plan.seconds) || plan.seconds < (plan.csv ? 0.5 : 1) || plan.seconds > 86400 ||
        (!plan.csv && !whole))
        return call.usage(
            plan.csv ? QStringLiteral("--interval takes seconds from 0.5 to 86400")
                     : QStringLiteral("--interval takes whole seconds from 1 to 86400 for a workbook"));
    bool countOk = false;
    plan.count = call.parser.value(kCount).toInt(&countOk);
    // countOk has to be tested as well as the sign: toInt returns 0 for text such as "abc", which
    // would otherwise mean logging without a limit.
    if (!countOk || plan.count < 0)
        return call.usage(QStringLiteral("--count takes a whole number (0: until Ctrl+C)"));
    if (QFileInfo::exists(plan.path) && !call.parser.isSet(kYes)) {
        call.output.error(QStringLiteral("%1 already exists; give --yes to replace it").arg(plan.path));
        return CtlExit::FileFailed;
    }
    return CtlExit::Ok;
}

// Needs a connected session, since the loggable numbers belong to the meter's version. The list is
// kept as text because it serves both the lookup and the message that names the allowed numbers.
CtlExit CheckParams(CtlCall& call, const Catalogue& catalogue, const QList<int>& params) {
    QStringList loggable;
    for (qint16 number : catalogue.LoggableParams)
        loggable << QString::number(number);
    for (int number : params)
        if (!loggable.contains(QString::number(number)))
            return call.usage(QStringLiteral("parameter %1 cannot be logged; these can: %2")
                                  .arg(number)
                                  .arg(loggable.join(QStringLiteral(", "))));
    return CtlExit::Ok;
}

// Opens the file with its headings before the first read, so a path that cannot be written ends
// the command without polling the meter. Each pass then reads all parameters, appends the row and
// shows it. Failed readings do not stop the loop; they only change the exit code at the end.
CtlExit LogToCsv(CtlCall& call, CtlSession& session, const LogPlan& plan) {
    AppContext& ctx = session.context();
    CsvLogFile file;
    if (const QString error =
            file.open(plan.path, CsvHeadingFields(ctx.catalogue, ctx.reads.units(), plan.params));
        !error.isEmpty()) {
        call.output.error(error);
        return CtlExit::FileFailed;
    }
    const CtlInterrupt interrupt;
    // At least 500 after ReadPlan's checks, so the division by it below cannot be by zero.
    // Rounding keeps a product that lands just under a whole millisecond from losing one.
    const auto intervalMs = static_cast<qint64>(std::llround(plan.seconds * 1000));
    // Elapsed time and the sampling grid come from this timer rather than from the session's
    // clock, which supplies only the time stamp of the row.
    QElapsedTimer started;
    started.start();
    bool allRead = true;
    for (int sample = 0; (plan.count == 0 || sample < plan.count) && !interrupt.requested(); ++sample) {
        // The row's time and elapsed seconds are both when its reads began, as measured.
        const QDateTime now = session.clock().now();
        const qint64 elapsedMs = started.elapsed();
        QList<double> values;
        for (int number : plan.params)
            values << ctx.reads.ReadParamValue(number);
        // Once false it stays false, so a single failed reading anywhere in the run is remembered
        // for the exit code.
        allRead = allRead && std::none_of(values.cbegin(), values.cend(), IsFailed);
        const double elapsed = static_cast<double>(elapsedMs) / 1000.0;
        // The row goes to the file before it is shown, so a sample on the output is one that
        // append() accepted.
        if (const QString error = file.append(now, elapsed, values); !error.isEmpty()) {
            call.output.error(error);
            return CtlExit::FileFailed;
        }
        ShowSample(call.output, now, elapsed, plan.params, values);
        // Leaves before the wait: with --count 1 --interval 60 the command ends right after its
        // sample, not a minute later.
        if (plan.count != 0 && sample + 1 >= plan.count)
            break;
        // The next sample time on the interval's grid that is still ahead: after a silent spell the samples
        // it swallowed are skipped, never taken back to back.
        const qint64 due = (started.elapsed() / intervalMs + 1) * intervalMs - started.elapsed();
        // With a 5000 ms interval, reads that end at 1200 ms give a wait of 3800; a spell that
        // ends at 12300 gives 2700, so the next sample falls at 15000 and those for 5000 and 10000
        // are dropped. The timer is read twice, so the result can come out at zero or below, and
        // then the next sample starts at once. A false return from waitMs leads to the normal
        // close below.
        if (due > 0 && !interrupt.waitMs(static_cast<int>(due)))
            break;
    }
    if (const QString error = file.close(); !error.isEmpty()) {
        call.output.error(error);
        return CtlExit::FileFailed;
    }
    call.output.progress(QStringLiteral("Logged to ") + plan.path);
    return allRead ? CtlExit::Ok : CtlExit::MeterFailed;
}

// The program's logging run, as the data logger's window starts it: the same checks, the same workbook,
// saved every 30 s and at the end.
CtlExit LogToWorkbook(CtlCall& call, CtlSession& session, const LogPlan& plan) {
    AppContext& ctx = session.context();
    ConsolePrompter& prompter = session.prompter();
    // The file's replacement was settled on the command line; a missing folder is created.
    prompter.setAnswerYes(true);
    // The count is taken just before the run, so that only messages told during it are held
    // against it at the end.
    const int toldBefore = prompter.toldCount();
    ctx.dataLog.select(plan.params);
    DataLogRun run(ctx.dataLog, DataLogRunSeams(ctx));
    int samples = 0;
    bool allRead = true;
    QObject::connect(&run, &DataLogRun::textChanged, &run, [&] {
        // A sample moves the elapsed time on by the sample time before it is told; a note (a follow-on
        // workbook) does not.
        const int taken = static_cast<int>(std::lround(run.elapsed() / run.sampleSeconds()));
        // With a sample time of 5 s, an elapsed time of 10 means two samples; another text change
        // at 10 gives 2 again and is ignored. Rounding absorbs small floating-point errors in the
        // quotient.
        if (taken == samples)
            return;
        samples = taken;
        const QList<double> values = ctx.dataLog.LogValues;
        allRead = allRead && std::none_of(values.cbegin(), values.cend(), IsFailed);
        // The elapsed time has already moved on by one sample time, so that is taken off again:
        // the first sample shows 0, the second, at 5 s, shows 5.
        ShowSample(call.output, session.clock().now(), run.elapsed() - run.sampleSeconds(), plan.params,
                   values);
    });
    const CtlInterrupt interrupt;
    if (!run.start(plan.path, static_cast<int>(plan.seconds)))
        return CtlExit::FileFailed;
    // The handler above moves samples on; this loop only looks at it. A look every 100 ms is well
    // inside the shortest workbook interval of 1 s, so a reached count is noticed before another
    // sample is due.
    constexpr int kLookMs = 100;
    while (run.logging() && !interrupt.requested() && (plan.count == 0 || samples < plan.count))
        interrupt.waitMs(kLookMs);
    call.output.progress(QStringLiteral("Saving ") + plan.path);
    // The order matters: logging stops first, then the workbook is waited for, and only then is
    // the spreadsheet side shut down. The file check that follows would mean nothing before the
    // wait.
    run.stop();
    run.waitForWorkbook();
    ctx.spreadsheets.shutdown();
    // Stopping and waiting give no result that is used here, so failure is read from two signs: a
    // message told since the run was set up, or no file at the path.
    if (prompter.toldCount() != toldBefore || !QFileInfo::exists(plan.path))
        return CtlExit::FileFailed;
    call.output.progress(QStringLiteral("Logged to ") + plan.path);
    return allRead ? CtlExit::Ok : CtlExit::MeterFailed;
}

// The checks run from cheap to costly: the command line first, then the connection, then the
// parameters against the connected meter's catalogue. Neither logger is entered, and so no file
// opened, until all three have passed.
CtlExit RunLog(CtlCall& call) {
    LogPlan plan;
    if (const CtlExit read = ReadPlan(call, plan); read != CtlExit::Ok)
        return read;
    CtlSession& session = call.session();
    if (const CtlExit connected = session.connect(); connected != CtlExit::Ok)
        return connected;
    if (const CtlExit checked = CheckParams(call, session.context().catalogue, plan.params);
        checked != CtlExit::Ok)
        return checked;
    return plan.csv ? LogToCsv(call, session, plan) : LogToWorkbook(call, session, plan);
}

} // namespace

QList<CtlCommand> LogCommands() {
    return {
        CtlCommand{QStringLiteral("log"),
                   QStringLiteral("Log parameters every interval to a CSV file or a workbook."),
                   QString(),
                   QStringLiteral("CSV files follow RFC 4180 with ISO 8601 time stamps and numbers with a "
                                  "point; a failed reading is an empty field. A workbook (.xls, .xlsx) is "
                                  "written as the data logger's window writes it. Ctrl+C stops logging with "
                                  "the file complete.\nExample: q7300ctl log --params 0,12,20 --interval 5 "
                                  "--out flow.csv"),
                   {kParams, kInterval, kOut, kCount, kYes},
                   RunLog}};
}
