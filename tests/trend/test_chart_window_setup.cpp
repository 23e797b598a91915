// A chart window's procedures without its widgets: the setup boxes' rules, the scale options, the quantity,
// the immediate rescale and Save, against in-memory trends and settings.
#include "chart_window_rig.h"
#include "trend/chart_setup.h"
#include "trend/trend_settings.h"

#include <QTest>

namespace {

// One chart window's setup on the rig, the window trend holding `points` with the cursor on the last.
struct Window {
    TrendBuffer view;
    ChartSetup setup;
    Window(ChartRig& rig, int chartIndex, const QList<double>& points = {},
           const QLocale& locale = QLocale::c())
        : setup(ChartTwinOf(chartIndex), rig.engine, rig.settings, rig.clock, rig.mainTrends, view, locale) {
        setup.open([] { return true; });
        if (!points.isEmpty()) {
            view.setPointCount(static_cast<int>(points.size()));
            for (int p = 1; p <= points.size(); ++p) {
                view.setCursor(p);
                view.setValue(points[p - 1]);
            }
        }
    }
    void sample(ChartRig& rig, double value) {
        rig.nextSample = value;
        setup.UpdateChart(true);
    }
};

enum Editor { Points, Rate, Margin, Min, Max };

} // namespace

Q_DECLARE_METATYPE(EditorExit)

