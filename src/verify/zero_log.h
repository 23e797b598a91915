#pragma once

#include "platform/file_writer.h"

#include <QDateTime>
#include <QFile>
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

// The refusal of a free text (Performed By, Meter TAG, Comments) holding characters the log cannot hold;
// empty when the log holds all of it. Such a text is never logged with substitutes: what is shown, logged
// and printed on the certificate is the same.
QString ZeroLogTextRefusal(const QString& field, const QString& typed);

// A free text made fit for a field: tabs and line ends become blanks (they would shift or split the
// record), and an empty text a single blank.
QString ZeroLogFreeText(const QString& typed);

// The nine labels joined by tabs, with two line ends of their own so two empty lines follow the header.
QString ZeroLogHeaderText();

// The record's nine fields joined by tabs: the date as "March 05 2024", the time as "14:07:09", the drift
// with two decimals and a point, followed by "%" when withPercent.
QString ZeroLogRecordText(const ZeroLogRecord& record, bool withPercent);

// Appends the scrambled record to the log, or creates the log with its header and the record (then
// without the "%"). A failed write leaves the log as it was.
[[nodiscard]] FileWriteResult AppendZeroLogRecord(const QString& path, const ZeroLogRecord& record);

// Every line of the log in clear; nothing when there is no file at path.
struct ZeroLogRead {
    bool found = false;    // a file is at path
    bool readable = false; // and it could be read
    QStringList lines;     // unscrambled, header and empty lines included
};
ZeroLogRead ReadZeroLog(const QString& path);

// The log read a piece at a time, for a viewer that shows it while it reads: what is held is one piece and
// the lines made of it, never the whole file, and a line without an end (a damaged file) keeps only its
// first kMaxLineChars characters, "..." marking the cut. Lines end as ReadTextLines ends them.
class ZeroLogPieces {
public:
    static constexpr qint64 kPieceBytes = 256 * 1024;
    static constexpr int kMaxLineChars = 1000;

    explicit ZeroLogPieces(const QString& path);
    bool found() const { return found_; }
    bool readable() const { return readable_; }
    qint64 size() const { return size_; }
    qint64 position() const { return position_; }
    bool atEnd() const { return atEnd_; }
    // The lines (in clear) that the next piece completes; the file's last line with the last piece.
    QStringList next();

private:
    QFile file_;
    bool found_ = false;
    bool readable_ = false;
    bool atEnd_ = true;
    qint64 size_ = 0;
    qint64 position_ = 0;
    QString pending_;      // the start of a line whose end is still to come
    bool afterCr_ = false; // the last piece ended with a CR
};

// The log's lines in the viewer's columns, each field padded to its width (a longer field stays whole).
QStringList ZeroLogColumns(const QStringList& lines);

// The file name dialog on the current path. A new path when one was chosen (its folder created on
// request when missing; the path holds even when the folder is not created); nothing after a cancel,
// which is told.
std::optional<QString> ChooseZeroLogPath(const QString& current, Prompter& prompter);
