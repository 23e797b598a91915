#pragma once

#include "platform/clock.h"
#include "trend/trend_settings.h"
#include "trend/trend_view.h"

#include <QString>

#include <array>
#include <functional>

class SettingsStore;

// The vertical scale of one trend.
struct TrendScale {
    double AxisMin = 0;
    double AxisMax = 0;
    double ScaleRef = 0; // centre of the % scale; 0 until captured
};

// What a chart window shows in its editors and labels when it opens.
struct ChartWindowStart {
    QString pointCountText;     // plain integer
    QString sampleRateText;     // "0.0"
    int dataType = 0;           // list position
    QString verticalMarginText; // "0.0"
    int scaleOption = 2;        // 0 % scale, 1 manual, 2 auto
    bool marginEnabled = false; // only in % scale
    bool limitsEnabled = false; // only in manual mode
    QString minText;            // "0.0000"
    QString maxText;            // "0.0000"
    QString xAxisLabelText;     // the main settings' span with "0.0", for both x-axis labels
};

// The rolling trends of the main window (chart index 0 and 1) and of the chart windows bound to them: the
// shared settings tables, the sampling schedule and the point updates. Everything runs on the window's
// thread; a sample read may run the event loop while it waits for the meter.
class TrendEngine {
public:
    // Reads a parameter's value; -1e9 when the read fails.
    using Sampler = std::function<double(int parameter)>;

    explicit TrendEngine(Sampler sampler);

    // Shared state, indexed by chart index (slot 2 is never used).
    std::array<TrendSettings, 3> MainTrendSettings;
    std::array<TrendSettings, 3> WindowTrendSettings;
    // Steady time: setting the system clock does not move a trend's schedule.
    std::array<SteadyTime, 3> NextMainDue{};
    std::array<SteadyTime, 3> NextWindowDue{};
    std::array<bool, 3> ChartWindowOpen{};
    std::array<bool, 3> ChartWindowIdle{true, true, true}; // false only while the window's update runs
    std::array<TrendScale, 2> MainScale;

    // The main window's chart of a trend; null leaves that trend without updates.
    void setMainView(int chartIndex, TrendView* view);
    TrendView* mainView(int chartIndex) const;
    // What the schedule calls for an open chart window; an empty function means no window.
    void setChartWindowUpdate(int chartIndex, std::function<void()> updateChart);

    // Loads the main trend's settings and resets its chart.
    void initMainCharts(int chartIndex, const SettingsStore& store);
    // The main window's x-axis label of a trend.
    QString mainAxisLabel(int chartIndex, QStringView pattern) const;
    // Reloads both sample intervals (main and window) and puts the first samples one interval after now.
    void initUpdateRates(const SettingsStore& store, SteadyTime now);
    // One tick of the schedule: the main trends, then the open chart windows.
    // The flags are read where they are tested: a sample read lets other events run, and one of them may
    // open the configuration window or lose the link before the next trend's turn.
    void runSchedule(SteadyTime now, const bool& commActive, const bool& configWindowOpen);

    // One sample into a main trend.
    void UpdateMainChart(int chartIndex);

    // A chart window takes over its main trend's settings and points.
    ChartWindowStart initChart(int chartIndex, TrendView& windowView, TrendScale& windowScale);
    // One sample into a chart window's trend; nothing while the window is hidden.
    void UpdateChart(int chartIndex, TrendView& windowView, TrendScale& windowScale, bool windowVisible);

    // A chart window's scale option (0 % scale, 1 manual, 2 auto). The % scale takes its reference from
    // point 1, the oldest point shown, leaving the cursor there.
    void selectWindowScaleMode(int chartIndex, int mode, TrendView& windowView, TrendScale& windowScale);
    // A chart window's quantity. A new one cuts the trend to one point with the cursor on it, the fresh
    // state, so the next sample fills every point; false when the quantity is the one charted already.
    bool changeWindowDataType(int chartIndex, int dataType, TrendView& windowView);
    // Shows an accepted margin at once, around point 1's value (the cursor is left on point 1): on Enter the
    // band around all points, on leaving the field the band around point 1 alone. The next sample scales by
    // the mode again.
    enum class MarginBand { AllPoints, FirstPoint };
    void rescaleForMargin(int chartIndex, MarginBand band, TrendView& windowView, TrendScale& windowScale);

private:
    bool takeSample(int dataType, double& sample) const;

    Sampler sampler_;
    std::array<TrendView*, 2> mainViews_{};
    std::array<std::function<void()>, 2> windowUpdates_;
};

// The fresh state: one point that holds no sample, the cursor on it.
void ResetTrendView(TrendView& view);
// The scale's range on the vertical axis; like the points it shows from the view's next redraw on, so a
// rescale without a sample redraws after it.
void ApplyTrendScale(TrendView& view, const TrendScale& scale);
// Makes `to` hold exactly the points of `from`, both cursors ending on the last point.
void CopyTrendPoints(TrendView& from, TrendView& to);
