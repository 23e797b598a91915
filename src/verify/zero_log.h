#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

class Prompter;
class SettingsStore;

// The zero verification log: one line per run, tab-separated, every printable character scrambled so the
// file cannot be read or edited as plain text. Windows-1252 with CR LF line ends; only ever appended to.

// Where the log's path is kept: section "ZRO", key "Filename".
inline const QString kZeroLogSection = QStringLiteral("ZRO");
inline const QString kZeroLogKey = QStringLiteral("Filename");

// The log's path as stored, or Zero_DRIFT_SCAN_log.txt in the user's Documents folder when none is.
QString StoredZeroLogPath(const SettingsStore& settings);
void StoreZeroLogPath(SettingsStore& settings, const QString& path);

// One run as the log keeps it.
struct ZeroLogRecord {
    QString serial;      // the meter's serial number as it replied
    QDateTime when;      // the end of the run
    double drift = 0;    // the zero drift in percent
    QString resultWord;  // "ZRO DRIFT-SKAN PASS " and its kin, with their trailing blank
    QString temperature; // five characters of the temperature reply and " C" or " F"
    QString performedBy;
    QString tag;
    QString comments;
};

// A free text made fit for a field: tabs and line ends become blanks (they would shift or split the
// record), and an empty text a single blank.
QString ZeroLogFreeText(const QString& typed);

// The nine labels joined by tabs, with two line ends of their own so two empty lines follow the header.
QString ZeroLogHeaderText();

// The record's nine fields joined by tabs: the date as "March 05 2024", the time as "14:07:09", the drift
// with two decimals and a point, followed by "%" when withPercent.
QString ZeroLogRecordText(const ZeroLogRecord& record, bool withPercent);

// Appends the scrambled record to the log, or creates the log with its header and the record (then
// without the "%"). False when the file could not be written.
[[nodiscard]] bool AppendZeroLogRecord(const QString& path, const ZeroLogRecord& record);

// Every line of the log in clear; nothing when there is no file at path.
struct ZeroLogRead {
    bool found = false;    // a file is at path
    bool readable = false; // and it could be read
    QStringList lines;     // unscrambled, header and empty lines included
};
ZeroLogRead ReadZeroLog(const QString& path);

// The log's lines in the viewer's columns, each field padded to its width (a longer field stays whole).
QStringList ZeroLogColumns(const QStringList& lines);

// The file name dialog on the current path. A new path when one was chosen (its folder created on
// request when missing; the path holds even when the folder is not created); nothing after a cancel,
// which is told.
std::optional<QString> ChooseZeroLogPath(const QString& current, Prompter& prompter);
