/*
 * Keeps the zero verification log: finds its path, builds and appends scrambled records, and reads
 * them back in clear. Writing goes from ZeroLogRecordText through ScrambleLine to AppendTextLine;
 * reading goes through ZeroLogPieces, which ReadZeroLog drains into one list. The order of the
 * nine tab-separated fields is the format, shared by the header, the records and the viewer's
 * columns, so a change to one has to be made in all.
 */
#include "verify/zero_log.h"

#include "platform/prompter.h"
#include "platform/settings_store.h"
#include "util/folder_helpers.h"
#include "util/number_format.h"
#include "util/scrambler.h"
#include "util/text_fields.h"
#include "util/text_file.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

#include <array>

namespace {

const QString kDefaultName = QStringLiteral("Zero_DRIFT_SCAN_log.txt");

// The viewer's column widths for the nine fields, in characters.
constexpr std::array<int, 9> kColumnWidths{9, 17, 10, 10, 10, 8, 16, 8, 20};

} // namespace

QString StoredZeroLogPath(const SettingsStore& settings) {
    // An empty stored path counts as none, so clearing the setting brings back the default.
    const QString stored = settings.value(kZeroLogSection, kZeroLogKey, QString());
    if (!stored.isEmpty())
        return stored;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir::toNativeSeparators(QDir(documents).filePath(kDefaultName));
}

void StoreZeroLogPath(SettingsStore& settings, const QString& path) {
    settings.setValue(kZeroLogSection, kZeroLogKey, path);
}

QString ZeroLogTextRefusal(const QString& field, const QString& typed) {
    const QString lacking = CharactersTextFilesLack(typed);
    if (lacking.isEmpty())
        return QString();
    QStringList named;
    // Goes by code points, so a character stored as a surrogate pair is named once. Codes are
    // padded to four digits: 3A9 is shown as U+03A9.
    for (const char32_t c : lacking.toUcs4())
        named << QStringLiteral("\"%1\" (U+%2)")
                     .arg(QString::fromUcs4(&c, 1),
                          QString::number(static_cast<uint>(c), 16).toUpper().rightJustified(4, u'0'));
    return QStringLiteral("The verification log cannot hold %1 in %2. Type the text without %3.")
        .arg(named.join(QStringLiteral(", ")), field,
             named.size() > 1 ? QStringLiteral("them") : QStringLiteral("it"));
}

QString ZeroLogFreeText(const QString& typed) {
    QString text = typed;
    // Replaced one for one, so a CR LF leaves two blanks.
    for (QChar& c : text)
        if (c == u'\t' || c == u'\r' || c == u'\n')
            c = u' ';
    return text.isEmpty() ? QStringLiteral(" ") : text;
}

QString ZeroLogHeaderText() {
    return QStringList{QStringLiteral("Ser.Nb"),      QStringLiteral("Date"),      QStringLiteral("Time"),
                       QStringLiteral("Verify"),      QStringLiteral("PASS/FAIL"), QStringLiteral("Temp"),
                       QStringLiteral("Perform by:"), QStringLiteral("TAG"),       QStringLiteral("Comments")}
               .join(u'\t') +
           QStringLiteral("\r\n\r\n");
}

QString ZeroLogRecordText(const ZeroLogRecord& record, bool withPercent) {
    // English month names and a point in every locale: the log moves between installations.
    const QLocale c = QLocale::c();
    QString drift = FormatNumber(record.drift, u"0.00");
    if (withPercent)
        drift += u'%';
    // Readers find these fields by position, the serial number being field 1 and the comments
    // field 9. Only the last three are free text and go through ZeroLogFreeText; the others are
    // joined as they come and must hold no tab or line end.
    return QStringList{record.serial,
                       c.toString(record.when.date(), QStringLiteral("MMMM dd yyyy")),
                       c.toString(record.when.time(), QStringLiteral("HH:mm:ss")),
                       drift,
                       record.resultWord,
                       record.temperature,
                       ZeroLogFreeText(record.performedBy),
                       ZeroLogFreeText(record.tag),
                       ZeroLogFreeText(record.comments)}
        .join(u'\t');
}

FileWriteResult AppendZeroLogRecord(const QString& path, const ZeroLogRecord& record) {
    const QFileInfo file(path);
    // Whether the file exists decides the form: a drift of 0.05 is logged as "0.05%" in an
    // existing log and as "0.05" in the record that creates one. The header text brings two line
    // ends and the joining adds a third, which makes the two empty lines.
    if (file.exists())
        return AppendTextLine(path, ScrambleLine(ZeroLogRecordText(record, true)));
    // Header and first record in one write, so a log never holds a header without its record.
    return AppendTextLine(path, ScrambleLine(ZeroLogHeaderText()) + QStringLiteral("\r\n") +
                                    ScrambleLine(ZeroLogRecordText(record, false)));
}

