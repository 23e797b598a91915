/*
 * Works out when a meter's zero verification falls due, by adding the interval from the settings
 * to the day of its last completed verification. DueOf does this for one serial, DueOfEvery
 * repeats it for each serial in a list, and LookUpDue feeds it from a store it opens itself.
 * DueText words the result. The caller passes today in, so nothing here reads the clock.
 */
#include "records/verification_due.h"

#include "platform/settings_store.h"
#include "records/records_store.h"

#include <QLocale>
#include <QMap>

namespace {

// A verification that ran to its verdict; an aborted one verifies nothing.
bool Completed(const MeterRecord& record) {
    return record.kind == RecordKind::Verification &&
           record.content().value(QStringLiteral("result")).toString() == QLatin1String("completed");
}

} // namespace

int VerificationIntervalDays(SettingsStore& settings) {
    bool ok = false;
    const int days = settings
                         .value(kRecordsSection, kVerificationIntervalKey,
                                QString::number(kDefaultVerificationIntervalDays))
                         .trimmed()
                         .toInt(&ok);
    // Text that is no number gives the default, but 0 or a negative number passes through, and
    // DueOf takes either as off.
    return ok ? days : kDefaultVerificationIntervalDays;
}

std::optional<VerificationDue> DueOf(const QString& serial, const QList<MeterRecord>& records,
                                     int intervalDays, const QDate& today) {
    if (intervalDays <= 0)
        return std::nullopt;
    VerificationDue due;
    due.serial = serial;
    for (const MeterRecord& record : records) {
        if (record.serial != serial || !Completed(record))
            continue;
        const QDate day = record.localTime().date();
        // Comparing days rather than taking the last match makes the order of the records
        // irrelevant.
        if (!due.last.isValid() || day > due.last)
            due.last = day;
    }
    if (due.last.isValid()) {
        // Last verified on 1 March 2026 with 365 days gives 1 March 2027; on 27 February 2027,
        // daysLeft is 2.
        due.due = due.last.addDays(intervalDays);
        due.daysLeft = today.daysTo(due.due);
    }
    return due;
}

QList<VerificationDue> DueOfEvery(const QList<MeterRecord>& records, int intervalDays, const QDate& today) {
    // Used as a sorted set: each serial once, in order.
    QMap<QString, bool> serials;
    for (const MeterRecord& record : records)
        serials.insert(record.serial, true);
    QList<VerificationDue> every;
    for (auto it = serials.cbegin(); it != serials.cend(); ++it)
        if (const auto due = DueOf(it.key(), records, intervalDays, today))
            every << *due;
    return every;
}

QString DueText(const VerificationDue& due) {
    // Asked first, because a meter without a verification keeps daysLeft at 0 and would otherwise
    // read as due today.
    if (due.never())
        return QStringLiteral("no zero verification on record");
    if (due.overdue())
        return QStringLiteral("zero verification overdue since ") +
               QLocale::c().toString(due.due, QStringLiteral("d MMMM yyyy"));
    if (due.daysLeft == 0)
        return QStringLiteral("zero verification due today");
    return QStringLiteral("zero verification due in %1 %2")
        .arg(due.daysLeft)
        .arg(due.daysLeft == 1 ? QStringLiteral("day") : QStringLiteral("days"));
}

std::optional<VerificationDue> LookUpDue(const RecordsLocation& location, const QString& serial,
                                         int intervalDays, const QDate& today, QString* error) {
    // Returns without touching error, so having nothing to look up differs from a failure.
    if (intervalDays <= 0 || serial.isEmpty())
        return std::nullopt;
    RecordsStore store;
    const QString problem = store.open(location);
    if (!problem.isEmpty()) {
        if (error)
            *error = problem;
        return std::nullopt;
    }
    const auto records = store.records(serial, error);
    if (!records)
        return std::nullopt;
    return DueOf(serial, *records, intervalDays, today);
}
