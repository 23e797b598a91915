// Window-thread time of one trend update at 1000 points, the repaint it causes included: the engine
// writing into memory and handing all points to the chart in one redraw (main trend and chart window),
// beside two floors measured in the same run on the same machine:
//   - Qt Charts floor: the same 1000 points handed to a Qt Charts series in one QXYSeries::replace, in a
//     chart set up as plainly as it goes (no animation, no legend, a plain background), axes left as they
//     are: the least an update through Qt Charts can cost, the library the trends were drawn with before;
//   - painter floor: the same 1000 points drawn as one QPainter polyline on a plain widget of the same size,
//     smooth only when the points are fewer than the pixels across (as the trend draws them): the least
//     drawing the line can cost at all.
// Every update is followed by the events it caused, its repaint among them. Each round measures all four in
// turn, so a drift in the machine's load touches them alike; the figures pool every round's updates.
// Without a display the program draws offscreen.
//
//   build/bin/bench_trend_update [--rounds N] [--updates N]
#include "bench_trend_support.h"
#include "platform/local_time_zone.h"
#include "trend/trend_engine.h"
#include "trend/widget_trend_chart.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QLegend>
#include <QLineSeries>
#include <QPainter>
#include <QPolygonF>
#include <QValueAxis>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <functional>
#include <vector>

namespace {

constexpr int kPoints = 1000;
constexpr int kWidth = 800;
constexpr int kHeight = 400;
// The sampled values stay inside this band (see TrendWave).
constexpr double kLow = 39.0;
constexpr double kHigh = 61.0;

// The newest kPoints samples, oldest first, as the floors draw them.
class Window {
public:
    Window() {
        for (int i = 0; i < kPoints; ++i)
            values_.push_back(meter_.next());
    }
    void shift() {
        values_.pop_front();
        values_.push_back(meter_.next());
    }
    const std::deque<double>& values() const { return values_; }

private:
    TrendWave meter_;
    std::deque<double> values_;
};

// The line drawn straight onto a widget: white background, one pixel-wide polyline across it.
class PolylineWidget : public QWidget {
public:
    explicit PolylineWidget(const Window& window) : window_(window) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        resize(kWidth, kHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const std::deque<double>& values = window_.values();
        line_.resize(static_cast<qsizetype>(values.size()));
        const double dx = double(width() - 1) / (kPoints - 1);
        const double dy = double(height() - 1) / (kHigh - kLow);
        for (std::size_t i = 0; i < values.size(); ++i)
            line_[static_cast<qsizetype>(i)] = QPointF(i * dx, (kHigh - values[i]) * dy);
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.setRenderHint(QPainter::Antialiasing, kPoints < width());
        painter.setPen(QPen(QColor(0, 90, 170), 1.0));
        painter.drawPolyline(line_);
    }

private:
    const Window& window_;
    QPolygonF line_;
};

// A Qt Charts line chart with fixed axes over the band the wave stays in.
class QtChartsView : public QChartView {
public:
    QtChartsView() : QChartView(new QChart) {
        chart()->legend()->hide();
        chart()->setAnimationOptions(QChart::NoAnimation);
        chart()->setBackgroundBrush(Qt::white);
        chart()->setBackgroundRoundness(0);
        chart()->layout()->setContentsMargins(0, 0, 0, 0);
        series_ = new QLineSeries;
        series_->setPen(QPen(QColor(0, 90, 170), 1.0));
        chart()->addSeries(series_);
        auto* x = new QValueAxis;
        x->setRange(1, kPoints);
        auto* y = new QValueAxis;
        y->setRange(kLow, kHigh);
        chart()->addAxis(x, Qt::AlignBottom);
        chart()->addAxis(y, Qt::AlignLeft);
        series_->attachAxis(x);
        series_->attachAxis(y);
        setRenderHint(QPainter::Antialiasing);
    }
    QLineSeries* series() const { return series_; }

private:
    QLineSeries* series_ = nullptr;
};

} // namespace

