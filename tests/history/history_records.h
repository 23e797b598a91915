/*
 * Makes meter records in memory, so that history code can be tested with no database. Both
 * shorthand methods fill in a content object and pass it to add, which numbers the record, stamps
 * it and appends it to the list the tests read.
 */
#pragma once

#include "records/meter_record.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>

// Records as the store gives them back, made by hand: a meter's history without a store.
struct HistoryRecords {
    QList<MeterRecord> records;

    // The reference points into the list, and the next add may move the list's storage, so use it
    // or copy from it at once.
    MeterRecord& add(const QString& serial, const QString& kind, const QDateTime& at,
                     const QJsonObject& content, const QString& linkUid = QString()) {
        MeterRecord record;
        // Ids count from 1, so the record with id 2 is records[1].
        record.id = records.size() + 1;
        record.uid = QStringLiteral("uid-%1").arg(record.id);
        record.serial = serial;
        record.kind = kind;
        record.recordedAt = StoredTime(at);
        record.utcOffset = at.offsetFromUtc();
        record.linkUid = linkUid;
        record.contentText = CanonicalContent(content);
        records << record;
        return records.last();
    }
    // A completed verification of that drift and limit.
    MeterRecord& verification(const QString& serial, const QDateTime& at, double drift,
                              const QString& verdict, double limit = 1.0,
                              const QString& model = QStringLiteral("Q-7300"),
                              const QString& tag = QString()) {
        // The verdict is stored as given, not worked out from drift and limit.
        return add(serial, RecordKind::Verification, at,
                   {{"result", "completed"},
                    {"verdict", verdict},
                    {"drift", drift},
                    {"drift_read", true},
                    {"limit", limit},
                    {"model", model},
                    {"tag", tag},
                    {"performed_by", "Ann"}});
    }
    MeterRecord& configuration(const QString& serial, const QString& kind, const QDateTime& at,
                               const QJsonObject& parameters, const QString& foundUid = QString()) {
        // An as-left record names its as-found record by passing that one's uid here.
        return add(serial, kind, at,
                   {{"parameters", parameters}, {"unread", QJsonArray()}, {"computer_user", "tech"}},
                   foundUid);
    }
};
