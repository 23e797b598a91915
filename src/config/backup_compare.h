#pragma once

#include "config/config_backup.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

struct ConfigMeter;

// A configuration backup held against the meter or against another backup, and a restore that writes only
// the lines the meter does not already hold. Values compare by BackupValuesMatch (config/backup_line.h):
// two numbers within 1 % of the file's value (exactly 0 for 0), as a restore verifies a write; any text
// that is not a number (a name, "NaN") only to the very same text. The lines are those of a checked
// backup (CheckBackupFile).

struct BackupDifference {
    int lineNumber = 0; // the line in the file, counted from 1; 0 for a parameter only the other file holds
    QString line;       // its text; empty for a parameter only the other file holds
    int parameter = -1;
    QString fileValue;  // the value the line holds
    QString otherValue; // the meter's or the other file's value; empty when the meter did not answer, the
                        // reply had no value, or the other file lacks the parameter
};

// Reads each line's parameter ("R 22", as the restore reads it back) in file order and lists the lines
// whose value the meter does not hold. A read without a reply, or a reply without a value, is a
// difference. Nothing is written.
QList<BackupDifference> CompareBackupWithMeter(const ConfigMeter& meter, const QStringList& lines,
                                               const RestoreProgress& progress = {});

// The differences between two backups, matched by parameter number: the second file stands in for the
// meter, holding for each parameter the value its last line gives, as a restore of it would leave it.
// The first file's lines come in file order, then each parameter only the second file holds, in its order.
QList<BackupDifference> CompareBackupFiles(const QStringList& lines1, const QStringList& lines2);

struct ChangedRestoreResult : RestoreResult {
    // done counts every line handled, written or skipped.
    QStringList written; // the lines the meter did not hold, written and read back (mismatched lists those
                         // whose value still did not hold)
    QStringList skipped; // the lines the meter already held, confirmed by a read alone
};
// Reads each line's parameter first and writes the line, as RestoreConfigBackup does, only when the meter
// does not hold its value (a read without a reply counts as not holding it; the write's read-back then
// tells). An unchanged configuration is so confirmed by reads alone, and the meter's memory sees no
// needless writes. Progress is called before each line's read. beforeFirstWrite runs once, before the
// first write, so a log-in (itself a write) is made only when something is to be written; false stops
// the restore there. held gives what the meter was read to hold moments before, by parameter, with
// nothing written since (the configuration as found for the records): a line of such a parameter is
// compared with it instead of being read again, until a line of that parameter is written.
ChangedRestoreResult RestoreChangedOnly(const ConfigMeter& meter, const QStringList& lines,
                                        const RestoreProgress& progress, const RestoreMismatch& mismatch,
                                        const std::function<bool()>& beforeFirstWrite = {},
                                        QHash<int, QString> held = {});
// The values of a configuration read, by parameter: the replies that hold one.
QHash<int, QString> HeldValues(const ConfigurationRead& read);
