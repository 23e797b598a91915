// The main window's live values and alarms, one line per interval, until the count is reached or Ctrl+C.
#include "cli/ctl_command.h"
#include "cli/ctl_interrupt.h"
#include "cli/ctl_param_read.h"
#include "context/alarm_decoding.h"
#include "context/app_context.h"
#include "context/live_values.h"
#include "context/meter_session.h"
#include "link/meter_link.h"
#include "util/time_stamp.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>

#include <cmath>

namespace {

// The default is text too, so it goes through the same parsing and range check in RunMonitor as a
// typed value.
const QCommandLineOption kInterval(QStringLiteral("interval"),
                                   QStringLiteral("Seconds between lines (default 1, at least 0.5)."),
                                   QStringLiteral("seconds"), QStringLiteral("1"));
// The default 0 stands for no limit, so RunMonitor must accept 0 as a valid count.
const QCommandLineOption kCount(QStringLiteral("count"),
                                QStringLiteral("Stop after this many lines (default: until Ctrl+C)."),
                                QStringLiteral("n"), QStringLiteral("0"));

// Each value as a number and its unit apart, as read gives them; a value not read has no number at all, so
// a failure can never pass for a reading.
QJsonObject LiveJson(const QString& time, const LiveValueTexts& values, const QStringList& alarms) {
    // The unit goes out even for a value that was not read; a reader of the JSON has to test
    // "read" before it asks for "number".
    auto value = [](const LiveValue& v) {
        QJsonObject object{{QStringLiteral("read"), v.read}, {QStringLiteral("unit"), v.unit}};
        if (v.read)
            object.insert(QStringLiteral("number"), v.number);
        return object;
    };
    return {{QStringLiteral("time"), time},
            {QStringLiteral("flow"), value(values.flow)},
            {QStringLiteral("temperature"), value(values.temperature)},
            {QStringLiteral("total"), value(values.total)},
            {QStringLiteral("elapsed"), value(values.elapsedTime)},
            {QStringLiteral("alarms"), QJsonArray::fromStringList(alarms)}};
}

// The options are checked before the session connects, so a mistyped one costs no traffic with the
// meter. The exit code covers the whole run: one line with a failed read is enough to make it
// MeterFailed.
CtlExit RunMonitor(CtlCall& call) {
    if (!call.arguments.isEmpty())
        return call.usage(QStringLiteral("monitor takes no arguments"));
    // Text that is no number becomes 0, which is below the lowest interval and so gets the same
    // usage message.
    const double seconds = MeterNumber(call.parser.value(kInterval)).value_or(0);
    // The finite test is needed because NaN compares false with both bounds. The upper bound also
    // keeps the wait in range: 86400 s is 86,400,000 ms, which fits the int that waitMs is given.
    if (!std::isfinite(seconds) || seconds < 0.5 || seconds > 86400)
        return call.usage(QStringLiteral("--interval takes seconds from 0.5 to 86400, e.g. 2 or 0.5"));
    bool countOk = false;
    const int count = call.parser.value(kCount).toInt(&countOk);
    if (!countOk || count < 0)
        return call.usage(QStringLiteral("--count takes a whole number (0: until Ctrl+C)"));

    CtlSession& session = call.session();
    // A failed connection ends the command with the session's own exit code, before a line is
    // printed.
    if (const CtlExit connected = session.connect(CtlSession::Units::NotNeeded); connected != CtlExit::Ok)
        return connected;
    AppContext& ctx = session.context();
    const CtlInterrupt interrupt;
    // Rounded to whole milliseconds, so 0.5 gives 500 and 1.2345 gives 1235 or 1234, never a
    // fraction.
    const auto intervalMs = static_cast<qint64>(std::llround(seconds * 1000));
    QElapsedTimer started;
    started.start();
    bool allRead = true;
    // With a count of 3 the lines are 0, 1 and 2; with 0 just the interrupt or a wait that is cut
    // short ends the loop.
    for (int line = 0; (count == 0 || line < count) && !interrupt.requested(); ++line) {
        const QString time = IsoTimeStamp(session.clock().now());
        const LiveValueTexts values = ReadLiveValues(ctx.reads);
        const StatusRead status = ReadStatusWord(ctx.link);
        // A missing reply takes the place of the alarm texts, so an empty alarm list means that
        // the meter did answer.
        const QStringList alarmTexts = status.replied ? StatusAlarmTexts(status.reply, AlarmWording::Main)
                                                      : QStringList{QStringLiteral("No response")};
        // Once false it stays false. The elapsed time is shown but does not count here.
        allRead =
            allRead && values.flow.read && values.temperature.read && values.total.read && status.replied;
        call.output.result(LiveJson(time, values, alarmTexts),
                           QStringLiteral("%1  flow %2  temperature %3  total %4  time %5  %6")
                               .arg(time, values.flow.text, values.temperature.text, values.total.text,
                                    values.elapsedTime.text, alarmTexts.join(QStringLiteral("; "))));
        // Leaving before the wait spares the last line an interval of idle time.
        if (count != 0 && line + 1 >= count)
            break;
        // The lines keep their pace however long the reads took.
        const qint64 due = (line + 1) * intervalMs - started.elapsed();
        if (due > 0 && !interrupt.waitMs(static_cast<int>(due)))
            break;
    }
    return allRead ? CtlExit::Ok : CtlExit::MeterFailed;
}

} // namespace

// The option objects listed here are the ones RunMonitor looks its values up with, so parser and
// command cannot disagree on a name.
QList<CtlCommand> MonitorCommands() {
    return {
        CtlCommand{QStringLiteral("monitor"),
                   QStringLiteral("Show flow, temperature, total, elapsed time and alarms every interval."),
                   QString(),
                   QStringLiteral("One line per interval (one JSON object with --json) until --count "
                                  "lines or Ctrl+C.\nExample: q7300ctl monitor --interval 2 --count 10"),
                   {kInterval, kCount},
                   RunMonitor}};
}
