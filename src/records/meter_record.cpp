/*
 * Turns records into the exact text that is stored and hashed, and back into values a reader can
 * use. RecordHash digests what CanonicalRecordText builds, while RecordJson gives the same record
 * with its content parsed and its time in the offset where it was taken. The functions keep no
 * state. A change to the byte form of a hashed field changes the hash, so records already stored
 * would no longer match theirs.
 */
#include "records/meter_record.h"

#include "util/time_stamp.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QTimeZone>
#include <QUuid>

NewRecord NewRecord::make(const QString& serial, const QString& kind, const QDateTime& at,
                          const QJsonObject& content, const QString& linkUid) {
    return {QUuid::createUuid().toString(QUuid::WithoutBraces), serial, kind, at, linkUid, content};
}

QJsonObject MeterRecord::content() const {
    // Text that does not parse as a JSON object gives an empty object, with no error reported.
    return QJsonDocument::fromJson(contentText.toUtf8()).object();
}

QDateTime MeterRecord::localTime() const {
    QDateTime utc = QDateTime::fromString(recordedAt, Qt::ISODateWithMs);
    // A recordedAt at 10:00 UTC with an utcOffset of 7200 gives 12:00 at +02:00: the same moment,
    // written differently.
    return utc.toOffsetFromUtc(utcOffset);
}

QString CanonicalContent(const QJsonObject& content) {
    // QJsonObject keeps its keys sorted, so the compact form is canonical.
    return QString::fromUtf8(QJsonDocument(content).toJson(QJsonDocument::Compact));
}

QString StoredTime(const QDateTime& at) {
    return at.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

QByteArray CanonicalRecordText(const MeterRecord& record) {
    const QStringList fields{record.uid,     record.serial,      QString::number(record.seq),
                             record.kind,    record.recordedAt,  QString::number(record.utcOffset),
                             record.linkUid, record.contentText, record.previousHash};
    // A field's length before it, so no two different records share a text whatever their fields hold.
    QByteArray text;
    for (const QString& field : fields) {
        const QByteArray bytes = field.toUtf8();
        // The length counts UTF-8 bytes, not characters: the serial "A1" is written as 2:A1 and a
        // one-letter "é" as 2:é. An empty field still leaves its 0: line.
        text += QByteArray::number(bytes.size()) + ':' + bytes + '\n';
    }
    return text;
}

QString RecordHash(const MeterRecord& record) {
    return QString::fromLatin1(
        QCryptographicHash::hash(CanonicalRecordText(record), QCryptographicHash::Sha256).toHex());
}

QJsonObject RecordJson(const MeterRecord& record) {
    QJsonObject object{{QStringLiteral("id"), record.id},
                       {QStringLiteral("uid"), record.uid},
                       {QStringLiteral("serial"), record.serial},
                       {QStringLiteral("seq"), record.seq},
                       {QStringLiteral("kind"), record.kind},
                       {QStringLiteral("time"), IsoTimeStamp(record.localTime())},
                       {QStringLiteral("content"), record.content()},
                       {QStringLiteral("hash"), record.hash},
                       {QStringLiteral("previous_hash"), record.previousHash}};
    // A record that belongs to no other has no "link" key at all, rather than an empty one.
    if (!record.linkUid.isEmpty())
        object.insert(QStringLiteral("link"), record.linkUid);
    return object;
}
