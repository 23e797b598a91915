#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

class SettingsStore;

// One trend's settings. The field names are the stems of the settings keys; a key is the stem followed by
// the chart index ("NumPoints0").
struct TrendSettings {
    qint16 NumPoints = 20;
    qint16 DataType = 0;            // 0 flow, 1 total, 2 temperature
    float VerticalMargin = 0.2f;    // total span of the % scale, in percent of the reference value
    qint16 VerticalMarginFixed = 2; // scale mode: 0 % scale, 1 manual, any other auto
    float ChartMin = 25;            // manual axis limits
    float ChartMax = 50;
    double ChartSampleTime = 2; // seconds between samples
};

inline const QString kChartSettingsSection = QStringLiteral("Chart Settings");

// The main trend's settings of chart index 0 or 1 as stored, each absent key taking its default.
TrendSettings LoadMainTrendSettings(const SettingsStore& store, int chartIndex);

// Stores one setting of chart index 0 or 1 as its text.
void StoreTrendSetting(SettingsStore& store, const char* stem, int chartIndex, const QString& text);

// A setting's number as stored: the shortest text that reads back as the same value, with "." as the point
// whatever the user's locale, in plain digits. A value that is a 32-bit float reads as that float ("0.7",
// not the float's exact binary value).
QString StoredNumberText(double value);

// The stored sample interval of a chart index, read the same way LoadMainTrendSettings reads it.
double LoadChartSampleTime(const SettingsStore& store, int chartIndex);

// "TIME ( " + the span numPoints x sampleTime through the number pattern + " secs )".
QString TrendTimeText(double numPoints, double sampleTime, QStringView pattern);

// The parameter a data type charts (0 flow, 20 total, 12 temperature), or -1 for a type that reads none.
int TrendDataParam(int dataType);

// The chart title of a data type ("FLOW", "TOTAL", "TEMPERATURE"), empty for a type that has none.
QString TrendDataTitle(int dataType);
