// Window-thread time of one trend update at 1000 points, the repaint it causes included: the engine
// writing into memory and handing all points to the chart in one redraw (main trend and chart window),
// beside the same engine writing straight into the chart's series one point at a time, the way a chart
// control that holds the points itself is driven. Both run in the same process on the same machine.
//
//   QT_QPA_PLATFORM=offscreen build/bin/bench_trend_update [updates] [baseline updates]
#include "platform/settings_store.h"
#include "trend/trend_engine.h"
#include "trend/widget_trend_chart.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QElapsedTimer>
#include <QEvent>
#include <QLineSeries>
#include <QMap>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

constexpr int kPoints = 1000;

class BenchSettings : public SettingsStore {
public:
    QString value(const QString& section, const QString& key, const QString& defaultValue) const override {
        return values_.value(section + u'/' + key, defaultValue);
    }
    void setValue(const QString& section, const QString& key, const QString& value) override {
        values_.insert(section + u'/' + key, value);
    }
    bool contains(const QString& section, const QString& key) const override {
        return values_.contains(section + u'/' + key);
    }

private:
    QMap<QString, QString> values_;
};

// The naive trend: the series is the store, every point write is a series update of its own. The chart
// looks like the trend widget's, so the two differ only in how the points reach the series.
class SeriesTrend : public TrendView {
public:
    explicit SeriesTrend(QChartView& view) : chart_(new QChart) {
        chart_->legend()->hide();
        chart_->setBackgroundBrush(Qt::white);
        chart_->setBackgroundRoundness(0);
        series_->setPen(QPen(QColor(0, 90, 170), 1.0));
        chart_->addSeries(series_);
        chart_->addAxis(axisX_, Qt::AlignBottom);
        chart_->addAxis(axisY_, Qt::AlignLeft);
        series_->attachAxis(axisX_);
        series_->attachAxis(axisY_);
        view.setChart(chart_);
        view.setRenderHint(QPainter::Antialiasing);
    }

    int pointCount() const override { return static_cast<int>(series_->count()); }
    void setPointCount(int count) override {
        const int now = pointCount();
        if (count < now)
            series_->removePoints(count, now - count);
        for (int p = now + 1; p <= count; ++p)
            series_->append(p, 0); // the control's own default for a new point
        cursor_ = count == 0 ? 0 : std::clamp(cursor_, 1, count);
        axisX_->setRange(1, std::max(count, 2));
    }
    int cursor() const override { return cursor_; }
    void setCursor(int point) override {
        if (point >= 1 && point <= pointCount())
            cursor_ = point;
    }
    double value() const override { return cursor_ >= 1 ? series_->at(cursor_ - 1).y() : kNoSample; }
    void setValue(double value) override {
        if (cursor_ >= 1)
            series_->replace(cursor_ - 1, QPointF(cursor_, value));
    }
    void redraw() override { ++redraws_; }
    void setTitle(const QString& title) override { chart_->setTitle(title); }
    void setAxisTitle(const QString& title, bool visible) override {
        axisX_->setTitleText(title);
        axisX_->setTitleVisible(visible);
    }
    void setVerticalRange(double min, double max) override {
        axisY_->setRange(min, max == min ? max + 1 : max);
    }
    int redraws() const { return redraws_; }

private:
    QChart* chart_;
    QLineSeries* series_ = new QLineSeries;
    QValueAxis* axisX_ = new QValueAxis;
    QValueAxis* axisY_ = new QValueAxis;
    int cursor_ = 0;
    int redraws_ = 0;
};

class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

struct Result {
    double msPerUpdate = 0;  // mean, events included
    double msMedian = 0;     // the typical update, unmoved by a passing disturbance of the machine
    double msUpdateOnly = 0; // mean of the update itself, before its events run
    double redrawsPerUpdate = 0;
    double paintsPerUpdate = 0;
};

