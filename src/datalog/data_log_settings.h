#pragma once

#include <QString>

class SettingsStore;

// Where the data logger keeps its workbook's path and its sample time. The two section names differ by
// the underscore.
inline const QString kLogFileSection = QStringLiteral("Log_Setting");
inline const QString kLogFileKey = QStringLiteral("Filename");
inline const QString kSampleTimeSection = QStringLiteral("LogSetting");
inline const QString kSampleTimeKey = QStringLiteral("SampleTime");

// The longest sample time the lists offer: 24 h 60 min 60 s.
inline constexpr int kMaxSampleSeconds = 24 * 3600 + 60 * 60 + 60;

// The stored path, or test1.xls in the home folder when none is stored.
QString StoredLogFileName(const SettingsStore& settings);
void StoreLogFileName(SettingsStore& settings, const QString& path);

// The stored sample time in whole seconds (5 when none is stored), held to 0 .. kMaxSampleSeconds.
int StoredSampleSeconds(const SettingsStore& settings);
void StoreSampleSeconds(SettingsStore& settings, int seconds);

struct SampleTimeParts {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    friend bool operator==(const SampleTimeParts&, const SampleTimeParts&) = default;
};
// The lists' selections for a sample time: whole hours, then whole minutes, then the rest.
SampleTimeParts SplitSampleTime(int seconds);
int SampleSecondsOf(const SampleTimeParts& parts);

// The workbook must be a spreadsheet file: its name holds ".xl" (.xls, .xlsx, ...).
bool IsSpreadsheetName(const QString& path);
