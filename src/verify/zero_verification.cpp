#include "verify/zero_verification.h"

#include "link/meter_link.h"
#include "link/reply_fields.h"
#include "platform/clock.h"
#include "platform/prompter.h"
#include "util/folder_helpers.h"
#include "util/number_format.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <tuple>

namespace {

const QString kPassWord = QStringLiteral("ZRO DRIFT-SKAN PASS ");
const QString kWarningWord = QStringLiteral("ZRO DRIFT-SKAN WARNING ");
const QString kFailWord = QStringLiteral("ZRO DRIFT-SKAN FAIL ");

// A value is taken from a reply only when the reply runs past the blank before it.
constexpr qsizetype kValuePos = 6;
bool HasValue(const QString& reply) {
    return reply.size() > kValuePos;
}

// "NaN" or a bare echo is the meter saying it has no drift; it must not be read as a drift of 0.
bool HoldsNumber(QStringView text) {
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    if (i < text.size() && text[i] == u'.')
        ++i;
    return i < text.size() && text[i].isDigit();
}

QString Read(MeterLink& link, int parameter, bool* replied = nullptr) {
    // Each reply in a variable of its own: the window's timers run inside the wait.
    QString reply;
    const bool ok = link.MeterTransact(QStringLiteral("R ") + QString::number(parameter) + u'\r', reply);
    if (replied)
        *replied = ok;
    return ok ? reply : QString();
}

void SendAction(MeterLink& link, int code) {
    QString reply;
    std::ignore = link.TransactAndSettle(QStringLiteral("S 57 ") + QString::number(code) + u'\r', reply);
}

struct RunState {
    int countdown = 1;
    double drift = 0;
    bool driftRead = false;
    long long status = 0;
};

void ReadStatus(MeterLink& link, RunState& state) {
    const QString reply = Read(link, 106);
    if (HasValue(reply))
        state.status = ReplyWhole(reply, kValuePos);
}

void ReadDrift(MeterLink& link, RunState& state) {
    const QString reply = Read(link, 266);
    if (HasValue(reply) && HoldsNumber(ReplyText(reply, kValuePos))) {
        state.drift = ReplyNumber(reply, kValuePos);
        state.driftRead = true;
    }
}

// Five characters of the temperature reply from position 5, and the unit letter from the unit code.
QString ReadTemperature(MeterLink& link) {
    const QString temperature = Read(link, 12);
    bool replied = false;
    const QString unit = Read(link, 38, &replied);
    const bool fahrenheit = replied && ReplyText(unit, kValuePos, 1) != u"1";
    return ReplyText(temperature, 5, 5).toString() +
           (fahrenheit ? QStringLiteral(" F") : QStringLiteral(" C"));
}

} // namespace

ZeroJudgement JudgeZeroRun(double drift, bool driftRead, double limit, long long status, bool answered) {
    if (!answered)
        return {ZeroVerdict::NoResponse, QStringLiteral("ZERO DRIFT-SCAN Fail (No response)"), kFailWord};
    if (status & kSensorFailureMask)
        return {ZeroVerdict::SensorFailure, QStringLiteral("ZRO DRIFT-SCAN Fail (Sensor failure)"),
                kFailWord};
    if (!driftRead)
        return {ZeroVerdict::NoDriftRead, QStringLiteral("ZERO DRIFT-SCAN Fail (No drift read)"), kFailWord};
    const QString shown = QStringLiteral(" (") + FormatNumber(drift, u"0.##") + u')';
    const double magnitude = std::fabs(drift);
    // Written so that a drift or limit the meter could not give as a number fails.
    if (!(magnitude < limit))
        return {ZeroVerdict::Fail, QStringLiteral("ZERO DRIFT-SCAN Fail") + shown, kFailWord};
    if (magnitude <= kZeroWarningDrift)
        return {ZeroVerdict::Pass, QStringLiteral("ZERO DRIFT-SCAN Pass") + shown, kPassWord};
    return {ZeroVerdict::Warning, QStringLiteral("ZERO DRIFT-SCAN Warning") + shown, kWarningWord};
}

