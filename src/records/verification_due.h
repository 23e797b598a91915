#pragma once

#include "records/meter_record.h"
#include "records/records_location.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

// The setting that says how many days a zero verification holds; 0 turns the reminder off.
inline const QString kVerificationIntervalKey = QStringLiteral("Verification interval days");
constexpr int kDefaultVerificationIntervalDays = 365;

class SettingsStore;

// The interval the settings give; the default where they give none or no number.
int VerificationIntervalDays(SettingsStore& settings);

// When a meter's zero is next to be verified, from its last completed verification on record.
struct VerificationDue {
    QString serial;
    QDate last;          // the day of the last completed verification, where it was made; invalid for none
    QDate due;           // invalid when the meter has none on record
    qint64 daysLeft = 0; // from today to the due day; negative once it has passed
    bool never() const { return !last.isValid(); }
    bool overdue() const { return !never() && daysLeft < 0; }
};

// Nothing when the interval is 0 (the reminder is off) or less.
std::optional<VerificationDue> DueOf(const QString& serial, const QList<MeterRecord>& records,
                                     int intervalDays, const QDate& today);
// Every meter's, by serial number, from every meter's records (in any order).
QList<VerificationDue> DueOfEvery(const QList<MeterRecord>& records, int intervalDays, const QDate& today);

// For the status line: "zero verification due in 12 days", "zero verification due today", "zero
// verification overdue since 3 May 2026", "no zero verification on record".
QString DueText(const VerificationDue& due);

// The meter's due day read from the store at that place, on the caller's thread with a connection of its
// own (so it may run beside the program's work); nothing, with the reason in error, when it cannot be read.
std::optional<VerificationDue> LookUpDue(const RecordsLocation& location, const QString& serial,
                                         int intervalDays, const QDate& today, QString* error);
