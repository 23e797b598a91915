#include "verify/zero_log_import.h"

#include "records/record_origin.h"
#include "records/records_store.h"
#include "verify/zero_log.h"
#include "verify/zero_records.h"

#include <QLocale>

namespace {

// The verdict a log keeps in its result word ("ZRO DRIFT-SKAN PASS "); a failed sensor or a silent meter
// are logged as a failure and told apart nowhere else.
QString VerdictOfWord(const QString& word) {
    const QString trimmed = word.trimmed();
    if (trimmed.endsWith(QLatin1String("PASS")))
        return ZeroVerdictName(ZeroVerdict::Pass);
    if (trimmed.endsWith(QLatin1String("WARNING")))
        return ZeroVerdictName(ZeroVerdict::Warning);
    if (trimmed.endsWith(QLatin1String("FAIL")))
        return ZeroVerdictName(ZeroVerdict::Fail);
    return QString();
}

// The record of one log line; nothing for a line that is not one (the header, a damaged line).
std::optional<NewRecord> RecordOfLine(const QString& line, const QString& logPath) {
    const QStringList fields = line.split(u'\t');
    if (fields.size() != 9 || fields[0].trimmed().isEmpty())
        return std::nullopt;
    // The log holds local time without its offset: it is taken as this computer's.
    const QLocale c = QLocale::c();
    const QDate date = c.toDate(fields[1], QStringLiteral("MMMM dd yyyy"));
    const QTime time = c.toTime(fields[2], QStringLiteral("HH:mm:ss"));
    QString drift = fields[3];
    if (drift.endsWith(u'%'))
        drift.chop(1);
    bool numeric = false;
    const double driftValue = drift.toDouble(&numeric);
    const QString verdict = VerdictOfWord(fields[4]);
    if (!date.isValid() || !time.isValid() || !numeric || verdict.isEmpty())
        return std::nullopt;
    const QJsonObject content{{QStringLiteral("result"), QStringLiteral("completed")},
                              {QStringLiteral("verdict"), verdict},
                              {QStringLiteral("drift"), driftValue},
                              {QStringLiteral("temperature"), fields[5].trimmed()},
                              {QStringLiteral("performed_by"), fields[6].trimmed()},
                              {QStringLiteral("tag"), fields[7].trimmed()},
                              {QStringLiteral("comments"), fields[8].trimmed()},
                              {QStringLiteral("log"), logPath},
                              {QStringLiteral("imported"), true}};
    NewRecord record = NewRecord::make(fields[0].trimmed(), RecordKind::Verification, QDateTime(date, time),
                                       WithOrigin(content));
    record.uid = ZeroLogLineUid(line);
    return record;
}

} // namespace

ZeroLogImport ImportZeroLog(const QString& logPath, RecordsStore& store) {
    ZeroLogImport import;
    const ZeroLogRead log = ReadZeroLog(logPath);
    if (!log.found || !log.readable) {
        import.error = log.found ? QStringLiteral("%1 cannot be read").arg(logPath)
                                 : QStringLiteral("%1 was not found").arg(logPath);
        return import;
    }
    for (qsizetype i = 0; i < log.lines.size(); ++i) {
        const QString& line = log.lines[i];
        if (line.trimmed().isEmpty())
            continue;
        const std::optional<NewRecord> record = RecordOfLine(line, logPath);
        if (!record) {
            if (i > 0) // the first line is the header
                import.skipped << QStringLiteral("line %1").arg(i + 1);
            continue;
        }
        const RecordsStore::Appended appended = store.append(*record);
        if (!appended.ok()) {
            import.error = appended.error;
            return import;
        }
        ++(appended.added ? import.added : import.present);
    }
    return import;
}
