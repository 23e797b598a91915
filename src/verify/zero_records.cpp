/*
 * Turns a finished zero verification run, and a certificate made from its log line, into records
 * of the meter's history. Each builder either returns nothing or fills a JSON content object and
 * hands back a record; storing it is left to the caller. The two meet in ZeroLogLineUid: both
 * derive the verification's uid from the text of the log line, so a certificate can name its run
 * without looking it up.
 */
#include "verify/zero_records.h"

#include "context/meter_session.h"
#include "records/record_origin.h"
#include "util/text_file.h"

#include <QCryptographicHash>
#include <QUuid>

namespace {

// The uids of verification records are made from their log lines in a namespace of their own.
const QUuid kZeroLogNamespace(QStringLiteral("{6f3b8c2e-7300-4b1e-9a51-2f0d7c9e7300}"));

// A certificate is a few hundred kilobytes; a file far larger is not one.
constexpr qint64 kMaxCertificateBytes = 64 * 1024 * 1024;

} // namespace

QString ZeroVerdictName(ZeroVerdict verdict) {
    switch (verdict) {
    case ZeroVerdict::Pass:
        return QStringLiteral("pass");
    case ZeroVerdict::Warning:
        return QStringLiteral("warning");
    case ZeroVerdict::Fail:
        return QStringLiteral("fail");
    case ZeroVerdict::SensorFailure:
        return QStringLiteral("sensor failure");
    case ZeroVerdict::NoDriftRead:
        return QStringLiteral("no drift read");
    case ZeroVerdict::Aborted:
        return QStringLiteral("aborted");
    case ZeroVerdict::NoResponse:
        break;
    }
    // Reached by NoResponse, and by a value outside the enum.
    return QStringLiteral("no response");
}

QString ZeroLogLineUid(const QString& line) {
    // Trimming drops the line end, and with it tabs of empty fields at either end.
    QStringList fields = line.trimmed().split(u'\t');
    // The fourth field loses one closing "%", so "0.13%" and "0.13" give the same uid. A line with
    // fewer fields is used as it stands.
    if (fields.size() > 3 && fields[3].endsWith(u'%'))
        fields[3].chop(1);
    // A version 5 UUID depends only on namespace and text. Changing either would give lines
    // already stored new uids, and importing them again would add duplicates.
    return QUuid::createUuidV5(kZeroLogNamespace, fields.join(u'\t')).toString(QUuid::WithoutBraces);
}

std::optional<NewRecord> ZeroRunRecord(const ZeroRunResult& run, const MeterIdentity& identity,
                                       const QDateTime& at, const QString& logPath) {
    // A stopped run is also flagged aborted, so this test has to come before the aborted branch.
    if (run.stopped || run.record.serial.isEmpty())
        return std::nullopt;
    QJsonObject content{{QStringLiteral("model"), identity.MeterModelText.trimmed()},
                        {QStringLiteral("firmware"), identity.MeterVersionText.trimmed()},
                        {QStringLiteral("performed_by"), run.record.performedBy.trimmed()},
                        {QStringLiteral("tag"), run.record.tag.trimmed()},
                        {QStringLiteral("comments"), run.record.comments.trimmed()},
                        {QStringLiteral("log"), logPath}};
    // Leaves before the measured values: an aborted run still holds their starting zeros, which
    // would read as measurements.
    if (run.aborted) {
        content.insert(QStringLiteral("result"), QStringLiteral("aborted"));
        return NewRecord::make(run.record.serial, RecordKind::Verification, at, WithOrigin(content));
    }
    content.insert(QStringLiteral("result"), QStringLiteral("completed"));
    content.insert(QStringLiteral("verdict"), ZeroVerdictName(run.judgement.verdict));
    content.insert(QStringLiteral("label"), run.judgement.label);
    content.insert(QStringLiteral("drift"), run.drift);
    // Tells a measured drift of 0 from one never read.
    content.insert(QStringLiteral("drift_read"), run.driftRead);
    content.insert(QStringLiteral("limit"), run.limit);
    // As text the status keeps every bit; a double is exact only up to 2^53.
    content.insert(QStringLiteral("status"), QString::number(run.status));
    content.insert(QStringLiteral("answered"), run.answered);
    content.insert(QStringLiteral("temperature"), run.record.temperature.trimmed());
    content.insert(QStringLiteral("log_written"), run.logWritten);
    NewRecord record = NewRecord::make(run.record.serial, RecordKind::Verification, at, WithOrigin(content));
    // An unlogged run has no line to be known by and keeps the uid from make.
    if (run.logWritten)
        record.uid = ZeroLogLineUid(ZeroLogRecordText(run.record, false));
    return record;
}

std::optional<NewRecord> ZeroCertificateRecord(const ZeroCertificateResult& certificate,
                                               const QDateTime& at) {
    if (certificate.outcome != ZeroCertificateResult::Outcome::PdfWritten || certificate.serial.isEmpty())
        return std::nullopt;
    const BoundedFileRead pdf = ReadBoundedFile(certificate.pdfPath, kMaxCertificateBytes);
    if (!pdf.ok())
        return std::nullopt;
    const QJsonObject content{
        {QStringLiteral("pdf"), certificate.pdfPath},
        {QStringLiteral("sha256"),
         QString::fromLatin1(QCryptographicHash::hash(pdf.bytes, QCryptographicHash::Sha256).toHex())}};
    // The link is computed, not checked against the store; without a log line it is empty.
    return NewRecord::make(certificate.serial, RecordKind::Certificate, at, WithOrigin(content),
                           certificate.record ? ZeroLogLineUid(*certificate.record) : QString());
}