ZeroLogRead ReadZeroLog(const QString& path) {
    ZeroLogPieces pieces(path);
    ZeroLogRead read;
    read.found = pieces.found();
    read.readable = pieces.readable();
    // A log that could not be opened is at its end from the start, so the list stays empty.
    while (!pieces.atEnd())
        read.lines << pieces.next();
    return read;
}

ZeroLogPieces::ZeroLogPieces(const QString& path) : file_(path) {
    // With a limit of 0 bytes a file that has content comes back as TooLarge, which counts as
    // readable below; ok covers an empty one.
    const BoundedFileRead probe = ReadBoundedFile(path, 0);
    found_ = probe.status != BoundedFileRead::Status::NotFound;
    // Only a regular file: a device or a pipe would be read for ever.
    readable_ =
        (probe.ok() || probe.status == BoundedFileRead::Status::TooLarge) && file_.open(QIODevice::ReadOnly);
    size_ = readable_ ? file_.size() : 0;
    atEnd_ = !readable_;
}

// Can return an empty list before the end, when a piece completes no line, so callers have to loop
// on atEnd() and not stop at an empty result.
QStringList ZeroLogPieces::next() {
    if (atEnd_)
        return {};
    QByteArray piece = file_.read(kPieceBytes);
    position_ += piece.size();
    // A read error also ends the reading, or a caller looping on atEnd() would never finish.
    atEnd_ = piece.isEmpty() || file_.atEnd() || file_.error() != QFileDevice::NoError;
    // A CR that ended the last piece may be the first half of a CR LF.
    if (afterCr_ && piece.startsWith('\n'))
        piece.remove(0, 1);
    // With "ab" and a CR ending one piece and an LF starting the next, "ab" is complete at once
    // and the LF is dropped, so no empty line appears between them.
    afterCr_ = piece.endsWith('\r');
    // Windows-1252 maps each byte on its own, so a piece decodes alone.
    QStringList lines = DecodeTextLines(piece);
    // Joins a line split between pieces: if one ends in "ab" and the next is "c", a line end and
    // "d", this gives "abc" and holds "d" back. In the last piece "d" is returned too, as no end
    // will follow.
    if (!lines.isEmpty())
        lines.first().prepend(pending_);
    else if (atEnd_ && !pending_.isEmpty())
        lines << pending_;
    else if (!atEnd_)
        return {}; // the piece held nothing but what completes no line
    pending_.clear();
    if (!atEnd_ && !EndsWithLineEnd(piece))
        pending_ = lines.takeLast();
    // A line that runs over many pieces keeps only what is shown, and one character more to know it is cut.
    pending_.truncate(kMaxLineChars + 1);
    for (QString& line : lines) {
        // A line of exactly 1000 characters stays whole. A held start cut to 1001 is still over
        // the limit here, so it gets its mark, added after unscrambling so that the dots stay
        // dots.
        const bool cut = line.size() > kMaxLineChars;
        line = UnscrambleLine(cut ? line.left(kMaxLineChars) : line);
        if (cut)
            line += QStringLiteral("...");
    }
    return lines;
}

QStringList ZeroLogColumns(const QStringList& lines) {
    QStringList out;
    out.reserve(lines.size());
    for (const QString& line : lines) {
        QString row;
        // Fields count from 1 and the widths from 0. A row whose fields all fit their widths is
        // 108 characters long.
        for (int field = 1; field <= static_cast<int>(kColumnWidths.size()); ++field)
            row += PaddedTabField(line, field, kColumnWidths[static_cast<size_t>(field - 1)]);
        out << row;
    }
    return out;
}

std::optional<QString> ChooseZeroLogPath(const QString& current, Prompter& prompter) {
    const QString chosen = prompter.chooseFile(current);
    if (chosen.isEmpty()) {
        prompter.message(QStringLiteral("Invalid or Write Protected Path Selected, Try Again"), kAppTitle,
                         PromptButtons::Ok);
        return std::nullopt;
    }
    // Only the folder is checked; the file may be missing, since the first append creates it.
    const QString folder = FolderOf(chosen);
    if (!QFileInfo(folder).isDir())
        OfferToCreateFolder(folder, prompter);
    return chosen;
}
