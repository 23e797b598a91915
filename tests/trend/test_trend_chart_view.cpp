// The chart widget follows the trend it holds: title at once, points and vertical range on redraw, axes
// that stay readable whatever the range, and a line drawn where its values are.
#include "trend/trend_axis.h"
#include "trend/widget_trend_chart.h"

#include <QApplication>
#include <QImage>
#include <QLocale>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
const QColor kLineColour(0, 90, 170);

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

void Fill(TrendView& trend, const QList<double>& values) {
    trend.setPointCount(static_cast<int>(values.size()));
    for (int p = 1; p <= trend.pointCount(); ++p) {
        trend.setCursor(p);
        trend.setValue(values[p - 1]);
    }
}

// What is wrong with an axis as drawn: too many ticks to read, a tick outside it, labels that read the
// same, or a label too long for the margin.
QString AxisFault(const TrendAxis& axis, int mostTicks) {
    if (!(axis.min < axis.max))
        return QStringLiteral("empty range %1..%2").arg(axis.min).arg(axis.max);
    if (axis.ticks.size() > mostTicks || axis.labels.size() != axis.ticks.size())
        return QStringLiteral("%1 ticks, %2 labels").arg(axis.ticks.size()).arg(axis.labels.size());
    for (double tick : axis.ticks) {
        if (tick < axis.min || tick > axis.max)
            return QStringLiteral("tick %1 outside %2..%3").arg(tick).arg(axis.min).arg(axis.max);
    }
    if (QSet<QString>(axis.labels.begin(), axis.labels.end()).size() != axis.labels.size())
        return QStringLiteral("labels read alike: ") + axis.labels.join(u' ');
    for (const QString& label : axis.labels) {
        if (label.size() > 24 || label == QStringLiteral("-0"))
            return QStringLiteral("label ") + label;
    }
    return {};
}

