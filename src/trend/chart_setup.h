#pragma once

#include "platform/clock.h"
#include "trend/chart_setup_rules.h"
#include "trend/chart_twins.h"
#include "trend/trend_engine.h"

#include <QLocale>
#include <QString>

#include <functional>

class MainTrendAccess;
class SettingsStore;
class TrendView;

// The setup bar's boxes as they stand when Save is clicked.
struct SetupBoxes {
    QString numPoints;
    QString sampleRate;
    QString min;
    QString max;
    int dataType = 0; // the quantity list's position
};

// What a chart window does with its trend and settings, without its widgets: the opening, the sample, the
// setup bar's editors, options and quantity list, Save and the close. The window shows what it returns.
class ChartSetup {
public:
    ChartSetup(const ChartTwin& twin, TrendEngine& trends, SettingsStore& settings, const Clock& clock,
               MainTrendAccess& mainTrends, TrendView& view, QLocale locale = QLocale());
    ChartSetup(const ChartSetup&) = delete;
    ChartSetup& operator=(const ChartSetup&) = delete;

    const ChartTwin& twin() const { return twin_; }
    int chartIndex() const { return twin_.chartIndex; }
    TrendScale& scale() { return scale_; }
    const TrendSettings& working() const;

    // The opening: takes over the main trend's settings and points, shows the main trend's time span on
    // both labels, and samples from the next tick of the schedule on, whenever windowVisible says so.
    ChartWindowStart open(std::function<bool()> windowVisible);
    // One sample of the schedule; nothing while the window is hidden.
    void UpdateChart(bool windowVisible);

    // The editors, on Enter or on leaving the field. An accepted point count or interval changes the
    // window's time span (axisLabel()); an accepted margin rescales at once.
    EditorResult editPointCount(const QString& text, EditorExit exit);
    EditorResult editSampleRate(const QString& text, EditorExit exit);
    EditorResult editMargin(const QString& text, EditorExit exit);
    EditorResult editMin(const QString& text, const QString& maxText);
    EditorResult editMax(const QString& text, const QString& minText);
    // The window's time span with "0.0".
    QString axisLabel() const;

    // 0 % scale, 1 manual, 2 auto.
    void selectScaleMode(int mode);
    // False when the quantity is the one charted already.
    bool selectDataType(int dataType);

    // Stores the window's settings under the chart index and hands settings and points to the main trend.
    // A box whose text its editor would refuse (a point count that is no number, a minimum typed but never
    // entered that is out of range) is saved as the working value it last held.
    void save(const SetupBoxes& boxes);

    // The close: sampling stops at once; false while the window's update is still running, which the close
    // then waits for.
    bool closeNow();
    // A close that waited is called off: the window samples again.
    void keepOpen();
    // Until the window is gone, in case the close was not the way it went.
    void forget();

private:
    TrendSettings& window();
    TrendSettings& main();

    const ChartTwin& twin_;
    TrendEngine& trends_;
    SettingsStore& settings_;
    const Clock& clock_;
    MainTrendAccess& mainTrends_;
    TrendView& view_;
    const QLocale locale_;
    TrendScale scale_;
};
