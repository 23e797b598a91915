/*
 * Takes backup lines such as "R 22 5.0" apart, turns them into the meter's read and write
 * commands, and writes a line back with a check. RestoreBackupLine() drives the restore:
 * RestoreLine() writes, waits, reads back and compares, and the outcome goes into the caller's
 * result. BackupValuesMatch() uses the same number comparison, so a compare and a restore agree on
 * when two numbers are equal.
 */
#include "config/backup_line.h"

#include "config/config_meter.h"
#include "config/typed_for_meter.h"
#include "link/meter_link.h"
#include "link/reply_fields.h"
#include "util/leading_number.h"

#include <QRegularExpression>

#include <cmath>
#include <tuple>

namespace {

constexpr int kAttempts = 3;
constexpr int kReadBackWaitMs = 200;
constexpr int kLineWaitMs = 1;

const QRegularExpression& BackupLinePattern() {
    static const QRegularExpression pattern(QStringLiteral("^R ([0-9]{1,3}) (.+)$"));
    return pattern;
}

// A value that is a number and nothing else, blanks around it aside, in the form LeadingNumber reads.
const QRegularExpression& NumberPattern() {
    static const QRegularExpression pattern(
        QStringLiteral("^[ \\t]*[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?[ \\t]*$"));
    return pattern;
}

struct LineAttempt {
    bool verified = false;
    QString lastReply;
};

// Through the meter's own write and read, so each attempt goes on record with its read-back.
LineAttempt RestoreLine(const ConfigMeter& meter, const QString& line) {
    const QString write = BackupWriteCommand(line);
    const QString readBack = BackupReadCommand(line);
    const double written = LeadingNumber(ReplyValue(line));
    LineAttempt attempt;
    // Stops at the first read-back that matches. With none, three writes are made, each followed
    // by its 200 ms wait, and lastReply keeps the third answer, empty if there was none.
    for (int i = 0; i < kAttempts && !attempt.verified; ++i) {
        std::ignore = meter.write(write);
        meter.link.WaitMs(kReadBackWaitMs);
        // Empty when the meter did not answer.
        const QString reply = meter.read(readBack);
        attempt.lastReply = reply;
        attempt.verified = !reply.isEmpty() && ReadBackMatches(written, LeadingNumber(ReplyValue(reply)));
    }
    return attempt;
}

} // namespace

bool IsMeterNumber(const QString& value) {
    return FitsOnTheLine(value) && NumberPattern().match(value).hasMatch() &&
           std::isfinite(LeadingNumber(value));
}

std::optional<BackupLineFields> ParseBackupLine(const QString& line) {
    const QRegularExpressionMatch match = BackupLinePattern().match(line);
    if (!match.hasMatch())
        return std::nullopt;
    return BackupLineFields{match.captured(1).toInt(), match.captured(2)};
}

QString BackupReadCommand(const QString& line) {
    // The search starts at index 2, past the blank after R: in "R 22 5.0" it finds index 4 and
    // leaves "R 22".
    return line.left(line.indexOf(u' ', 2));
}

QString BackupWriteCommand(const QString& line) {
    return QStringLiteral("S") + line.mid(1);
}

bool BackupValuesMatch(const QString& reference, const QString& other) {
    // Both sides must be numbers to be compared as such: "5.0" and "5" match, while "5" and "5 A"
    // fall through to the text comparison and differ.
    if (NumberPattern().match(reference).hasMatch() && NumberPattern().match(other).hasMatch())
        return ReadBackMatches(LeadingNumber(reference), LeadingNumber(other));
    return reference == other;
}

bool RestoreBackupLine(const ConfigMeter& meter, const QString& line, const RestoreMismatch& mismatch,
                       RestoreResult& result) {
    const LineAttempt attempt = RestoreLine(meter, line);
    ++result.done;
    if (!attempt.verified) {
        result.mismatched << line;
        // Without a callback, or when it does not answer Stop, the restore goes on past the
        // mismatched line.
        if (mismatch && mismatch(line, attempt.lastReply) == MismatchChoice::Stop) {
            result.stopped = true;
            return false;
        }
    }
    meter.link.WaitMs(kLineWaitMs);
    return true;
}