// The rows of the image, in device pixels, where the middle column of the plot holds the line's colour.
QList<int> LineRows(TrendChartView& view) {
    const QImage image = view.grab().toImage();
    const double ratio = image.devicePixelRatio();
    const QRectF plot = view.plotArea();
    const int column = static_cast<int>(plot.center().x() * ratio);
    QList<int> rows;
    for (int y = 0; y < image.height(); ++y) {
        const QColor c = image.pixelColor(column, y);
        // Antialiased, the line's edges blend with the white: the bluest pixels are its core.
        if (c.blue() > 120 && c.red() < 150 && c.blue() - c.red() > 60)
            rows.append(y);
    }
    return rows;
}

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
        Fill(trend, {2, kNaN, 4, 5, 3.5});
        trend.setVerticalRange(10, 20);
        // Nothing shows before the redraw.
        QVERIFY(view.points().isEmpty());
        QVERIFY(view.verticalAxis().max != 20.0);

        trend.redraw();
        QCOMPARE(view.verticalAxis().min, 10.0);
        QCOMPARE(view.verticalAxis().max, 20.0);
        QCOMPARE(view.points(), QList<QPointF>({{1, 2}, {3, 4}, {4, 5}, {5, 3.5}}));
        QCOMPARE(view.horizontalAxis().min, 1.0);
        QCOMPARE(view.horizontalAxis().max, 5.0);
        QCOMPARE(view.horizontalAxis().labels, QStringList({"1", "2", "3", "4", "5"}));

        trend.setPointCount(3);
        trend.redraw();
        QCOMPARE(view.points(), QList<QPointF>({{1, 2}, {3, 4}}));
        QCOMPARE(view.horizontalAxis().max, 3.0);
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
        QCOMPARE(view.title(), QStringLiteral("TOTAL"));
        QCOMPARE(view.accessibleName(), QStringLiteral("TOTAL"));
        // The span is the window's label's to show; the chart only keeps it.
        QCOMPARE(view.buffer().axisTitle(), QStringLiteral("TIME ( 40.0 secs )"));
        QCOMPARE(view.buffer().axisTitleVisible(), axisTitleVisible);
        view.trend().redraw();
        QCOMPARE(view.verticalAxis().min, shownMin);
        QCOMPARE(view.verticalAxis().max, shownMax);
        QCOMPARE(view.buffer().axisMin(), min);
        QCOMPARE(view.buffer().axisMax(), max);
    }

    // Whatever the range the engine asks for, each axis holds a few ticks inside it, with labels that read
    // differently and fit the margin; a range that is no number leaves the axis as it was.
    void axesStayReadableAtEveryRange_data() {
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
        QTest::newRow("across zero") << RangeSteps{{20, -0.3, 0.2}, {20, -7, -2}};
        QTest::newRow("no number leaves the axis")
            << RangeSteps{{20, 5, 6}, {20, kInf, -kInf}, {20, kNaN, 1}, {20, 2, kInf}};
    }
    void axesStayReadableAtEveryRange() {
        QFETCH(RangeSteps, steps);
        TrendChartView view;
        view.resize(400, 300);
        view.show();
        TrendView& trend = view.trend();
        for (const RangeStep& step : steps) {
            const TrendAxis before = view.verticalAxis();
            QList<double> values(step.points, 1.0);
            Fill(trend, values);
            trend.setVerticalRange(step.min, step.max);
            trend.redraw();
            const QString where = QStringLiteral(" after %1..%2").arg(step.min).arg(step.max);
            QCOMPARE(view.horizontalAxis().max, double(std::max(step.points, 2)));
            if (!std::isfinite(step.min) || !std::isfinite(step.max)) {
                QCOMPARE(view.verticalAxis(), before);
            } else if (std::isfinite(step.max - step.min)) {
                QVERIFY(view.verticalAxis().min <= step.min);
                QVERIFY(view.verticalAxis().max >= step.max);
            }
            const QString y = AxisFault(view.verticalAxis(), 7);
            QVERIFY2(y.isEmpty(), qPrintable(y + where));
            const QString x = AxisFault(view.horizontalAxis(), 10);
            QVERIFY2(x.isEmpty(), qPrintable(x + where));
            QVERIFY(!view.horizontalAxis().ticks.isEmpty());
            // Drawn as well: the frame with these labels, and the line far off the plot, without a hang.
            QVERIFY(!view.grab().isNull());
        }
    }

    // Labels are read, so they come in the reader's own number format.
    void labelsInTheReadersFormat() {
        const TrendAxis axis = ValueAxis(0, 0.5, QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(axis.labels, QStringList({"0,0", "0,1", "0,2", "0,3", "0,4", "0,5"}));
        QCOMPARE(ValueAxis(-0.3, 0.2, QLocale::c()).labels,
                 QStringList({"-0.3", "-0.2", "-0.1", "0.0", "0.1", "0.2"}));
        QCOMPARE(PointAxis(3000, QLocale::c()).labels.last(), QStringLiteral("3000"));
    }

    // The line stands at its value's height, follows every redraw (not an image of an earlier one), and a
    // value far beyond the range is drawn off the plot, never over the title or the labels.
    void lineIsDrawnWhereItsValuesAre() {
        TrendChartView view;
        view.resize(400, 300);
        view.show();
        TrendView& trend = view.trend();
        const QRectF plot = view.plotArea();
        const double ratio = view.devicePixelRatioF();
        auto expectedRow = [&](double share) {
            return (plot.bottom() - share * view.plotArea().height()) * ratio;
        };
        auto nearRow = [](const QList<int>& rows, double row) {
            return !rows.isEmpty() &&
                   std::all_of(rows.begin(), rows.end(), [row](int r) { return std::fabs(r - row) <= 2.5; });
        };

        Fill(trend, QList<double>(20, 7.5));
        trend.setVerticalRange(0, 10);
        trend.redraw();
        QList<int> rows = LineRows(view);
        QVERIFY2(nearRow(rows, expectedRow(0.75)),
                 qPrintable(QStringLiteral("line at %1").arg(rows.value(0))));

        // Same range, new values: only the line moves.
        Fill(trend, QList<double>(20, 2.5));
        trend.redraw();
        rows = LineRows(view);
        QVERIFY2(nearRow(rows, expectedRow(0.25)),
                 qPrintable(QStringLiteral("line at %1").arg(rows.value(0))));

        Fill(trend, QList<double>(20, 1e300));
        trend.redraw();
        QVERIFY(LineRows(view).isEmpty());
    }
};

QTEST_MAIN(TrendChartViewTest)
#include "test_trend_chart_view.moc"
