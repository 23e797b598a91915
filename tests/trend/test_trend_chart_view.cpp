// The chart widget follows the trend it holds: titles at once, points and vertical range on redraw.
#include "trend/widget_trend_chart.h"

#include <QApplication>
#include <QChart>
#include <QLineSeries>
#include <QMutex>
#include <QSet>
#include <QTest>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <limits>

// Qt's object hooks, the ones object inspectors use: Qt calls the function in slot 3 as each QObject is made
// and the one in slot 4 as it goes.
extern Q_CORE_EXPORT quintptr qtHookData[];

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Every QObject alive while an ObjectCensus is.
class ObjectCensus {
public:
    ObjectCensus() {
        previousAdd_ = qtHookData[kAddObject];
        previousRemove_ = qtHookData[kRemoveObject];
        qtHookData[kAddObject] = reinterpret_cast<quintptr>(&added);
        qtHookData[kRemoveObject] = reinterpret_cast<quintptr>(&removed);
    }
    ~ObjectCensus() {
        qtHookData[kAddObject] = previousAdd_;
        qtHookData[kRemoveObject] = previousRemove_;
        QMutexLocker lock(&mutex_);
        live_.clear();
    }
    ObjectCensus(const ObjectCensus&) = delete;
    ObjectCensus& operator=(const ObjectCensus&) = delete;

    template <typename T> int count() const {
        QMutexLocker lock(&mutex_);
        return static_cast<int>(std::count_if(live_.cbegin(), live_.cend(),
                                              [](QObject* object) { return qobject_cast<T*>(object); }));
    }

private:
    static constexpr int kAddObject = 3;
    static constexpr int kRemoveObject = 4;

    static void added(QObject* object) {
        QMutexLocker lock(&mutex_);
        live_.insert(object);
    }
    static void removed(QObject* object) {
        QMutexLocker lock(&mutex_);
        live_.remove(object);
    }

    static inline QMutex mutex_;
    static inline QSet<QObject*> live_;
    quintptr previousAdd_ = 0;
    quintptr previousRemove_ = 0;
};

// The value `count` representable doubles above `value`.
double UlpsAbove(double value, int count) {
    for (int i = 0; i < count; ++i)
        value = std::nextafter(value, kInf);
    return value;
}

// One redraw of the trend: its point count and the vertical range the engine asked for.
struct RangeStep {
    int points = 1;
    double min = 0;
    double max = 0;
};
using RangeSteps = QList<RangeStep>;

// The most tick intervals an axis may span at any moment; the chart aims at five to eight.
constexpr double kMostIntervals = 10;

} // namespace

Q_DECLARE_METATYPE(RangeStep)

class TrendChartViewTest : public QObject {
    Q_OBJECT
private slots:
    void redrawPushesThePoints() {
        TrendChartView view;
        view.resize(400, 300);
        view.show();
        TrendView& trend = view.trend();
        trend.setPointCount(5);
        const double values[] = {2, std::numeric_limits<double>::quiet_NaN(), 4, 5, 3.5};
        for (int p = 1; p <= 5; ++p) {
            trend.setCursor(p);
            trend.setValue(values[p - 1]);
        }
        trend.setVerticalRange(10, 20);
        // Nothing shows before the redraw.
        QCOMPARE(view.series()->count(), 0);
        QVERIFY(view.axisY()->max() != 20.0);

        trend.redraw();
        QCOMPARE(view.axisY()->min(), 10.0);
        QCOMPARE(view.axisY()->max(), 20.0);
        QCOMPARE(view.series()->points(), QList<QPointF>({{1, 2}, {3, 4}, {4, 5}, {5, 3.5}}));
        QCOMPARE(view.axisX()->min(), 1.0);
        QCOMPARE(view.axisX()->max(), 5.0);

        trend.setPointCount(3);
        trend.redraw();
        QCOMPARE(view.series()->points(), QList<QPointF>({{1, 2}, {3, 4}}));
        QCOMPARE(view.axisX()->max(), 3.0);
        QCOMPARE(view.buffer().redrawCount(), 2);
    }

    void titlesAndRangeFollow_data() {
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<double>("shownMin");
        QTest::addColumn<double>("shownMax");
        QTest::addColumn<bool>("axisTitleVisible");
        QTest::newRow("range as set") << 99.0 << 101.0 << 99.0 << 101.0 << true;
        QTest::newRow("flat trend gets a narrow band") << 50.0 << 50.0 << 49.5 << 50.5 << true;
        QTest::newRow("flat zero trend") << 0.0 << 0.0 << -1.0 << 1.0 << false;
        QTest::newRow("limits the wrong way round") << 20.0 << 10.0 << 10.0 << 20.0 << false;
    }
    void titlesAndRangeFollow() {
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(double, shownMin);
        QFETCH(double, shownMax);
        QFETCH(bool, axisTitleVisible);
        TrendChartView view;
        view.trend().setTitle(QStringLiteral("TOTAL"));
        view.trend().setAxisTitle(QStringLiteral("TIME ( 40.0 secs )"), axisTitleVisible);
        view.trend().setVerticalRange(min, max);
        QCOMPARE(view.chart()->title(), QStringLiteral("TOTAL"));
        // The span is the window's label's to show, never the chart's own axis title as well.
        QCOMPARE(view.buffer().axisTitle(), QStringLiteral("TIME ( 40.0 secs )"));
        QCOMPARE(view.buffer().axisTitleVisible(), axisTitleVisible);
        QVERIFY(!view.axisX()->isTitleVisible());
        view.trend().redraw();
        QCOMPARE(view.axisY()->min(), shownMin);
        QCOMPARE(view.axisY()->max(), shownMax);
        QCOMPARE(view.buffer().axisMin(), min);
        QCOMPARE(view.buffer().axisMax(), max);
    }

