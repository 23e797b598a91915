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
    const QString stored = settings.value(kZeroLogSection, kZeroLogKey, QString());
    if (!stored.isEmpty())
        return stored;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir::toNativeSeparators(QDir(documents).filePath(kDefaultName));
}

void StoreZeroLogPath(SettingsStore& settings, const QString& path) {
    settings.setValue(kZeroLogSection, kZeroLogKey, path);
}

QString ZeroLogFreeText(const QString& typed) {
    QString text = typed;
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

bool AppendZeroLogRecord(const QString& path, const ZeroLogRecord& record) {
    const QFileInfo file(path);
    if (file.exists())
        return AppendTextLine(path, ScrambleLine(ZeroLogRecordText(record, true)));
    // Header and first record in one write, so a log never holds a header without its record.
    return AppendTextLine(path, ScrambleLine(ZeroLogHeaderText()) + QStringLiteral("\r\n") +
                                    ScrambleLine(ZeroLogRecordText(record, false)));
}

ZeroLogRead ReadZeroLog(const QString& path) {
    ZeroLogRead read;
    read.found = QFileInfo::exists(path);
    if (!read.found)
        return read;
    const std::optional<QStringList> lines = ReadTextLines(path);
    read.readable = lines.has_value();
    if (lines)
        for (const QString& line : *lines)
            read.lines << UnscrambleLine(line);
    return read;
}

QStringList ZeroLogColumns(const QStringList& lines) {
    QStringList out;
    out.reserve(lines.size());
    for (const QString& line : lines) {
        QString row;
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
    const QString folder = FolderOf(chosen);
    if (!QFileInfo(folder).isDir())
        OfferToCreateFolder(folder, prompter);
    return chosen;
}