QString ZeroProgressCaption(double drift, int countdown) {
    return QStringLiteral("  Verifying   ") + FormatNumber(drift, u"0.##") + QStringLiteral("     ") +
           FormatNumber(countdown, u"000");
}

bool PrepareZeroRun(const QString& logPath, Prompter& prompter) {
    if (!CheckFolderForFile(logPath, prompter))
        return false;
    return prompter.message(kZeroConfirmText, kAppTitle, PromptButtons::OkCancel) == PromptAnswer::Ok;
}

ZeroRunResult RunZeroVerification(MeterLink& link, const Clock& clock, const QString& logPath,
                                  const QString& performedBy, const QString& tag, const QString& comments,
                                  const ZeroRunHooks& hooks, const ZeroRunTiming& timing) {
    ZeroRunResult result;
    RunState state;
    SendAction(link, 173);

    const auto silence = std::chrono::milliseconds(timing.silenceMs);
    SteadyTime lastHeard = clock.steadyNow();
    int polls = 0;
    while (state.countdown > 0) {
        const ZeroRunControl control = hooks.control ? hooks.control() : ZeroRunControl::Continue;
        if (control == ZeroRunControl::Stop) {
            SendAction(link, 174);
            result.stopped = true;
            result.aborted = true;
            return result;
        }
        if (control == ZeroRunControl::Abort && !result.aborted) {
            SendAction(link, 174);
            result.aborted = true;
        }
        bool replied = false;
        const QString reply = Read(link, 268, &replied);
        if (replied)
            lastHeard = clock.steadyNow();
        if (HasValue(reply)) {
            // Held to the countdown's 32 bits: a wrapped value could read as 0 and end the run unmeasured.
            state.countdown = static_cast<int>(std::clamp<long long>(ReplyWhole(reply, kValuePos),
                                                                     std::numeric_limits<int>::min(),
                                                                     std::numeric_limits<int>::max()));
        } else if (result.aborted || clock.steadyNow() - lastHeard >= silence) {
            // Told to stop, or silent for too long: the meter's countdown can no longer end the run.
            result.answered = false;
            break;
        }
        if (hooks.progress)
            hooks.progress(state.countdown, state.drift);
        if (++polls > 3) {
            polls = 0;
            ReadStatus(link, state);
            ReadDrift(link, state);
        }
        link.WaitMs(timing.pollMs);
    }

    if (result.aborted) {
        result.judgement = {ZeroVerdict::Aborted, kZeroAbortedLabel, QString()};
        // Only for the meter's records: an aborted run is recorded as such.
        result.record.serial = ReplyText(Read(link, 34), kValuePos).toString();
        return result;
    }

    ReadStatus(link, state);
    // The countdown may end before the fourth poll read any drift: the verdict rests on the meter's final
    // figure, never on the starting 0.
    ReadDrift(link, state);
    const QString limitReply = Read(link, 270);
    result.limit = HasValue(limitReply) ? ReplyNumber(limitReply, kValuePos) : 0;
    result.drift = state.drift;
    result.driftRead = state.driftRead;
    result.status = state.status;
    result.judgement =
        JudgeZeroRun(state.drift, state.driftRead, result.limit, state.status, result.answered);

    ZeroLogRecord& record = result.record;
    record.serial = ReplyText(Read(link, 34), kValuePos).toString();
    record.temperature = ReadTemperature(link);
    record.performedBy = ZeroLogFreeText(performedBy);
    record.tag = ZeroLogFreeText(tag);
    record.comments = ZeroLogFreeText(comments);
    record.when = clock.now();
    record.drift = state.drift;
    record.resultWord = result.judgement.resultWord;
    const FileWriteResult written = AppendZeroLogRecord(logPath, record);
    result.logWritten = written.ok();
    result.logError = written.error;
    return result;
}

QString ZeroLogWriteFailedText(const QString& logPath, const QString& reason) {
    return QStringLiteral("The result of this run could not be written to the log file ") + logPath +
           (reason.isEmpty() ? QString() : QStringLiteral(" (") + reason + u')') +
           QStringLiteral(". The log is unchanged. Check that the file is not read-only, that its folder is "
                          "writable and that the disk has room.");
}
