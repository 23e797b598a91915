#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

// One meter's history is a chain of records: each holds the SHA-256 of its own canonical text and the hash
// of the meter's record before it, so a record changed, removed or slipped in afterwards breaks the chain
// where it happened.

// What a record tells. The names are stored, so they never change.
namespace RecordKind {
inline const QString Verification = QStringLiteral("verification");
inline const QString Certificate = QStringLiteral("certificate");
inline const QString ConfigurationFound = QStringLiteral("configuration-as-found");
inline const QString ConfigurationLeft = QStringLiteral("configuration-as-left");
inline const QString Write = QStringLiteral("write");
inline const QString Backup = QStringLiteral("backup");
inline const QString Restore = QStringLiteral("restore");
} // namespace RecordKind

// A record as the program makes it, before it has a place in its meter's chain. The uid is made with it,
// so a record sent twice (a queue sent again after a lost answer, a log imported twice) is kept once, and
// a record can name one that is still waiting to be sent.
struct NewRecord {
    QString uid;
    QString serial;
    QString kind;
    QDateTime at;    // in the zone it was taken in: kept as UTC with that offset
    QString linkUid; // the record this one belongs to (a certificate's verification, an as-left's as-found)
    QJsonObject content;

    // A new record with a fresh uid.
    static NewRecord make(const QString& serial, const QString& kind, const QDateTime& at,
                          const QJsonObject& content, const QString& linkUid = QString());
};

// A record as the store holds it.
struct MeterRecord {
    qint64 id = 0;
    QString uid;
    QString serial;
    qint64 seq = 0; // its place in the meter's chain, from 1
    QString kind;
    QString recordedAt; // ISO 8601 UTC with milliseconds, as stored
    int utcOffset = 0;  // seconds east of UTC where it was taken
    QString linkUid;
    QString contentText;  // the content's canonical JSON, as stored and hashed
    QString previousHash; // hex; kNoPreviousHash for a meter's first record
    QString hash;         // hex SHA-256 of CanonicalRecordText

    QJsonObject content() const;
    // The moment in the offset it was taken in.
    QDateTime localTime() const;
};

inline const QString kNoPreviousHash = QString(64, u'0');

// The content as stored: compact JSON with its keys in order, so one content has one text.
QString CanonicalContent(const QJsonObject& content);
// The time as stored: UTC, milliseconds, "Z".
QString StoredTime(const QDateTime& at);
// What a record's hash covers: every stored field but its id and its own hash, one per line.
QByteArray CanonicalRecordText(const MeterRecord& record);
// The hash a record must hold.
QString RecordHash(const MeterRecord& record);
// The record as a reader or another program takes it: every stored field, the time with its offset.
QJsonObject RecordJson(const MeterRecord& record);