class ChartWindowSetupTest : public QObject {
    Q_OBJECT
private slots:
    // What a box takes as a number: the program's own form always, the regional one besides.
    void typedNumbers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("decimalComma");
        QTest::addColumn<bool>("number");
        QTest::addColumn<double>("value");
        QTest::newRow("whole") << " 5 " << false << true << 5.0;
        QTest::newRow("point") << "2.5" << false << true << 2.5;
        QTest::newRow("point under a comma locale") << "2.5" << true << true << 2.5;
        QTest::newRow("exponent") << "1e3" << false << true << 1000.0;
        QTest::newRow("comma under a comma locale") << "0,5" << true << true << 0.5;
        QTest::newRow("comma elsewhere") << "0,5" << false << false << 0.0;
        QTest::newRow("grouping is not a number") << "1.000,5" << true << false << 0.0;
        QTest::newRow("empty") << "" << false << false << 0.0;
        QTest::newRow("unit after it") << "5 s" << false << false << 0.0;
        QTest::newRow("infinite") << "inf" << false << false << 0.0;
        QTest::newRow("beyond double") << "1e400" << false << false << 0.0;
        QTest::newRow("not a number") << "nan" << false << false << 0.0;
    }
    void typedNumbers() {
        QFETCH(QString, text);
        QFETCH(bool, decimalComma);
        QFETCH(bool, number);
        QFETCH(double, value);
        const std::optional<double> got =
            TypedNumber(text, decimalComma ? QLocale(QLocale::German) : QLocale::c());
        QCOMPARE(got.has_value(), number);
        if (number)
            QCOMPARE(*got, value);
    }

    // Each box on Enter and on leaving the field, for both windows: what it shows afterwards and the
    // working value it leaves. The working settings start as stored by default: 20 points, 2 s, margin
    // 0.2, limits 25 and 50.
    void editors_data() {
        QTest::addColumn<int>("chartIndex");
        QTest::addColumn<int>("editor");
        QTest::addColumn<EditorExit>("exit");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("otherBox");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<double>("working");
        const auto enter = EditorExit::Enter;
        const auto leave = EditorExit::Leave;
        QTest::newRow("500 points on Enter") << 0 << int(Points) << enter << "500"
                                             << "" << true << "500" << 500.0;
        QTest::newRow("500 points on leaving") << 0 << int(Points) << leave << "500"
                                               << "" << false << "20" << 20.0;
        QTest::newRow("300 points on leaving") << 1 << int(Points) << leave << "300"
                                               << "" << true << "300" << 300.0;
        QTest::newRow("1000 points") << 0 << int(Points) << enter << "1000"
                                     << "" << true << "1000" << 1000.0;
        QTest::newRow("4 points") << 0 << int(Points) << enter << "4"
                                  << "" << false << "20" << 20.0;
        QTest::newRow("1001 points") << 0 << int(Points) << enter << "1001"
                                     << "" << false << "20" << 20.0;
        QTest::newRow("4.5 rounds to 4") << 0 << int(Points) << enter << "4.5"
                                         << "" << false << "20" << 20.0;
        QTest::newRow("5.5 rounds to 6") << 0 << int(Points) << enter << "5.5"
                                         << "" << true << "6" << 6.0;
        QTest::newRow("no number stays") << 0 << int(Points) << enter << "abc"
                                         << "" << false << "abc" << 20.0;
        QTest::newRow("0.4 s") << 0 << int(Rate) << enter << "0.4"
                               << "" << false << "2.0" << 2.0;
        QTest::newRow("10.1 s") << 0 << int(Rate) << enter << "10.1"
                                << "" << false << "2.0" << 2.0;
        QTest::newRow("0.5 s") << 0 << int(Rate) << enter << "0.5"
                               << "" << true << "0.5" << 0.5;
        QTest::newRow("10 s") << 1 << int(Rate) << leave << "10"
                              << "" << true << "10.0" << 10.0;
        QTest::newRow("0.75 s kept, shown rounded") << 0 << int(Rate) << enter << "0.75"
                                                    << "" << true << "0.8" << 0.75;
        QTest::newRow("Chart 1 rejects on leaving with 0.0") << 0 << int(Rate) << leave << "x"
                                                             << "" << false << "2.0" << 2.0;
        QTest::newRow("Chart 2 rejects on leaving with 0.00") << 1 << int(Rate) << leave << "x"
                                                              << "" << false << "2.00" << 2.0;
        QTest::newRow("Chart 2 rejects on Enter with 0.0") << 1 << int(Rate) << enter << "0.4"
                                                           << "" << false << "2.0" << 2.0;
        QTest::newRow("margin 100") << 0 << int(Margin) << enter << "100"
                                    << "" << true << "100.0" << 100.0;
        QTest::newRow("margin 0") << 0 << int(Margin) << leave << "0"
                                  << "" << true << "0.0" << 0.0;
        QTest::newRow("margin above 100") << 0 << int(Margin) << enter << "100.5"
                                          << "" << false << "0.2" << double(0.2f);
        QTest::newRow("margin below 0") << 0 << int(Margin) << leave << "-1"
                                        << "" << false << "0.2" << double(0.2f);
        QTest::newRow("min 100 up to max 100") << 0 << int(Min) << enter << "100"
                                               << "100" << true << "100.0000" << 100.0;
        QTest::newRow("max 100 not above min 100") << 0 << int(Max) << enter << "100"
                                                   << "100" << false << "50.0000" << 50.0;
        QTest::newRow("max above min") << 0 << int(Max) << leave << "100.25"
                                       << "100" << true << "100.2500" << 100.25;
        QTest::newRow("min below the range") << 0 << int(Min) << enter << "-1000001"
                                             << "50" << false << "25.0000" << 25.0;
        QTest::newRow("max at the range") << 0 << int(Max) << enter << "1000000"
                                          << "25" << true << "1000000.0000" << 1000000.0;
        QTest::newRow("min against a max box that is no number: its working value")
            << 0 << int(Min) << enter << "60"
            << "abc" << false << "25.0000" << 25.0;
    }
    void editors() {
        QFETCH(int, chartIndex);
        QFETCH(int, editor);
        QFETCH(EditorExit, exit);
        QFETCH(QString, typed);
        QFETCH(QString, otherBox);
        QFETCH(bool, accepted);
        QFETCH(QString, shown);
        QFETCH(double, working);
        ChartRig rig;
        rig.startUp();
        Window window(rig, chartIndex);
        EditorResult result;
        const TrendSettings& w = window.setup.working();
        double field = 0;
        switch (editor) {
        case Points:
            result = window.setup.editPointCount(typed, exit);
            field = w.NumPoints;
            break;
        case Rate:
            result = window.setup.editSampleRate(typed, exit);
            field = w.ChartSampleTime;
            break;
        case Margin:
            result = window.setup.editMargin(typed, exit);
            field = w.VerticalMargin;
            break;
        case Min:
            result = window.setup.editMin(typed, otherBox);
            field = w.ChartMin;
            break;
        case Max:
            result = window.setup.editMax(typed, otherBox);
            field = w.ChartMax;
            break;
        }
        QCOMPARE(result.accepted, accepted);
        QCOMPARE(result.text, shown);
        QCOMPARE(field, double(static_cast<float>(working)));
        // The main trend's settings change only by Save.
        QCOMPARE(rig.engine.MainTrendSettings[chartIndex].NumPoints, 20);
        QCOMPARE(rig.engine.MainTrendSettings[chartIndex].ChartSampleTime, 2.0);
    }

    void regionalTypingUnderADecimalCommaLocale() {
        ChartRig rig;
        rig.startUp();
        Window window(rig, 0, {}, QLocale(QLocale::German));
        const EditorResult rate = window.setup.editSampleRate(QStringLiteral("2,5"), EditorExit::Enter);
        QVERIFY(rate.accepted);
        QCOMPARE(rate.text, QStringLiteral("2.5"));
        QCOMPARE(window.setup.working().ChartSampleTime, 2.5);
    }

    // An accepted count or interval changes the window's span; an accepted interval samples on the next
    // tick.
    void spanAndScheduleFollowTheEditors() {
        ChartRig rig;
        rig.startUp();
        Window window(rig, 0);
        rig.clock.advanceMs(5000);
        QVERIFY(window.setup.editPointCount(QStringLiteral("50"), EditorExit::Enter).accepted);
        QCOMPARE(window.setup.axisLabel(), QStringLiteral("TIME ( 100.0 secs )"));
        QVERIFY(rig.engine.NextWindowDue[0] < rig.clock.steadyNow());
        QVERIFY(window.setup.editSampleRate(QStringLiteral("0.5"), EditorExit::Leave).accepted);
        QCOMPARE(window.setup.axisLabel(), QStringLiteral("TIME ( 25.0 secs )"));
        QCOMPARE(rig.engine.NextWindowDue[0], rig.clock.steadyNow());
    }

    // An accepted margin shows at once: on Enter the band around every point, on leaving the band around
    // point 1, half the margin's share of point 1 on either side, with no replacement of a zero band.
    void marginRescalesAtOnce_data() {
        QTest::addColumn<QList<double>>("points");
        QTest::addColumn<QString>("margin");
        QTest::addColumn<EditorExit>("exit");
        QTest::addColumn<double>("axisMin");
        QTest::addColumn<double>("axisMax");
        QTest::newRow("Enter: all points")
            << QList<double>{10, 30, 20} << "10" << EditorExit::Enter << 9.5 << 30.5;
        QTest::newRow("leaving: point 1")
            << QList<double>{10, 30, 20} << "10" << EditorExit::Leave << 9.5 << 10.5;
        QTest::newRow("zero band") << QList<double>{10, 30, 20} << "0" << EditorExit::Enter << 10.0 << 30.0;
        QTest::newRow("values beyond a million")
            << QList<double>{4e6, 5e6} << "1" << EditorExit::Enter << 4e6 - 2e4 << 5e6 + 2e4;
        QTest::newRow("negative point 1: low to high")
            << QList<double>{-10, 5} << "10" << EditorExit::Enter << -10.5 << 5.5;
    }
    void marginRescalesAtOnce() {
        QFETCH(QList<double>, points);
        QFETCH(QString, margin);
        QFETCH(EditorExit, exit);
        QFETCH(double, axisMin);
        QFETCH(double, axisMax);
        ChartRig rig;
        rig.store("NumPoints0", QString::number(points.size()));
        rig.startUp();
        Window window(rig, 0, points);
        const QString before = PointsText(window.view);
        const int redraws = window.view.redrawCount();
        QVERIFY(window.setup.editMargin(margin, exit).accepted);
        QCOMPARE(window.view.axisMin(), axisMin);
        QCOMPARE(window.view.axisMax(), axisMax);
        QCOMPARE(window.setup.scale().AxisMin, axisMin);
        QCOMPARE(window.view.redrawCount(), redraws + 1);
        QCOMPARE(window.view.cursor(), 1);
        QCOMPARE(PointsText(window.view), before);
        // The next sample scales by the mode (auto) and, the cursor standing on point 1, shifts.
        window.sample(rig, 7);
        QCOMPARE(window.view.values().back(), 7.0);
        QCOMPARE(window.view.values().front(), points[1]);
    }

    void marginWithoutASampleChangesNoScale() {
        ChartRig rig;
        rig.startUp();
        Window window(rig, 0); // the main trend had no sample: fresh
        window.setup.scale().AxisMin = -4;
        QVERIFY(window.setup.editMargin(QStringLiteral("5"), EditorExit::Enter).accepted);
        QCOMPARE(window.setup.scale().AxisMin, -4.0);
        QCOMPARE(window.setup.working().VerticalMargin, 5.0f);
    }

    // The % scale takes its reference from point 1; the other modes leave it.
    void scaleOptions_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<double>("scaleRef");
        QTest::addColumn<double>("axisMin");
        QTest::addColumn<double>("axisMax");
        QTest::newRow("% scale") << 0 << 100.0 << 99.0 << 101.0; // margin 2: 1 either side of 100
        QTest::newRow("manual") << 1 << -3.0 << 25.0 << 50.0;
        QTest::newRow("auto") << 2 << -3.0 << 102.0 << 104.0;
    }
    void scaleOptions() {
        QFETCH(int, mode);
        QFETCH(double, scaleRef);
        QFETCH(double, axisMin);
        QFETCH(double, axisMax);
        ChartRig rig;
        rig.store("VerticalMargin0", "2");
        rig.store("NumPoints0", "3");
        rig.startUp();
        Window window(rig, 0, {100, 102, 103});
        window.setup.scale().ScaleRef = -3;
        window.setup.selectScaleMode(mode);
        QCOMPARE(window.setup.working().VerticalMarginFixed, mode);
        QCOMPARE(window.setup.scale().ScaleRef, scaleRef);
        window.sample(rig, 104);
        QCOMPARE(PointsText(window.view), QStringLiteral("102 103 104"));
        QCOMPARE(window.view.axisMin(), axisMin);
        QCOMPARE(window.view.axisMax(), axisMax);
    }

    // A new quantity refills the whole trend at the next sample; choosing the same one changes nothing.
    void quantityChangeRefillsTheTrend() {
        ChartRig rig;
        rig.startUp();
        Window window(rig, 0, {1, 2, 3, 4, 5});
        QVERIFY(!window.setup.selectDataType(0));
        QCOMPARE(window.view.pointCount(), 5);

        for (int type : {2, 0}) {
            QVERIFY(window.setup.selectDataType(type));
            QCOMPARE(window.view.pointCount(), 1);
            QCOMPARE(window.view.cursor(), 1);
            QCOMPARE(window.view.title(), TrendDataTitle(type));
            rig.reads.clear();
            window.sample(rig, 60 + type);
            QCOMPARE(rig.reads, QList<int>{TrendDataParam(type)});
            QCOMPARE(window.view.values(), std::vector<double>(20, 60.0 + type));
        }
        // The main trend charts what it charted.
        QCOMPARE(rig.engine.MainTrendSettings[0].DataType, 0);
    }

    // A quantity chosen while the window's sample read waits for the meter: the old quantity's sample is
    // dropped instead of filling the trend under the new title.
    void quantityChangedDuringTheReadDropsTheSample() {
        ChartRig rig;
        rig.startUp();
        Window window(rig, 0, {1, 2, 3});
        rig.duringRead = [&] { window.setup.selectDataType(1); };
        window.sample(rig, 50);
        QCOMPARE(rig.reads, QList<int>{0});
        QCOMPARE(PointsText(window.view), QStringLiteral("1"));
        window.sample(rig, 70);
        QCOMPARE(rig.reads, QList<int>({0, 20}));
        QCOMPARE(window.view.values(), std::vector<double>(20, 70.0));
    }

    // Save stores the working settings under the window's chart index, as our own number texts, and hands
    // them to the main trend with the label under its chart. Chart 2 hands the main trend the number in
    // its interval box and lets both trends sample on the next tick.
    void saveStoresAndHandsOver_data() {
        QTest::addColumn<int>("chartIndex");
        QTest::addColumn<double>("mainInterval");
        QTest::addColumn<QString>("mainLabel");
        QTest::addColumn<bool>("schedulesRestart");
        QTest::newRow("Chart 1") << 0 << 0.75 << "TIME ( 22.5 secs )" << false;
        QTest::newRow("Chart 2") << 1 << double(0.8f) << "TIME ( 24.0 secs )" << true;
    }
    void saveStoresAndHandsOver() {
        QFETCH(int, chartIndex);
        QFETCH(double, mainInterval);
        QFETCH(QString, mainLabel);
        QFETCH(bool, schedulesRestart);
        ChartRig rig;
        rig.startUp();
        rig.sampleMain(chartIndex, {5});
        Window window(rig, chartIndex);
        const QString i = QString::number(chartIndex);
        ChartSetup& setup = window.setup;
        QVERIFY(setup.editPointCount(QStringLiteral("30"), EditorExit::Enter).accepted);
        const EditorResult rate = setup.editSampleRate(QStringLiteral("0.75"), EditorExit::Enter);
        QVERIFY(setup.editMargin(QStringLiteral("5.5"), EditorExit::Enter).accepted);
        setup.selectScaleMode(1);
        QVERIFY(setup.editMin(QStringLiteral("-12.5"), QStringLiteral("50")).accepted);
        QVERIFY(setup.editMax(QStringLiteral("0.1"), QStringLiteral("-12.5")).accepted);
        const SteadyTime mainDue = rig.engine.NextMainDue[chartIndex];
        rig.clock.advanceMs(300);

        setup.save({QStringLiteral("30"), rate.text, QStringLiteral("-12.5000"), QStringLiteral("0.1000"),
                    chartIndex});

        QCOMPARE(rig.stored("NumPoints" + i), QStringLiteral("30"));
        QCOMPARE(rig.stored("ChartSampleTime" + i), QStringLiteral("0.75"));
        QCOMPARE(rig.stored("VerticalMargin" + i), QStringLiteral("5.5"));
        QCOMPARE(rig.stored("VerticalMarginFixed" + i), QStringLiteral("1"));
        QCOMPARE(rig.stored("ChartMin" + i), QStringLiteral("-12.5"));
        QCOMPARE(rig.stored("ChartMax" + i), QStringLiteral("0.1"));
        QCOMPARE(rig.stored("DataType" + i), QStringLiteral("<absent>")); // the quantity did not change
        QCOMPARE(rig.stored("NumPoints" + QString::number(1 - chartIndex)), QStringLiteral("<absent>"));

        const TrendSettings& m = rig.engine.MainTrendSettings[chartIndex];
        QCOMPARE(m.NumPoints, 30);
        QCOMPARE(m.ChartSampleTime, mainInterval);
        QCOMPARE(m.VerticalMargin, 5.5f);
        QCOMPARE(m.VerticalMarginFixed, 1);
        QCOMPARE(m.ChartMin, -12.5f);
        QCOMPARE(m.ChartMax, 0.1f);
        QCOMPARE(rig.mainTrends.labels[chartIndex], mainLabel);
        QCOMPARE(rig.engine.NextMainDue[chartIndex] == rig.clock.steadyNow(), schedulesRestart);
        QCOMPARE(rig.engine.NextMainDue[chartIndex] == mainDue, !schedulesRestart);
        QCOMPARE(rig.engine.NextWindowDue[chartIndex] == rig.clock.steadyNow(), schedulesRestart);

        // What was stored reads back as the main trend holds it (the interval as typed, 0.75).
        TrendSettings loaded = LoadMainTrendSettings(rig.settings, chartIndex);
        QCOMPARE(loaded.NumPoints, m.NumPoints);
        QCOMPARE(loaded.VerticalMargin, m.VerticalMargin);
        QCOMPARE(loaded.VerticalMarginFixed, m.VerticalMarginFixed);
        QCOMPARE(loaded.ChartMin, m.ChartMin);
        QCOMPARE(loaded.ChartMax, m.ChartMax);
        QCOMPARE(loaded.ChartSampleTime, 0.75);
        QCOMPARE(loaded.DataType, chartIndex);
    }

    // The named mend: Save stores only values their editors would take. A box left with text its editor
    // refuses is saved as the working value it last held, so the next start reads back a usable setting.
    void saveKeepsTheLastValidValues_data() {
        QTest::addColumn<QString>("points");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("min");
        QTest::addColumn<QString>("max");
        QTest::addColumn<int>("dataType");
        QTest::addColumn<QStringList>("stored"); // NumPoints, ChartMin, ChartMax, DataType
        QTest::addColumn<double>("chart2Interval");
        QTest::newRow("as the boxes stand") << "40"
                                            << "0.5"
                                            << "10.0000"
                                            << "90.0000" << 2 << QStringList{"40", "10", "90", "2"} << 0.5;
        QTest::newRow("a point count that is no number")
            << "4o"
            << "0.5"
            << "25.0000"
            << "50.0000" << 1 << QStringList{"20", "25", "50", "<absent>"} << 0.5;
        QTest::newRow("a minimum typed but never entered")
            << "20"
            << "0.5"
            << "12.5"
            << "50.0000" << 1 << QStringList{"20", "12.5", "50", "<absent>"} << 0.5;
        QTest::newRow("a minimum that is no number")
            << "20"
            << "0.5"
            << "twelve"
            << "50.0000" << 1 << QStringList{"20", "25", "50", "<absent>"} << 0.5;
        QTest::newRow("a minimum out of range")
            << "20"
            << "0.5"
            << "2e6"
            << "50.0000" << 1 << QStringList{"20", "25", "50", "<absent>"} << 0.5;
        QTest::newRow("a minimum above the maximum")
            << "20"
            << "0.5"
            << "60"
            << "50.0000" << 1 << QStringList{"20", "25", "50", "<absent>"} << 0.5;
        QTest::newRow("an interval box that is no number")
            << "20"
            << "fast"
            << "25.0000"
            << "50.0000" << 1 << QStringList{"20", "25", "50", "<absent>"} << 2.0;
        QTest::newRow("no quantity chosen")
            << "20"
            << "0.5"
            << "25.0000"
            << "50.0000" << -1 << QStringList{"20", "25", "50", "<absent>"} << 0.5;
    }
    void saveKeepsTheLastValidValues() {
        QFETCH(QString, points);
        QFETCH(QString, rate);
        QFETCH(QString, min);
        QFETCH(QString, max);
        QFETCH(int, dataType);
        QFETCH(QStringList, stored);
        QFETCH(double, chart2Interval);
        ChartRig rig;
        rig.startUp();
        Window window(rig, 1);
        window.setup.save({points, rate, min, max, dataType});
        QCOMPARE(QStringList({rig.stored("NumPoints1"), rig.stored("ChartMin1"), rig.stored("ChartMax1"),
                              rig.stored("DataType1")}),
                 stored);
        QCOMPARE(rig.engine.MainTrendSettings[1].ChartSampleTime, chart2Interval);
        // The next start reads every setting back as stored.
        ChartRig next;
        next.settings.values = rig.settings.values;
        next.startUp();
        QCOMPARE(QString::number(next.engine.MainTrendSettings[1].NumPoints), stored[0]);
        QCOMPARE(QString::number(next.engine.MainTrendSettings[1].ChartMin), stored[1]);
        QCOMPARE(QString::number(next.engine.MainTrendSettings[1].ChartMax), stored[2]);
    }

    // With the quantity unchanged the main trend is not cut: it takes the window's points and continues
    // from them, its % scale keeping its reference.
    void saveWithoutAQuantityChange() {
        ChartRig rig;
        rig.store("VerticalMarginFixed0", "0");
        rig.store("VerticalMargin0", "10");
        rig.store("NumPoints0", "5");
        rig.startUp();
        rig.sampleMain(0, {100, 101, 102});
        Window window(rig, 0);
        for (double v : {103, 104})
            window.sample(rig, v);
        const int mainRedraws = rig.main0.redrawCount();

        window.setup.save({QStringLiteral("5"), QStringLiteral("2.0"), QStringLiteral("25.0000"),
                           QStringLiteral("50.0000"), 0});

        QCOMPARE(PointsText(rig.main0), QStringLiteral("100 101 102 103 104"));
        QCOMPARE(rig.main0.cursor(), 5);
        QCOMPARE(rig.main0.redrawCount(), mainRedraws + 1);
        QCOMPARE(rig.main0.title(), QStringLiteral("FLOW"));
        rig.sampleMain(0, {105});
        QCOMPARE(PointsText(rig.main0), QStringLiteral("101 102 103 104 105"));
        QCOMPARE(rig.engine.MainScale[0].ScaleRef, 100.0);
        QCOMPARE(rig.main0.axisMin(), 95.0);
    }

    // A new quantity: the main trend is cut and takes the window's points of the new quantity, its title
    // follows, and the quantity is stored.
    void saveWithAQuantityChange() {
        ChartRig rig;
        rig.store("NumPoints1", "5");
        rig.startUp();
        rig.sampleMain(1, {7, 8});
        Window window(rig, 1);
        window.setup.selectDataType(2);
        window.sample(rig, 21.5);
        window.setup.save({QStringLiteral("5"), QStringLiteral("2.0"), QStringLiteral("25.0000"),
                           QStringLiteral("50.0000"), 2});
        QCOMPARE(rig.stored("DataType1"), QStringLiteral("2"));
        QCOMPARE(rig.engine.MainTrendSettings[1].DataType, 2);
        QCOMPARE(rig.main1.title(), QStringLiteral("TEMPERATURE"));
        QCOMPARE(PointsText(rig.main1), QStringLiteral("21.5 21.5 21.5 21.5 21.5"));
        rig.reads.clear();
        rig.sampleMain(1, {22});
        QCOMPARE(rig.reads, QList<int>{12});
        QCOMPARE(PointsText(rig.main1), QStringLiteral("21.5 21.5 21.5 21.5 22"));
    }

    // A count lowered in the window and saved before the window sampled again: the main trend takes the
    // newest points up to its new count, so it keeps scrolling instead of writing every later sample over
    // its last point.
    void saveAfterLoweringTheCountBeforeASample() {
        ChartRig rig;
        rig.store("NumPoints0", "8");
        rig.startUp();
        rig.sampleMain(0, {1, 2, 3, 4, 5, 6, 7, 8});
        Window window(rig, 0);
        QVERIFY(window.setup.editPointCount(QStringLiteral("5"), EditorExit::Enter).accepted);
        window.setup.save({QStringLiteral("5"), QStringLiteral("2.0"), QStringLiteral("25.0000"),
                           QStringLiteral("50.0000"), 0});
        QCOMPARE(PointsText(rig.main0), QStringLiteral("4 5 6 7 8"));
        QCOMPARE(rig.main0.cursor(), 5);
        rig.sampleMain(0, {9, 10});
        QCOMPARE(PointsText(rig.main0), QStringLiteral("6 7 8 9 10"));
    }

    // A Save that changes the quantity while the main trend's read waits for the meter: the main trend
    // keeps the window's points instead of taking the old quantity's sample.
    void saveDuringTheMainTrendsRead() {
        ChartRig rig;
        rig.store("NumPoints0", "3");
        rig.startUp();
        rig.sampleMain(0, {1, 2, 3});
        Window window(rig, 0);
        window.setup.selectDataType(1);
        window.sample(rig, 500);
        rig.duringRead = [&] {
            window.setup.save({QStringLiteral("3"), QStringLiteral("2.0"), QStringLiteral("25.0000"),
                               QStringLiteral("50.0000"), 1});
        };
        rig.sampleMain(0, {4});
        QCOMPARE(PointsText(rig.main0), QStringLiteral("500 500 500"));
        rig.sampleMain(0, {600});
        QCOMPARE(rig.reads.last(), 20);
        QCOMPARE(PointsText(rig.main0), QStringLiteral("500 500 600"));
    }

    // The close stops sampling at once and reports whether the window's update is still running.
    void closeWhileTheUpdateRuns() {
        ChartRig rig;
        rig.startUp();
        Window window(rig, 0);
        bool idleAtClose = true;
        rig.duringRead = [&] { idleAtClose = window.setup.closeNow(); };
        rig.clock.advanceMs(10);
        rig.engine.runSchedule(rig.clock.steadyNow(), true, false);
        QVERIFY(!idleAtClose);
        QVERIFY(!rig.engine.ChartWindowOpen[0]);
        QVERIFY(window.setup.closeNow());
        window.setup.forget();
        rig.reads.clear();
        rig.clock.advanceMs(5000);
        rig.engine.runSchedule(rig.clock.steadyNow(), true, false);
        QCOMPARE(rig.reads, QList<int>({0, 20})); // the main trends only
    }
};

QTEST_GUILESS_MAIN(ChartWindowSetupTest)
#include "test_chart_window_setup.moc"
