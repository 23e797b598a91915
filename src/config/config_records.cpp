/*
 * Turns the outcome of a backup, a restore or a configuration read into a record and hands it to
 * the record keeper. The functions that build a record work from what they are given, apart from
 * hashing the backup file, and return nothing for an empty serial number. The functions that keep
 * one first check that records are in use, then get the serial number and the time, build the
 * record and pass it on.
 */
#include "config/config_records.h"

#include "context/app_context.h"
#include "link/reply_fields.h"
#include "records/record_origin.h"
#include "util/text_file.h"

#include <QCryptographicHash>
#include <QJsonArray>

namespace {

// The file's SHA-256 as it is on the disk now; empty when it cannot be read.
QString FileHash(const QString& path) {
    const BoundedFileRead file = ReadBoundedFile(path, kMaxBackupFileBytes);
    return file.ok()
               ? QString::fromLatin1(QCryptographicHash::hash(file.bytes, QCryptographicHash::Sha256).toHex())
               : QString();
}

QString OutcomeName(BackupSaveResult::Outcome outcome) {
    switch (outcome) {
    case BackupSaveResult::Outcome::Saved:
        return QStringLiteral("saved");
    case BackupSaveResult::Outcome::SavedIncomplete:
        return QStringLiteral("saved incomplete");
    case BackupSaveResult::Outcome::KeptEarlier:
        return QStringLiteral("earlier file kept");
    // Leaves the switch for the return at the end, which also answers for a value outside the
    // enumeration.
    case BackupSaveResult::Outcome::WriteFailed:
        break;
    }
    return QStringLiteral("write failed");
}

} // namespace

std::optional<NewRecord> BackupRecord(const QString& serial, const QString& path,
                                      const BackupSaveResult& result, const QDateTime& at) {
    if (serial.isEmpty())
        return std::nullopt;
    QJsonObject content{{QStringLiteral("file"), path},
                        {QStringLiteral("result"), OutcomeName(result.outcome)},
                        {QStringLiteral("unread"), QJsonArray::fromStringList(result.unread)}};
    // The hash is added only when the result says a file was written; otherwise the key is absent.
    // A written file that can no longer be read still has the key, with an empty text.
    if (result.written())
        content.insert(QStringLiteral("sha256"), FileHash(path));
    if (!result.writeError.isEmpty())
        content.insert(QStringLiteral("error"), result.writeError);
    return NewRecord::make(serial, RecordKind::Backup, at, WithOrigin(content));
}

std::optional<NewRecord> RestoreRecord(const QString& serial, const QString& path,
                                       const RestoreResult& result, const QDateTime& at) {
    if (serial.isEmpty())
        return std::nullopt;
    // Being stopped comes first: a run that was stopped and also had mismatches is named stopped,
    // and its mismatched entries are still listed in the record.
    const QString outcome = result.stopped                ? QStringLiteral("stopped")
                            : result.mismatched.isEmpty() ? QStringLiteral("restored")
                                                          : QStringLiteral("restored with mismatches");
    const QJsonObject content{{QStringLiteral("file"), path},
                              {QStringLiteral("sha256"), FileHash(path)},
                              {QStringLiteral("result"), outcome},
                              {QStringLiteral("lines"), result.done},
                              {QStringLiteral("mismatched"), QJsonArray::fromStringList(result.mismatched)}};
    return NewRecord::make(serial, RecordKind::Restore, at, WithOrigin(content));
}

std::optional<NewRecord> ConfigurationRecord(const QString& serial, const QString& kind,
                                             const QStringList& numbers, const ConfigurationRead& read,
                                             const QDateTime& at, const QString& foundUid) {
    if (serial.isEmpty())
        return std::nullopt;
    QJsonObject parameters;
    // Numbers and lines belong together by position, so both must be in the same order, and the
    // shorter of the two ends the loop. A number the meter did not give is left out here and
    // appears only in the unread list, so it cannot be taken for a parameter with an empty value.
    for (qsizetype i = 0; i < numbers.size() && i < read.lines.size(); ++i)
        if (!read.unread.contains(numbers[i]))
            parameters.insert(numbers[i], ReplyText(read.lines[i], 6).trimmed().toString());
    const QJsonObject content{{QStringLiteral("parameters"), parameters},
                              {QStringLiteral("unread"), QJsonArray::fromStringList(read.unread)}};
    return NewRecord::make(serial, kind, at, WithOrigin(content), foundUid);
}

QString KeepConfigurationRecord(AppContext& context, const ConfigMeter& meter, const QString& kind,
                                const QStringList& numbers, const BackupSaveProgress& progress,
                                const QString& foundUid, ConfigurationRead* read) {
    // Leaves before the first read, so the caller's read is not touched in this case.
    if (!context.records.inUse())
        return QString();
    ConfigurationRead made = ReadConfiguration(meter, numbers, progress);
    // Stored with the configuration, so a caller that asked for the reading gets the serial number
    // too and can give it to KeepRestoreRecord.
    made.serial = ReadSerialNumber(context.link);
    const auto record = ConfigurationRecord(made.serial, kind, numbers, made, context.clock.now(), foundUid);
    // Moved out only after the record has been built from it. The caller gets the reading even
    // when an empty serial number meant that no record was made.
    if (read)
        *read = std::move(made);
    return record ? context.records.keep(*record) : QString();
}

void KeepBackupRecord(AppContext& context, const QString& path, const BackupSaveResult& result) {
    if (!context.records.inUse())
        return;
    if (const auto record = BackupRecord(ReadSerialNumber(context.link), path, result, context.clock.now()))
        context.records.keep(*record);
}

void KeepRestoreRecord(AppContext& context, const QString& path, const RestoreResult& result,
                       const QString& serialJustRead) {
    if (!context.records.inUse())
        return;
    // A serial number handed in saves one exchange with the meter; an empty one means that the
    // meter is asked.
    const QString serial = serialJustRead.isEmpty() ? ReadSerialNumber(context.link) : serialJustRead;
    if (const auto record = RestoreRecord(serial, path, result, context.clock.now()))
        context.records.keep(*record);
}