// Each update is followed by the events it caused, its repaint among them.
Result Measure(QChartView& view, int updates, const std::function<void()>& update,
               const std::function<int()>& redraws) {
    PaintCounter counter;
    view.viewport()->installEventFilter(&counter);
    QCoreApplication::processEvents();
    counter.paints = 0;
    const int redrawsBefore = redraws();
    qint64 updateNs = 0;
    std::vector<qint64> each;
    each.reserve(static_cast<std::size_t>(updates));
    QElapsedTimer timer;
    timer.start();
    for (int k = 0; k < updates; ++k) {
        const qint64 before = timer.nsecsElapsed();
        update();
        updateNs += timer.nsecsElapsed() - before;
        QCoreApplication::processEvents();
        each.push_back(timer.nsecsElapsed() - before);
    }
    const double ms = timer.nsecsElapsed() / 1e6;
    view.viewport()->removeEventFilter(&counter);
    std::nth_element(each.begin(), each.begin() + updates / 2, each.end());
    return {ms / updates, each[static_cast<std::size_t>(updates / 2)] / 1e6, updateNs / 1e6 / updates,
            double(redraws() - redrawsBefore) / updates, double(counter.paints) / updates};
}

void Print(const char* label, const Result& r) {
    std::printf("%-42s mean %8.3f ms  median %8.3f ms  (update alone %.3f ms)  %.2f redraws  %.2f paints\n",
                label, r.msPerUpdate, r.msMedian, r.msUpdateOnly, r.redrawsPerUpdate, r.paintsPerUpdate);
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const int updates = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500;
    const int baselineUpdates = argc > 2 ? std::max(1, std::atoi(argv[2])) : 50;

    int k = 0;
    auto sampler = [&k](int) {
        ++k;
        return 50 + 10 * std::sin(k * 0.05) + (k % 7) * 0.1;
    };
    BenchSettings settings;
    settings.setValue(kChartSettingsSection, QStringLiteral("NumPoints0"), QString::number(kPoints));

    // The engine's way: main trend 0 and its chart window, each a chart widget of its own.
    TrendEngine engine(sampler);
    TrendChartView mainView;
    TrendChartView windowView;
    for (TrendChartView* view : {&mainView, &windowView}) {
        view->resize(800, 400);
        view->show();
    }
    engine.setMainView(0, &mainView.trend());
    engine.initMainCharts(0, settings);
    engine.UpdateMainChart(0); // the fresh fill
    TrendScale windowScale;
    engine.initChart(0, windowView.trend(), windowScale);
    engine.UpdateChart(0, windowView.trend(), windowScale, true);

    // The naive way, same engine, same settings.
    TrendEngine naiveEngine(sampler);
    QChartView naiveView;
    SeriesTrend naive(naiveView);
    naiveView.resize(800, 400);
    naiveView.show();
    naiveEngine.setMainView(0, &naive);
    naiveEngine.initMainCharts(0, settings);
    naiveEngine.UpdateMainChart(0);
    QCoreApplication::processEvents();

    std::printf("trend of %d points, %d updates (baseline %d), %s platform\n", kPoints, updates,
                baselineUpdates, qPrintable(QGuiApplication::platformName()));
    const Result baseline = Measure(
        naiveView, baselineUpdates, [&] { naiveEngine.UpdateMainChart(0); }, [&] { return naive.redraws(); });
    const Result main = Measure(
        mainView, updates, [&] { engine.UpdateMainChart(0); },
        [&] { return mainView.buffer().redrawCount(); });
    const Result window = Measure(
        windowView, updates, [&] { engine.UpdateChart(0, windowView.trend(), windowScale, true); },
        [&] { return windowView.buffer().redrawCount(); });

    // The engine's own share: the same updates into a trend in memory, no chart at all.
    TrendEngine memoryEngine(sampler);
    TrendBuffer memory;
    memoryEngine.setMainView(0, &memory);
    memoryEngine.initMainCharts(0, settings);
    memoryEngine.UpdateMainChart(0);
    QElapsedTimer memoryTimer;
    memoryTimer.start();
    for (int u = 0; u < updates; ++u)
        memoryEngine.UpdateMainChart(0);
    const double memoryMs = memoryTimer.nsecsElapsed() / 1e6 / updates;

    std::printf("per update, repaint included; redraws and paints counted per update\n");
    Print("baseline: series update per point", baseline);
    Print("UpdateMainChart: one redraw", main);
    Print("UpdateChart (window): one redraw", window);
    std::printf("%-42s mean %8.3f ms\n", "UpdateMainChart into memory, no chart", memoryMs);
    std::printf("ratio baseline/engine (means): main %.1f, window %.1f\n",
                baseline.msPerUpdate / main.msPerUpdate, baseline.msPerUpdate / window.msPerUpdate);
    const double worst = std::max(main.msPerUpdate, window.msPerUpdate);
    std::printf("goal under 1 ms per update (mean, repaint included): %s (%.3f ms)\n",
                worst < 1.0 ? "met" : "NOT met", worst);
    return 0;
}
