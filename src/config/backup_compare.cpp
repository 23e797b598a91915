/*
 * Finds where a backup's values differ from those of the meter or of a second backup, and restores
 * just the differing lines. DifferenceOf() makes the judgement in both comparisons and in the
 * restore; only the source of the other value changes: a read of the meter, the second file's
 * values by parameter, or values read earlier. RestoreChangedOnly() hands each differing line to
 * RestoreBackupLine(), which adds to the same result.
 */
#include "config/backup_compare.h"

#include "config/backup_line.h"
#include "config/config_meter.h"

#include <QHash>
#include <QSet>

#include <optional>

namespace {

// The line's difference from the other value, or nothing when the other stands for the line's value.
std::optional<BackupDifference> DifferenceOf(int index, const QString& line,
                                             const std::optional<QString>& other) {
    // A line that does not parse counts as a difference whatever the other side holds, with
    // parameter -1 and no value.
    const std::optional<BackupLineFields> fields = ParseBackupLine(line);
    if (fields && other && BackupValuesMatch(fields->value, *other))
        return std::nullopt;
    return BackupDifference{index + 1, line, fields ? fields->parameter : -1,
                            fields ? fields->value : QString(), other.value_or(QString())};
}

// What the meter holds for the line's parameter; nothing when it did not answer with a value.
std::optional<QString> MeterValue(const ConfigMeter& meter, const QString& line) {
    const std::optional<BackupLineFields> reply = ParseBackupLine(meter.read(BackupReadCommand(line)));
    return reply ? std::optional<QString>(reply->value) : std::nullopt;
}

} // namespace

QList<BackupDifference> CompareBackupWithMeter(const ConfigMeter& meter, const QStringList& lines,
                                               const RestoreProgress& progress) {
    QList<BackupDifference> differences;
    const int count = static_cast<int>(lines.size());
    for (int i = 0; i < count; ++i) {
        const QString& line = lines.at(i);
        if (progress)
            progress(i, count, line);
        if (const std::optional<BackupDifference> difference = DifferenceOf(i, line, MeterValue(meter, line)))
            differences << *difference;
    }
    return differences;
}

QList<BackupDifference> CompareBackupFiles(const QStringList& lines1, const QStringList& lines2) {
    QHash<int, QString> held;
    QList<int> order; // the second file's parameters as it first names them
    for (const QString& line : lines2) {
        const std::optional<BackupLineFields> fields = ParseBackupLine(line);
        if (!fields)
            continue;
        // The position comes from a parameter's first line, the value from its last: "R 5 1", "R 7
        // 2", "R 5 3" give the order 5, 7, with 5 holding 3.
        if (!held.contains(fields->parameter))
            order << fields->parameter;
        held.insert(fields->parameter, fields->value);
    }
    QList<BackupDifference> differences;
    QSet<int> named;
    for (int i = 0; i < lines1.size(); ++i) {
        const QString& line = lines1.at(i);
        const std::optional<BackupLineFields> fields = ParseBackupLine(line);
        const int parameter = fields ? fields->parameter : -1;
        named << parameter;
        const std::optional<QString> other =
            held.contains(parameter) ? std::optional<QString>(held.value(parameter)) : std::nullopt;
        if (const std::optional<BackupDifference> difference = DifferenceOf(i, line, other))
            differences << *difference;
    }
    for (const int parameter : order)
        if (!named.contains(parameter))
            differences << BackupDifference{0, QString(), parameter, QString(), held.value(parameter)};
    return differences;
}

ChangedRestoreResult RestoreChangedOnly(const ConfigMeter& meter, const QStringList& lines,
                                        const RestoreProgress& progress, const RestoreMismatch& mismatch,
                                        const std::function<bool()>& beforeFirstWrite,
                                        QHash<int, QString> held) {
    ChangedRestoreResult result;
    const int count = static_cast<int>(lines.size());
    for (int i = 0; i < count; ++i) {
        const QString& line = lines.at(i);
        if (progress)
            progress(i, count, line);
        const std::optional<BackupLineFields> fields = ParseBackupLine(line);
        const int parameter = fields ? fields->parameter : -1;
        // Say held has 3 for parameter 5 and the lines are "R 5 1" and "R 5 3". The first is
        // written and the held value dropped, so the second is compared with a fresh read, found
        // to differ and written. The old 3 would have had it skipped and left the meter at 1.
        const std::optional<QString> meterValue = held.contains(parameter)
                                                      ? std::optional<QString>(held.value(parameter))
                                                      : MeterValue(meter, line);
        if (!DifferenceOf(i, line, meterValue)) {
            result.skipped << line;
            ++result.done;
            continue;
        }
        // written is empty only until the first write, which is what makes this call happen once.
        // A refusal leaves the current line out of done, written and skipped.
        if (result.written.isEmpty() && beforeFirstWrite && !beforeFirstWrite()) {
            result.stopped = true;
            break;
        }
        result.written << line;
        // What was held before the write no longer stands for the meter.
        held.remove(parameter);
        // Adds to done, mismatched and stopped; a line stays in written even when its read-back
        // did not match.
        if (!RestoreBackupLine(meter, line, mismatch, result))
            break;
    }
    return result;
}

// Replies without a value get no entry, so RestoreChangedOnly() reads those parameters from the
// meter itself.
QHash<int, QString> HeldValues(const ConfigurationRead& read) {
    QHash<int, QString> held;
    for (const QString& reply : read.lines)
        if (const std::optional<BackupLineFields> fields = ParseBackupLine(reply))
            held.insert(fields->parameter, fields->value);
    return held;
}
