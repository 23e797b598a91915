#pragma once

#include "verify/zero_log.h"

#include <QString>

#include <functional>

class Clock;
class MeterLink;
class Prompter;

// The zero verification: the meter measures its own zero drift while no gas flows; the program starts
// the measurement, follows the meter's countdown, reads the drift and the meter's limit, judges the run
// and appends it to the verification log. Plain procedures: the window shows what they report.

// Aborted: the operator stopped the run; it is judged no further and never logged.
enum class ZeroVerdict { Pass, Warning, Fail, SensorFailure, NoDriftRead, NoResponse, Aborted };

// What the window shows for an aborted run.
inline const QString kZeroAbortedLabel = QStringLiteral("ZERO DRIFT-SCAN Aborted");

struct ZeroJudgement {
    ZeroVerdict verdict = ZeroVerdict::Fail;
    QString label;      // what the window shows, e.g. "ZERO DRIFT-SCAN Pass (0.13)"
    QString resultWord; // what the log keeps, e.g. "ZRO DRIFT-SKAN PASS "
};

// Status word bits that say the sensor cannot measure: "Sensor is out of range" and "Sensor Bridge
// Shutdown".
inline constexpr long long kSensorFailureMask = (1 << 5) | (1 << 13);

// Drifts up to this magnitude pass outright; above it, and below the meter's limit, they are a warning.
inline constexpr double kZeroWarningDrift = 0.5;

// The verdict of a run. A run that ended without the meter's answer, a failed sensor and a run in which no
// drift was ever read fail whatever the drift; otherwise a drift whose magnitude reaches the limit fails,
// one up to 0.5 passes, and one between warns.
ZeroJudgement JudgeZeroRun(double drift, bool driftRead, double limit, long long status, bool answered);

// The verify button's caption during a run: the drift so far and the countdown in at least three digits.
QString ZeroProgressCaption(double drift, int countdown);

// The verify button's caption before and after a run.
inline const QString kZeroIdleCaption = QStringLiteral(" Perform Zero DRIFT-SCAN ");

// The question before a run starts.
inline const QString kZeroConfirmText =
    QStringLiteral("Make sure that we have zero flow and Sensor signal CSV is Stable");

// The checks before a run: that the log's folder takes a file (offering to create it), and the user's
// confirmation that no gas flows. False when the run is not to start.
bool PrepareZeroRun(const QString& logPath, Prompter& prompter);

// What the caller wants of a run in progress, asked before every countdown poll.
enum class ZeroRunControl {
    Continue,
    Abort, // the meter is told to stop; the run ends when its countdown does or it stops answering
    Stop,  // the program is ending: the meter is told to stop and the run ends at once, unjudged
};

struct ZeroRunHooks {
    // After every countdown poll: the countdown as last read and the drift so far.
    std::function<void(int countdown, double drift)> progress;
    std::function<ZeroRunControl()> control;
};

struct ZeroRunTiming {
    int pollMs = 500;          // between countdown polls
    qint64 silenceMs = 60'000; // a meter silent this long ends the run
};

struct ZeroRunResult {
    bool stopped = false; // ended by ZeroRunControl::Stop: nothing judged, nothing logged
    bool aborted = false; // the meter was told to stop: the verdict is Aborted and nothing is logged
    bool answered = true; // false when the countdown ended because the meter fell silent
    bool driftRead = false;
    double drift = 0;
    double limit = 0;
    long long status = 0;
    ZeroJudgement judgement;
    ZeroLogRecord record;    // the texts as logged (of an aborted run, the serial number alone)
    bool logWritten = false; // the record is in the log
    QString logError;        // otherwise what failed, with the system's reason
};

// One run, start to log, with the free texts as typed. Every failing step after the start is passed over
// and the next one runs; the log write's outcome is reported. A run aborted by the operator is no
// measurement: whatever drift the meter still holds is not judged, and no record is logged (so no
// certificate can come from it).
ZeroRunResult RunZeroVerification(MeterLink& link, const Clock& clock, const QString& logPath,
                                  const QString& performedBy, const QString& tag, const QString& comments,
                                  const ZeroRunHooks& hooks = {}, const ZeroRunTiming& timing = {});

// The message after a run whose record could not be written.
QString ZeroLogWriteFailedText(const QString& logPath, const QString& reason = QString());
