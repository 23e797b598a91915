#pragma once

#include "records/meter_record.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// What the records of the meters tell when read as each meter's history: who the meters are, what was done
// to each and when, how its zero drifted, and how its configuration changed.

// One meter as its records know it.
struct MeterSummary {
    QString serial;
    QString model;              // from its latest verification
    QString tag;                // likewise
    QDateTime lastVerification; // its latest completed verification; invalid for none
    QString verdict;
    int records = 0;
};
// Every meter of the records, by serial number.
QList<MeterSummary> SummariseMeters(const QList<MeterRecord>& records);
// Whether the meter's serial number, model or tag holds the text, whatever its case (an empty text: all).
bool SummaryMatches(const MeterSummary& meter, const QString& text);

// A record as one line of the history.
struct HistoryEvent {
    qint64 id = 0;
    QDateTime at;
    QString kind; // "Verification", "Configuration as found", ...
    QString what; // in brief: a verdict, a file, a parameter written
    QString who;  // who made it (the verification's operator, else the computer's user)
};
HistoryEvent DescribeRecord(const MeterRecord& record);
// The kind as a reader names it.
QString RecordKindName(const QString& kind);

// The zero drift of a completed verification, with the limit it was judged by.
struct DriftPoint {
    qint64 id = 0;
    QDateTime at;
    double drift = 0;
    double limit = 0;
    QString verdict;
};
QList<DriftPoint> DriftPoints(const QList<MeterRecord>& records);
// Where the drift heads: with three or more points whose size grows, the day the line through the latest
// five reaches the limit; nothing when it does not head there.
std::optional<QDate> DriftReachesLimit(const QList<DriftPoint>& points);
// "The drift grows: at this rate it reaches the limit around 3 May 2027", or empty.
QString DriftOutlookText(const QList<DriftPoint>& points);

// A parameter that differs between two configurations.
struct ConfigurationDifference {
    QString number; // "029"
    QString name;   // from the catalogue; empty for a number it does not know
    QString unit;   // in the first configuration's units
    QString first;  // "(not read)" where that configuration has no value
    QString second;
};
// The configuration records, oldest first.
QList<MeterRecord> ConfigurationRecords(const QList<MeterRecord>& records);
// As found and as left of the latest visit (the as-left record and the as-found it names); else the latest
// two configurations; nothing with fewer than two.
std::optional<std::pair<qint64, qint64>> LatestVisit(const QList<MeterRecord>& records);
QList<ConfigurationDifference> CompareConfigurations(const MeterRecord& first, const MeterRecord& second);

// A configuration record in a list: its time in the user's format, then "as found" or "as left".
QString ConfigurationLabel(const MeterRecord& record);
