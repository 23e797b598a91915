// Window-thread time of one chart window update at 1000 points, its repaint included, beside the engine's
// update alone (the baseline): the same update drawn on a bare trend chart of the same size, outside any
// window. What the window adds is its own share: the call through the window and whatever of the window
// the update makes repaint. Rounds alternate between the two; every update is followed by the events it
// caused. Without a display the program draws offscreen.
//
//   build/bin/bench_chart_window [--rounds N] [--updates N]

#include "bench_platform.h"
#include "bench_trend_support.h"
#include "platform/clock.h"
#include "platform/local_time_zone.h"
#include "platform/settings_store.h"
#include "trend/form_chart.h"
#include "trend/main_trend_access.h"
#include "trend/trend_engine.h"
#include "trend/trend_settings.h"
#include "trend/widget_trend_chart.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kPoints = 1000;
constexpr int kChartWidth = 800;
constexpr int kChartHeight = 400;

class NoLabels : public MainTrendAccess {
public:
    void setMainAxisLabel(int, const QString&) override {}
};

} // namespace

int main(int argc, char* argv[]) {
    PinLocalTimeZone(); // as the program does
    DrawOffscreenWithoutDisplay();
    QApplication app(argc, argv);
    const BenchOptions options(argc, argv, {{"--rounds", 5}, {"--updates", 100}});
    if (!options.ok()) {
        options.usage();
        return 2;
    }
    const int rounds = options["--rounds"];
    const int updates = options["--updates"];

    BenchSettings settings;
    StoreTrendSetting(settings, "NumPoints", 0, QString::number(kPoints));
    SystemClock clock;
    NoLabels labels;
    TrendWave meter;
    TrendEngine engine([&meter](int) { return meter.next(); });
    TrendBuffer mainTrend;
    engine.setMainView(0, &mainTrend);
    engine.initMainCharts(0, settings);
    // The fresh fill, then a whole trend's worth of samples: the window opens on the wave, not a flat line.
    for (int i = 0; i <= kPoints; ++i)
        engine.UpdateMainChart(0);

    // The window, its chart at the size of the bare one.
    Form_Chart window(engine, settings, clock, labels);
    window.show();
    QCoreApplication::processEvents();
    auto* windowChart = window.findChild<TrendChartView*>(QStringLiteral("chartSetup"));
    window.resize(window.size() + QSize(kChartWidth, kChartHeight) - windowChart->size());
    QCoreApplication::processEvents();
    window.UpdateChart(); // the first sample rescales the copied points

    // The baseline: the engine's window update on a bare chart of the same size.
    TrendChartView bareChart;
    TrendScale bareScale;
    engine.initChart(1, bareChart.trend(), bareScale);
    engine.WindowTrendSettings[1] = engine.WindowTrendSettings[0];
    CopyTrendPoints(windowChart->trend(), bareChart.trend());
    bareChart.resize(windowChart->size());
    bareChart.show();
    QCoreApplication::processEvents();
    engine.UpdateChart(1, bareChart.trend(), bareScale, true);

    UpdateTimings inWindow, bare;
    for (int round = 0; round < rounds; ++round) {
        MeasureUpdates(
            windowChart, updates, [&] { window.UpdateChart(); }, inWindow);
        MeasureUpdates(
            &bareChart, updates, [&] { engine.UpdateChart(1, bareChart.trend(), bareScale, true); }, bare);
    }

    std::printf("chart window update at %d points, chart %dx%d, window %dx%d, %s platform, %d round(s) x %d "
                "updates, repaint included\n",
                windowChart->buffer().pointCount(), windowChart->width(), windowChart->height(),
                window.width(), window.height(), qPrintable(QGuiApplication::platformName()), rounds,
                updates);
    auto row = [](const char* label, const UpdateTimings& t) {
        std::printf("  %-36s thread CPU mean %6.3f ms  median %6.3f ms   wall mean %6.3f ms   %.2f "
                    "paints/update\n",
                    label, Mean(t.cpuMs), Median(t.cpuMs), Mean(t.wallMs), t.paintsPerUpdate());
    };
    row("baseline: engine update, bare chart", bare);
    row("chart window: UpdateChart", inWindow);
    std::printf("  ratio window / baseline (thread CPU)   mean %5.2f  median %5.2f\n",
                Mean(inWindow.cpuMs) / Mean(bare.cpuMs), Median(inWindow.cpuMs) / Median(bare.cpuMs));
    const double windowMean = Mean(inWindow.cpuMs);
    std::printf("goal under 1 ms window-thread time per update (mean, repaint included): %s (%.3f ms)\n",
                windowMean < 1.0 ? "met" : "NOT met", windowMean);
    return 0;
}
