/*
 * Keeps the data logger's workbook path and sample time in the settings store, and converts the
 * time between seconds and three list selections. A stored time is cut to whole seconds and held
 * in range on reading, while the store functions write what they are given.
 */
#include "datalog/data_log_settings.h"

#include "platform/settings_store.h"
#include "util/leading_number.h"

#include <QDir>

#include <algorithm>
#include <cmath>

QString StoredLogFileName(const SettingsStore& settings) {
    const QString stored = settings.value(kLogFileSection, kLogFileKey, QString());
    // The users' folder of the classic default is the home folder here.
    return stored.isEmpty() ? QDir::toNativeSeparators(QDir::home().filePath(QStringLiteral("test1.xls")))
                            : stored;
}

void StoreLogFileName(SettingsStore& settings, const QString& path) {
    settings.setValue(kLogFileSection, kLogFileKey, path);
}

int StoredSampleSeconds(const SettingsStore& settings) {
    const double stored =
        LeadingNumber(settings.value(kSampleTimeSection, kSampleTimeKey, QStringLiteral("5")));
    // Tested before the clamp, since NaN would pass through it and its cast to int is undefined.
    // "7.9" gives 7, and -3 gives 0.
    if (!std::isfinite(stored))
        return 5;
    return static_cast<int>(std::clamp(std::trunc(stored), 0.0, double(kMaxSampleSeconds)));
}

void StoreSampleSeconds(SettingsStore& settings, int seconds) {
    settings.setValue(kSampleTimeSection, kSampleTimeKey, QString::number(seconds));
}

SampleTimeParts SplitSampleTime(int seconds) {
    seconds = std::clamp(seconds, 0, kMaxSampleSeconds);
    // 24 h 60 min 60 s is the lists' largest choice: the minutes and seconds lists go to 60.
    const int hours = std::min(seconds / 3600, 24);
    // At 90060 s, 24 h leave 3660 s; minutes stop at 60 instead of 61, leaving 60 s.
    const int minutes = std::min((seconds - hours * 3600) / 60, 60);
    return {hours, minutes, seconds - hours * 3600 - minutes * 60};
}

int SampleSecondsOf(const SampleTimeParts& parts) {
    return parts.hours * 3600 + parts.minutes * 60 + parts.seconds;
}

bool IsSpreadsheetName(const QString& path) {
    return path.contains(QStringLiteral(".xl"));
}
