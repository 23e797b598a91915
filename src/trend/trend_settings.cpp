#include "trend/trend_settings.h"

#include "platform/settings_store.h"
#include "util/leading_number.h"
#include "util/number_format.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace {

// Stored texts are our own number texts, with "." as the point whatever the user's locale.
std::optional<double> StoredNumber(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<qint16> StoredInt16(const QString& text) {
    const std::optional<double> number = StoredNumber(text);
    if (!number)
        return std::nullopt;
    const long long whole = RoundHalfEven(*number);
    if (whole < std::numeric_limits<qint16>::min() || whole > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return static_cast<qint16>(whole);
}

std::optional<float> StoredFloat(const QString& text) {
    const std::optional<double> number = StoredNumber(text);
    if (!number || std::fabs(*number) > std::numeric_limits<float>::max())
        return std::nullopt;
    return static_cast<float>(*number);
}

QString Key(const char* stem, int chartIndex) {
    return QLatin1String(stem) + QString::number(chartIndex);
}

// A hand-edited settings file must not stop the start-up: a text that does not convert (not a number, or
// out of the field's range) gives the field its default, as an absent key does.
qint16 LoadInt16(const SettingsStore& store, const char* stem, int chartIndex, qint16 fallback) {
    const QString text = store.value(kChartSettingsSection, Key(stem, chartIndex), QString::number(fallback));
    return StoredInt16(text).value_or(fallback);
}

float LoadFloat(const SettingsStore& store, const char* stem, int chartIndex, float fallback) {
    const QString text = store.value(kChartSettingsSection, Key(stem, chartIndex), QString::number(fallback));
    return StoredFloat(text).value_or(fallback);
}

} // namespace

TrendSettings LoadMainTrendSettings(const SettingsStore& store, int chartIndex) {
    const TrendSettings defaults;
    TrendSettings s;
    s.NumPoints = LoadInt16(store, "NumPoints", chartIndex, defaults.NumPoints);
    s.ChartSampleTime = LoadChartSampleTime(store, chartIndex);
    s.VerticalMargin = LoadFloat(store, "VerticalMargin", chartIndex, defaults.VerticalMargin);
    s.VerticalMarginFixed = LoadInt16(store, "VerticalMarginFixed", chartIndex, defaults.VerticalMarginFixed);
    s.ChartMin = LoadFloat(store, "ChartMin", chartIndex, defaults.ChartMin);
    s.ChartMax = LoadFloat(store, "ChartMax", chartIndex, defaults.ChartMax);
    s.DataType = LoadInt16(store, "DataType", chartIndex, static_cast<qint16>(chartIndex));
    return s;
}

void StoreTrendSetting(SettingsStore& store, const char* stem, int chartIndex, const QString& text) {
    store.setValue(kChartSettingsSection, Key(stem, chartIndex), text);
}

QString StoredNumberText(double value) {
    std::array<char, 400> buffer{}; // the longest plain double, the smallest denormal, takes 330 characters
    const float single = static_cast<float>(value);
    const auto result =
        static_cast<double>(single) == value
            ? std::to_chars(buffer.data(), buffer.data() + buffer.size(), single, std::chars_format::fixed)
            : std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
    if (result.ec != std::errc())
        return QString::number(value, 'g', 17);
    return QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
}

// The leading number, for the settings load and the schedule start alike: a hand-edited "1.5 s" then
// samples at the interval the axis title shows instead of the two sources disagreeing.
double LoadChartSampleTime(const SettingsStore& store, int chartIndex) {
    return LeadingNumber(
        store.value(kChartSettingsSection, Key("ChartSampleTime", chartIndex), QStringLiteral("2")));
}

QString TrendTimeText(double numPoints, double sampleTime, QStringView pattern) {
    return QStringLiteral("TIME ( ") + FormatNumber(numPoints * sampleTime, pattern) +
           QStringLiteral(" secs )");
}

int TrendDataParam(int dataType) {
    switch (dataType) {
    case 0:
        return 0;
    case 1:
        return 20;
    case 2:
        return 12;
    default:
        return -1;
    }
}

QString TrendDataTitle(int dataType) {
    switch (dataType) {
    case 0:
        return QStringLiteral("FLOW");
    case 1:
        return QStringLiteral("TOTAL");
    case 2:
        return QStringLiteral("TEMPERATURE");
    default:
        return QString();
    }
}
