#pragma once

#include <QDateTime>
#include <QString>

// A moment as the tool's output and its data files give it: ISO 8601 with milliseconds and the offset from
// UTC ("2026-12-15T20:30:05.250+01:00", "...Z" at UTC), in the offset of the time's own zone (local time for
// QDateTime::currentDateTime()), so a script, a spreadsheet and a reader in another zone read one moment.
QString IsoTimeStamp(const QDateTime& when);
