#pragma once

#include "config/config_backup.h"

#include <QString>

#include <optional>

class MeterLink;

// The lines of a configuration backup ("R 22 3") as the restore and the comparisons read them. The meter's
// reply to a read has the same form, so a reply is read the same way.

struct BackupLineFields {
    int parameter = -1;
    QString value; // everything after the blank that follows the number
};
// "R", a blank, up to three digits, a blank and a value; nothing for a text of any other form (a reply
// without a value included).
std::optional<BackupLineFields> ParseBackupLine(const QString& line);

// Whether a backup's value is a number in the meter's form: the whole value (blanks around it aside) read
// by the leading-number rule, with a point, finite, and no control character. "0,7" or "0R 26 0" is not.
bool IsMeterNumber(const QString& value);

// The read of a line's parameter as the meter is sent it, without the CR: the line up to the blank before
// its value ("R 22"), so the number goes out as the file writes it.
QString BackupReadCommand(const QString& line);
// The write that restores a line, without the CR: "R 29 .5" as "S 29 .5".
QString BackupWriteCommand(const QString& line);

// Whether another value text stands for the reference value, the rule every comparison of backups uses.
// Two numbers match by ReadBackMatches, the reference in the written value's place. Any other value
// (a gas name, "NaN", a number with text after it) matches only the very same text: a tolerance means
// nothing for a name, and a number against a text is a difference, never a number against 0.
bool BackupValuesMatch(const QString& reference, const QString& other);

// One line of a restore: written, read back and written again up to three times until its value holds,
// then the mismatch callback when it did not, and the pause before the next line. Counted in result;
// false when the user stopped the restore at the mismatch.
bool RestoreBackupLine(const ConfigMeter& meter, const QString& line, const RestoreMismatch& mismatch,
                       RestoreResult& result);