    // Qt Charts lays out a dynamic axis's ticks whenever its range or interval changes, so every state an
    // axis passes through, each bound and the interval changing on its own, must span few intervals, and one
    // interval must move a value at the axis's far end (else the layout never reaches the next tick).
    void ticksStayFewAtEveryStep_data() {
        QTest::addColumn<RangeSteps>("steps");
        QTest::newRow("flow jumps from 0.012 to 5 and back")
            << RangeSteps{{20, 0.0119, 0.0121}, {20, 0, 125}, {20, 0.0119, 0.0121}};
        QTest::newRow("total above a million and back")
            << RangeSteps{{20, -1, 1}, {20, 1e6, 2.5e6}, {20, -1, 1}};
        QTest::newRow("fresh total of 2 500 000") << RangeSteps{{20, 2.5e6, 2.5e6}};
        QTest::newRow("x axis from one point to 3000 and back")
            << RangeSteps{{1, -1, 1}, {3000, -1, 1}, {2, -1, 1}};
        QTest::newRow("range one ulp wide") << RangeSteps{{20, 2.5e6, UlpsAbove(2.5e6, 1)}, {20, -1, 1}};
        QTest::newRow("range a few ulps wide, near zero") << RangeSteps{{20, 1e-3, UlpsAbove(1e-3, 4)}};
        QTest::newRow("range a few ulps wide after a wide one")
            << RangeSteps{{20, 0, 125}, {20, 5, UlpsAbove(5, 3)}};
        QTest::newRow("huge and tiny ranges")
            << RangeSteps{{20, 1e300, 1.5e300}, {20, -1e308, 1e308}, {20, 1e-300, 2e-300}, {20, 0, 1e-320}};
        QTest::newRow("no number leaves the axis")
            << RangeSteps{{20, 5, 6}, {20, kInf, -kInf}, {20, kNaN, 1}, {20, 2, kInf}};
    }
    void ticksStayFewAtEveryStep() {
        QFETCH(RangeSteps, steps);
        TrendChartView view;
        QStringList faults;
        for (QValueAxis* axis : {view.axisX(), view.axisY()}) {
            const QString name = axis == view.axisX() ? QStringLiteral("x") : QStringLiteral("y");
            auto check = [&faults, axis, name] {
                const double interval = axis->tickInterval();
                const double span = axis->max() - axis->min();
                const double far = std::max(std::fabs(axis->min()), std::fabs(axis->max()));
                if (span / interval <= kMostIntervals && (far + interval) - far >= interval / 2)
                    return;
                faults << QStringLiteral("%1: %2..%3 every %4")
                              .arg(name)
                              .arg(axis->min(), 0, 'g', 17)
                              .arg(axis->max(), 0, 'g', 17)
                              .arg(interval, 0, 'g', 17);
                // The fault is recorded; fixed ticks keep the chart from laying out what may be millions of
                // them (a range's bounds report before its layout runs), so the test fails instead of
                // hanging.
                axis->setTickType(QValueAxis::TicksFixed);
            };
            connect(axis, &QValueAxis::minChanged, this, check);
            connect(axis, &QValueAxis::maxChanged, this, check);
            connect(axis, &QValueAxis::rangeChanged, this, check);
            connect(axis, &QValueAxis::tickIntervalChanged, this, check);
        }
        TrendView& trend = view.trend();
        for (const RangeStep& step : steps) {
            const double shownMin = view.axisY()->min();
            const double shownMax = view.axisY()->max();
            trend.setPointCount(step.points);
            trend.setVerticalRange(step.min, step.max);
            trend.redraw();
            QCOMPARE(view.axisX()->max(), double(std::max(step.points, 2)));
            if (!std::isfinite(step.min) || !std::isfinite(step.max)) {
                QCOMPARE(view.axisY()->min(), shownMin);
                QCOMPARE(view.axisY()->max(), shownMax);
            } else if (std::isfinite(step.max - step.min)) {
                QVERIFY(view.axisY()->min() <= step.min);
                QVERIFY(view.axisY()->max() >= step.max);
            }
            QVERIFY(view.axisY()->min() < view.axisY()->max());
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }

    // The view holds the one chart it draws: none left behind by the view, none after it.
    void onlyTheViewsOwnChartLives() {
        ObjectCensus census;
        {
            TrendChartView view;
            QCOMPARE(census.count<QChart>(), 1);
        }
        QCOMPARE(census.count<QChart>(), 0);
    }
};

QTEST_MAIN(TrendChartViewTest)
#include "test_trend_chart_view.moc"
