// The chart widget follows the trend it holds: titles at once, points and vertical range on redraw.
#include "trend/widget_trend_chart.h"

#include <QApplication>
#include <QChart>
#include <QLineSeries>
#include <QTest>
#include <QValueAxis>

#include <limits>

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
        QCOMPARE(view.axisX()->titleText(), QStringLiteral("TIME ( 40.0 secs )"));
        QCOMPARE(view.axisX()->isTitleVisible(), axisTitleVisible);
        view.trend().redraw();
        QCOMPARE(view.axisY()->min(), shownMin);
        QCOMPARE(view.axisY()->max(), shownMax);
        QCOMPARE(view.buffer().axisMin(), min);
        QCOMPARE(view.buffer().axisMax(), max);
    }
};

QTEST_MAIN(TrendChartViewTest)
#include "test_trend_chart_view.moc"