int main(int argc, char* argv[]) {
    PinLocalTimeZone(); // as the program does
    DrawOffscreenWithoutDisplay();
    QApplication app(argc, argv);
    const BenchOptions options(argc, argv, {{"--rounds", 6}, {"--updates", 100}});
    if (!options.ok()) {
        options.usage();
        return 2;
    }
    const int rounds = options["--rounds"];
    const int updates = options["--updates"];

    BenchSettings settings;
    settings.setValue(kChartSettingsSection, QStringLiteral("NumPoints0"), QString::number(kPoints));

    // The engine's way: main trend 0 and its chart window, each a chart widget of its own.
    TrendWave engineMeter;
    TrendEngine engine([&engineMeter](int) { return engineMeter.next(); });
    TrendChartView mainView;
    TrendChartView windowView;
    engine.setMainView(0, &mainView.trend());
    engine.initMainCharts(0, settings);
    // The fresh fill, then a whole trend's worth of samples: the line is the wave the floors draw, not the
    // flat fill, which costs far less to draw.
    for (int i = 0; i <= kPoints; ++i)
        engine.UpdateMainChart(0);
    TrendScale windowScale;
    engine.initChart(0, windowView.trend(), windowScale);
    engine.UpdateChart(0, windowView.trend(), windowScale, true);

    // A total that counts on: every sample is a new highest, so the auto scale moves the axis each time and
    // the chart draws its axes and labels again with the line.
    double total = 1000;
    TrendEngine risingEngine([&total](int) { return total += 0.37; });
    TrendChartView risingView;
    risingEngine.setMainView(0, &risingView.trend());
    risingEngine.initMainCharts(0, settings);
    for (int i = 0; i <= kPoints; ++i)
        risingEngine.UpdateMainChart(0);

    // The Qt Charts floor: its series fed directly, its axes fixed.
    Window replaceWindow;
    QtChartsView replaceView;
    QList<QPointF> line(kPoints);
    auto replaceUpdate = [&] {
        replaceWindow.shift();
        const std::deque<double>& values = replaceWindow.values();
        for (int i = 0; i < kPoints; ++i)
            line[i] = QPointF(i + 1, values[static_cast<std::size_t>(i)]);
        replaceView.series()->replace(line);
    };
    replaceUpdate();

    // The painter floor.
    Window painterWindow;
    PolylineWidget painterView(painterWindow);
    auto painterUpdate = [&] {
        painterWindow.shift();
        painterView.update();
    };

    for (QWidget* view :
         std::initializer_list<QWidget*>{&mainView, &windowView, &risingView, &replaceView, &painterView}) {
        view->resize(kWidth, kHeight);
        view->show();
    }
    QCoreApplication::processEvents();

    UpdateTimings main, window, rising, replace, painter;
    for (int round = 0; round < rounds; ++round) {
        MeasureUpdates(
            &mainView, updates, [&] { engine.UpdateMainChart(0); }, main);
        MeasureUpdates(
            &windowView, updates, [&] { engine.UpdateChart(0, windowView.trend(), windowScale, true); },
            window);
        MeasureUpdates(
            &risingView, updates, [&] { risingEngine.UpdateMainChart(0); }, rising);
        MeasureUpdates(replaceView.viewport(), updates, replaceUpdate, replace);
        MeasureUpdates(&painterView, updates, painterUpdate, painter);
    }

    std::printf("trend update at %d points, %dx%d, %s platform, %d round(s) x %d updates, repaint included\n",
                kPoints, kWidth, kHeight, qPrintable(QGuiApplication::platformName()), rounds, updates);
    auto row = [](const char* label, const UpdateTimings& t) {
        std::printf("  %-34s mean %7.3f ms  median %7.3f ms  %.2f paints/update\n", label, Mean(t.wallMs),
                    Median(t.wallMs), t.paintsPerUpdate());
    };
    row("floor: Qt Charts, one replace", replace);
    row("floor: QPainter polyline", painter);
    row("engine: UpdateMainChart", main);
    row("engine: UpdateChart (window)", window);
    row("engine: rising total, axis moves", rising);
    // Means first, medians in brackets.
    auto ratios = [&](const char* label, const UpdateTimings& t) {
        std::printf("  %-34s engine / Qt Charts floor %5.2f (%5.2f)   engine / painter floor %5.2f (%5.2f)\n",
                    label, Mean(t.wallMs) / Mean(replace.wallMs), Median(t.wallMs) / Median(replace.wallMs),
                    Mean(t.wallMs) / Mean(painter.wallMs), Median(t.wallMs) / Median(painter.wallMs));
    };
    ratios("ratios UpdateMainChart", main);
    ratios("ratios UpdateChart (window)", window);
    ratios("ratios rising total", rising);
    auto verdict = [](const char* label, const UpdateTimings& t) {
        std::printf("goal under 1 ms per update (mean, repaint included), %s: %s (%.3f ms)\n", label,
                    Mean(t.wallMs) < 1.0 ? "met" : "NOT met", Mean(t.wallMs));
    };
    verdict("main trend", main);
    verdict("chart window", window);
    verdict("main trend whose axis moves every sample", rising);
    return 0;
}
