#pragma once

// A chart window's surroundings without the main window: stored settings, a meter that answers what the
// test sets (and may run a step of the test while it "waits"), the two main trends and a clock moved by
// hand.
#include "platform/clock.h"
#include "support/memory_settings.h"
#include "trend/main_trend_access.h"
#include "trend/trend_engine.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cmath>
#include <functional>
#include <utility>

// The labels under the main charts.
class FakeMainTrends : public MainTrendAccess {
public:
    std::array<QString, 2> labels;
    void setMainAxisLabel(int chartIndex, const QString& text) override { labels.at(chartIndex) = text; }
};

struct ChartRig {
    MemorySettings settings;
    ManualClock clock;
    FakeMainTrends mainTrends;
    double nextSample = 10;
    QList<int> reads;
    std::function<void()> duringRead; // runs inside the next read, then is dropped
    TrendEngine engine{[this](int parameter) {
        reads.append(parameter);
        if (auto step = std::exchange(duringRead, {}))
            step();
        return nextSample;
    }};
    TrendBuffer main0;
    TrendBuffer main1;

    ChartRig() {
        engine.setMainView(0, &main0);
        engine.setMainView(1, &main1);
    }
    ChartRig(const ChartRig&) = delete;
    ChartRig& operator=(const ChartRig&) = delete;

    void store(const QString& key, const QString& text) {
        settings.setValue(kChartSettingsSection, key, text);
    }
    QString stored(const QString& key) const {
        return settings.value(kChartSettingsSection, key, QStringLiteral("<absent>"));
    }
    void startUp() {
        engine.initMainCharts(0, settings);
        engine.initMainCharts(1, settings);
        engine.initUpdateRates(settings, clock.steadyNow());
    }
    TrendBuffer& mainView(int chartIndex) { return chartIndex == 0 ? main0 : main1; }
    // Main trend samples, one after the other.
    void sampleMain(int chartIndex, const QList<double>& values) {
        for (double v : values) {
            nextSample = v;
            engine.UpdateMainChart(chartIndex);
        }
    }
};

// The points as text, "-" for a point that holds no sample.
inline QString PointsText(const TrendBuffer& trend) {
    QStringList parts;
    for (double v : trend.values())
        parts << (std::isnan(v) ? QStringLiteral("-") : QString::number(v));
    return parts.join(u' ');
}
