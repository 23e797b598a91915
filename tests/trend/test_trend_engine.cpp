// The trend engine against in-memory trends: settings loading, the sampling schedule, the point updates
// (fill, shift, resample) and the vertical scale.
#include "support/memory_settings.h"
#include "trend/trend_engine.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Marks a point that holds no sample when passed to SetPoints, and serves as one of the bad meter
// readings in rejectedSample.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Where a due time stands, in milliseconds after the start.
long long MsAfter(SteadyTime start, SteadyTime due) {
    // The cast cuts off any fraction of a millisecond. A due time before the start gives a
    // negative number.
    return std::chrono::duration_cast<std::chrono::milliseconds>(due - start).count();
}

// The points as text, "-" for a point that holds no sample, so a failure shows the whole trend.
QString PointsText(const TrendBuffer& trend) {
    // Reads the stored list directly instead of stepping the cursor, because the tests check the
    // cursor separately and printing must not move it.
    QStringList parts;
    // QString::number keeps six significant digits by default, so 2500000 prints as 2.5e+06. The
    // expected texts rely on that form, and values that differ only beyond the sixth digit would
    // look alike.
    for (double v : trend.values())
        parts << (std::isnan(v) ? QStringLiteral("-") : QString::number(v));
    return parts.join(u' ');
}

// Builds a trend by hand. Points count from 1 while the list counts from 0, and setValue writes at
// the cursor, so the cursor has to move before each write. The closing setCursor matters: the
// engine's next step depends on where it finds the cursor, so callers choose that place
// explicitly.
void SetPoints(TrendBuffer& trend, const QList<double>& values, int cursor) {
    trend.setPointCount(static_cast<int>(values.size()));
    for (int p = 1; p <= values.size(); ++p) {
        trend.setCursor(p);
        trend.setValue(values[p - 1]);
    }
    trend.setCursor(cursor);
}

// The main window's side of the engine: stored settings, a meter that answers with whatever the test
// sets, the two main trends and a clock moved by hand.
struct Rig {
    // The sample source below captures this Rig and uses nextSample and reads, so both are
    // declared before the engine: they are built before it and destroyed after it.
    MemorySettings settings;
    double nextSample = 10;
    QList<int> reads;
    // Logs the parameter before answering, so a test can tell a reading that was taken and
    // rejected from one that was never asked for.
    TrendEngine engine{[this](int parameter) {
        reads.append(parameter);
        return nextSample;
    }};
    TrendBuffer main0;
    TrendBuffer main1;
    // Due times are checked relative to this point through MsAfter, so its absolute value does not
    // enter the expectations.
    const SteadyTime start{std::chrono::hours(30)};

    Rig() {
        // The views must be attached before startUp(), which already writes titles, the first
        // empty point and a redraw to them.
        engine.setMainView(0, &main0);
        engine.setMainView(1, &main1);
    }
    // A copy would carry a sample source that still points at the old Rig and an engine that still
    // points at the old trends.
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    // Call this before startUp(), which hands the settings to the engine. Keys end in the index of
    // the trend they belong to, such as NumPoints0.
    void store(const QString& key, const QString& text) {
        settings.setValue(kChartSettingsSection, key, text);
    }
    // Both trends are set up before the update rates, which take the start time the first due
    // times count from. With the default interval of 2 s the first due time is start + 2000 ms.
    void startUp() {
        engine.initMainCharts(0, settings);
        engine.initMainCharts(1, settings);
        engine.initUpdateRates(settings, start);
    }
    // Goes straight to the update and skips the schedule, so due times and the link and
    // configuration flags play no part.
    void sampleMain(double value) {
        nextSample = value;
        engine.UpdateMainChart(0);
    }
    // The final argument says the window is visible. With false the engine takes no reading, as
    // hiddenWindowTakesNoSample checks.
    void sampleWindow(TrendBuffer& window, TrendScale& scale, double value) {
        nextSample = value;
        engine.UpdateChart(0, window, scale, true);
    }
    // The two flags are this function's own copies, so nothing the sample source does can change
    // them during the call. A test that needs such a change has to call runSchedule with its own
    // variables.
    void tick(qint64 ms, bool commActive = true, bool configWindowOpen = false) {
        engine.runSchedule(start + std::chrono::milliseconds(ms), commActive, configWindowOpen);
    }
};

// A trend that drops every value written to it: each point reads as holding no sample.
class DroppingTrend : public TrendView {
public:
    // Count and cursor work normally here, so the engine can step through the points. What is
    // missing is the stored value.
    int pointCount() const override { return count_; }
    void setPointCount(int count) override {
        // A negative count becomes 0. The cursor is then held within 1 to the count, or at 0 when
        // there are no points: growing from 0 to 8 points puts it on 1, and shrinking from 8 to 3
        // brings a cursor on 8 back to 3.
        count_ = std::max(count, 0);
        cursor_ = std::min(std::max(cursor_, 1), count_);
    }
    int cursor() const override { return cursor_; }
    void setCursor(int point) override {
        // A position outside the trend is ignored and the cursor stays where it was.
        if (point >= 1 && point <= count_)
            cursor_ = point;
    }
    // Independent of the cursor and of earlier writes, so even a value written a moment ago reads
    // back as no sample.
    double value() const override { return kNoSample; }
    void setValue(double) override {}
    void redraw() override { ++redraws; }
    void setTitle(const QString&) override {}
    void setAxisTitle(const QString&, bool) override {}
    void setVerticalRange(double min, double max) override {
        axisMin = min;
        axisMax = max;
    }

    int redraws = 0;
    // Starting at NaN makes a check against 3 or 7 fail if the engine never hands over a range.
    double axisMin = kNaN;
    double axisMax = kNaN;

private:
    int count_ = 0;
    int cursor_ = 0;
};

// A stretch of expected points, both ends included. The point at first holds value and each
// following one holds step more: {5, 304, 1, 1} means point 5 holds 1 and point 304 holds 300. A
// step of 0 describes a flat stretch.
struct Run {
    int first = 0;
    int last = 0;
    double value = 0;
    double step = 0;
};
using Runs = QList<Run>;

} // namespace

// Test columns travel as QVariant, which needs the type known to Qt's meta-object system.
// Declaring the element type also covers the QList<Run> column. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Run)

class TrendEngineTest : public QObject {
    Q_OBJECT
private slots:
    void defaultsWithNoStoredSettings() {
        Rig rig;
        rig.startUp();
        // 20 points at 2.0 s each give 40.0 s.
        const QString span = QStringLiteral("TIME ( 40.0 secs )");
        for (int i : {0, 1}) {
            const TrendSettings& s = rig.engine.MainTrendSettings[i];
            QCOMPARE(s.NumPoints, 20);
            QCOMPARE(s.DataType, i);
            QCOMPARE(s.VerticalMargin, 0.2f);
            QCOMPARE(s.VerticalMarginFixed, 2);
            QCOMPARE(s.ChartMin, 25.0f);
            QCOMPARE(s.ChartMax, 50.0f);
            QCOMPARE(s.ChartSampleTime, 2.0);
            QCOMPARE(rig.engine.WindowTrendSettings[i].ChartSampleTime, 2.0);
            QCOMPARE(rig.engine.mainAxisLabel(i, u"#.0"), span);
            const TrendBuffer& view = i == 0 ? rig.main0 : rig.main1;
            QCOMPARE(view.axisTitle(), span);
            QVERIFY(view.axisTitleVisible());
            // The settings ask for 20 points, yet the trend starts with a single empty one. That
            // one-point state is what the engine treats as fresh: the first accepted sample
            // expands it to the full count.
            QCOMPARE(PointsText(view), QStringLiteral("-"));
            QCOMPARE(view.cursor(), 1);
            QCOMPARE(view.redrawCount(), 1);
        }
        QCOMPARE(rig.main0.title(), QStringLiteral("FLOW"));
        QCOMPARE(rig.main1.title(), QStringLiteral("TOTAL"));

        // The first samples come one interval after the start, flow for trend 0 and total for trend 1.
        rig.tick(2000);
        // A due time of exactly 2000 ms is not yet past at the 2000 ms tick; sampling needs a tick
        // that is strictly later.
        QVERIFY(rig.reads.isEmpty());
        rig.tick(2001);
        QCOMPARE(rig.reads, QList<int>({0, 20}));
    }

    // The last character of key picks the trend, and field names an entry of the map in the test
    // body. Expected values are doubles whatever the field's own type, so one column serves them
    // all.
    void storedSettings_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("field");
        QTest::addColumn<double>("expected");
        QTest::newRow("point count") << "NumPoints1"
                                     << "300"
                                     << "NumPoints" << 300.0;
        // Halves go to the even neighbour: 30.5 becomes 30 here and 31.5 becomes 32 in the next
        // row. Rounding halves up would give 31 for the first and still pass the second, so both
        // rows are needed.
        QTest::newRow("point count, half down to even") << "NumPoints0"
                                                        << "30.5"
                                                        << "NumPoints" << 30.0;
        QTest::newRow("point count, half up to even") << "NumPoints0"
                                                      << "31.5"
                                                      << "NumPoints" << 32.0;
        QTest::newRow("point count not a number") << "NumPoints0"
                                                  << "many"
                                                  << "NumPoints" << 20.0;
        // The largest signed 16-bit value is 32767. A count above it falls back to the default of
        // 20 rather than being clamped or wrapping to a negative number.
        QTest::newRow("point count beyond 16 bits") << "NumPoints0"
                                                    << "40000"
                                                    << "NumPoints" << 20.0;
        QTest::newRow("scale mode") << "VerticalMarginFixed0"
                                    << "0"
                                    << "VerticalMarginFixed" << 0.0;
        // Empty text counts as no setting and gives the default 2. Reading it as 0 would silently
        // switch the trend to % scale.
        QTest::newRow("scale mode empty") << "VerticalMarginFixed0"
                                          << ""
                                          << "VerticalMarginFixed" << 2.0;
        QTest::newRow("margin") << "VerticalMargin0"
                                << "2.5"
                                << "VerticalMargin" << 2.5;
        // A 32-bit float ends near 3.4e38, so 1e40 falls back to the default. The expected value
        // is widened from 0.2f because that differs from the double 0.2 by more than the
        // comparison tolerates.
        QTest::newRow("margin beyond 32-bit float") << "VerticalMargin0"
                                                    << "1e40"
                                                    << "VerticalMargin" << double(0.2f);
        QTest::newRow("manual minimum") << "ChartMin0"
                                        << "-10.25"
                                        << "ChartMin" << -10.25;
        QTest::newRow("manual maximum not a number") << "ChartMax1"
                                                     << "x"
                                                     << "ChartMax" << 50.0;
        QTest::newRow("interval") << "ChartSampleTime0"
                                  << "0.5"
                                  << "ChartSampleTime" << 0.5;
        // The interval is parsed more loosely than the other numbers: a number at the front is
        // enough and the rest is dropped.
        QTest::newRow("interval, leading number") << "ChartSampleTime1"
                                                  << "1.5 s"
                                                  << "ChartSampleTime" << 1.5;
        // Without a leading number the interval becomes 0, not the default of 2 s. This differs
        // from the other fields, which fall back to their defaults.
        QTest::newRow("interval, no leading number") << "ChartSampleTime0"
                                                     << "fast"
                                                     << "ChartSampleTime" << 0.0;
        QTest::newRow("data type") << "DataType1"
                                   << "2"
                                   << "DataType" << 2.0;
        // The default data type is the trend's own index, hence 1 for trend 1.
        QTest::newRow("data type not a number") << "DataType1"
                                                << "flow"
                                                << "DataType" << 1.0;
    }
    void storedSettings() {
        QFETCH(QString, key);
        QFETCH(QString, text);
        QFETCH(QString, field);
        QFETCH(double, expected);
        Rig rig;
        rig.store(key, text);
        rig.startUp();
        const int chartIndex = key.right(1).toInt();
        const TrendSettings& s = rig.engine.MainTrendSettings[chartIndex];
        // Brings fields of different numeric types to double. A name that is not in the map reads
        // as 0, so the names in the data rows must match these exactly.
        const QMap<QString, double> fields{{"NumPoints", s.NumPoints},
                                           {"DataType", s.DataType},
                                           {"VerticalMargin", s.VerticalMargin},
                                           {"VerticalMarginFixed", s.VerticalMarginFixed},
                                           {"ChartMin", s.ChartMin},
                                           {"ChartMax", s.ChartMax},
                                           {"ChartSampleTime", s.ChartSampleTime}};
        QCOMPARE(fields.value(field), expected);
        // The other trend keeps its defaults.
        const TrendSettings& other = rig.engine.MainTrendSettings[1 - chartIndex];
        QCOMPARE(other.NumPoints, 20);
        QCOMPARE(other.DataType, 1 - chartIndex);
        // The schedule samples at the interval the settings load took.
        QCOMPARE(rig.engine.WindowTrendSettings[chartIndex].ChartSampleTime, s.ChartSampleTime);
    }

    // The span is points times interval, shown with one decimal. The pattern decides only how a
    // value below one looks: 1 × 0.5 is ".5" with "#.0" and "0.5" with "0.0".
    void timeText_data() {
        QTest::addColumn<double>("numPoints");
        QTest::addColumn<double>("sampleTime");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        QTest::newRow("defaults") << 20.0 << 2.0 << "#.0"
                                  << "TIME ( 40.0 secs )";
        QTest::newRow("below one, no leading zero") << 1.0 << 0.5 << "#.0"
                                                    << "TIME ( .5 secs )";
        QTest::newRow("below one, leading zero") << 1.0 << 0.5 << "0.0"
                                                 << "TIME ( 0.5 secs )";
        // 1000 × 10 also shows that no thousands separator appears.
        QTest::newRow("window maximum") << 1000.0 << 10.0 << "0.0"
                                        << "TIME ( 10000.0 secs )";
    }
    void timeText() {
        QFETCH(double, numPoints);
        QFETCH(double, sampleTime);
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        QCOMPARE(TrendTimeText(numPoints, sampleTime, pattern), text);
    }

    // The reads column holds the meter parameter each data type asks for: 0 for flow, 20 for total
    // and 12 for temperature.
    void dataTypes_data() {
        QTest::addColumn<QString>("dataType");
        QTest::addColumn<QList<int>>("reads");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("points");
        QTest::newRow("flow") << "0" << QList<int>{0} << "FLOW"
                              << "42 42 42 42 42";
        QTest::newRow("total") << "1" << QList<int>{20} << "TOTAL"
                               << "42 42 42 42 42";
        QTest::newRow("temperature") << "2" << QList<int>{12} << "TEMPERATURE"
                                     << "42 42 42 42 42";
        // No parameter is read and the title stays; the empty sample charts as 0.
        QTest::newRow("none") << "3" << QList<int>{} << "earlier"
                              << "0 0 0 0 0";
    }
    void dataTypes() {
        QFETCH(QString, dataType);
        QFETCH(QList<int>, reads);
        QFETCH(QString, title);
        QFETCH(QString, points);
        Rig rig;
        rig.store("DataType0", dataType);
        rig.store("NumPoints0", "5");
        // Set before start-up, so that a data type without a title of its own can be seen to leave
        // it alone.
        rig.main0.setTitle("earlier");
        rig.startUp();
        QCOMPARE(rig.main0.title(), title);
        rig.sampleMain(42);
        QCOMPARE(rig.reads, reads);
        QCOMPARE(PointsText(rig.main0), points);
    }

    // Fresh fill on the first sample, then one shift per sample; the auto axis spans what each update
    // wrote, and the % scale reference is the first sample only.
    void mainTrendSamples_data() {
        // Five points are used throughout, so the expected texts can be followed by hand.
        QTest::addColumn<QList<double>>("samples");
        QTest::addColumn<QString>("points");
        QTest::addColumn<double>("axisMin");
        QTest::addColumn<double>("axisMax");
        QTest::newRow("first sample fills every point")
            << QList<double>{7.5} << "7.5 7.5 7.5 7.5 7.5" << 7.5 << 7.5;
        // The trend goes from 1 1 1 1 1 to 1 1 1 1 2 and then to 1 1 1 2 3. The axis spans 1 to 3.
        QTest::newRow("samples shift in at the end") << QList<double>{1, 2, 3} << "1 1 1 2 3" << 1.0 << 3.0;
        QTest::newRow("extremes inside") << QList<double>{5, 9, 2, 7} << "5 5 9 2 7" << 2.0 << 9.0;
        // The first sample fills all five points with 3 and the five following ones push every 3
        // out. The axis closes to 10..10, so extremes are found afresh on each update instead of
        // being carried over.
        QTest::newRow("a value shifted out leaves the axis")
            << QList<double>{3, 10, 10, 10, 10, 10} << "10 10 10 10 10" << 10.0 << 10.0;
        QTest::newRow("negative values") << QList<double>{-4, -1} << "-4 -4 -4 -4 -1" << -4.0 << -1.0;
        // With values far from zero on either side, the extremes must come from the samples
        // themselves. A search that started from fixed bounds closer to zero would leave one of
        // them in the result.
        QTest::newRow("fresh fill above a million")
            << QList<double>{2.5e6} << "2.5e+06 2.5e+06 2.5e+06 2.5e+06 2.5e+06" << 2.5e6 << 2.5e6;
        QTest::newRow("fresh fill below minus a million")
            << QList<double>{-2.5e6} << "-2.5e+06 -2.5e+06 -2.5e+06 -2.5e+06 -2.5e+06" << -2.5e6 << -2.5e6;
        QTest::newRow("all above a million")
            << QList<double>{2.5e6, 2.6e6} << "2.5e+06 2.5e+06 2.5e+06 2.5e+06 2.6e+06" << 2.5e6 << 2.6e6;
    }
    void mainTrendSamples() {
        QFETCH(QList<double>, samples);
        QFETCH(QString, points);
        QFETCH(double, axisMin);
        QFETCH(double, axisMax);
        Rig rig;
        rig.store("NumPoints0", "5");
        rig.startUp();
        // Start-up has already redrawn the view once, so the count of redraws is taken from here.
        const int redraws = rig.main0.redrawCount();
        for (double v : samples)
            rig.sampleMain(v);
        QCOMPARE(PointsText(rig.main0), points);
        QCOMPARE(rig.main0.cursor(), 5);
        QCOMPARE(rig.main0.redrawCount() - redraws, samples.size());
        QCOMPARE(rig.engine.MainScale[0].AxisMin, axisMin);
        QCOMPARE(rig.engine.MainScale[0].AxisMax, axisMax);
        // The engine's own scale record and the range handed to the view must agree.
        QCOMPARE(rig.main0.axisMin(), axisMin);
        QCOMPARE(rig.main0.axisMax(), axisMax);
        QCOMPARE(rig.engine.MainScale[0].ScaleRef, samples.first());
    }

    // A trend of one point never leaves the fresh state: every sample captures the reference again.
    void singlePointMainTrend() {
        // The sample is not stored in the lone point, but it still sets the scale. At 10 %, a
        // reference of 40 gives a span of 4 and an axis of 38..42; had the first sample stayed the
        // reference, the axis would be 28.5..31.5.
        Rig rig;
        rig.store("NumPoints0", "1");
        rig.store("VerticalMarginFixed0", "0");
        rig.store("VerticalMargin0", "10");
        rig.startUp();
        rig.sampleMain(30);
        rig.sampleMain(40);
        QCOMPARE(PointsText(rig.main0), QStringLiteral("-"));
        QCOMPARE(rig.main0.cursor(), 1);
        QCOMPARE(rig.engine.MainScale[0].ScaleRef, 40.0);
        QCOMPARE(rig.main0.axisMin(), 38.0);
        QCOMPARE(rig.main0.axisMax(), 42.0);
    }

    // A main trend handed fewer points than its settings ask for grows and shifts; the appended points
    // hold no sample, so each of them takes the last value read before it.
    void grownMainTrend() {
        // Three points grow to six: 1 2 3 - - -. Shifting gives 2 and 3, then the empty points
        // repeat that last 3 until the new 9 goes at the end. The 1 drops out, so the axis begins
        // at 2.
        Rig rig;
        rig.store("NumPoints0", "6");
        rig.startUp();
        SetPoints(rig.main0, {1, 2, 3}, 3);
        rig.sampleMain(9);
        QCOMPARE(PointsText(rig.main0), QStringLiteral("2 3 3 3 3 9"));
        QCOMPARE(rig.main0.axisMin(), 2.0);
        QCOMPARE(rig.main0.axisMax(), 9.0);
    }

    // More points than the settings ask for: each sample replaces the last point and nothing shifts.
    void oversizedMainTrend() {
        // The 9 is overwritten by the 11 at point 8. The axis is 11..11 although points 1 to 7
        // hold other values, because the auto scale counts what the update wrote and not what the
        // trend already held.
        Rig rig;
        rig.store("NumPoints0", "5");
        rig.startUp();
        SetPoints(rig.main0, {1, 2, 3, 4, 5, 6, 7, 8}, 8);
        rig.sampleMain(9);
        rig.sampleMain(11);
        QCOMPARE(PointsText(rig.main0), QStringLiteral("1 2 3 4 5 6 7 11"));
        QCOMPARE(rig.main0.cursor(), 8);
        QCOMPARE(rig.main0.axisMin(), 11.0);
        QCOMPARE(rig.main0.axisMax(), 11.0);
    }

    // The span is the margin's percentage of the reference, half on each side: 2 % of 100 is 2,
    // giving 99..101. When the product is 0, a span of 2 takes its place so the axis has some
    // height. A negative reference must still give the lower limit first.
    void percentScale_data() {
        QTest::addColumn<QString>("margin");
        QTest::addColumn<double>("reference");
        QTest::addColumn<double>("axisMin");
        QTest::addColumn<double>("axisMax");
        QTest::newRow("2 % around 100") << "2.0" << 100.0 << 99.0 << 101.0;
        QTest::newRow("reference 0 gives a span of 2") << "2.0" << 0.0 << -1.0 << 1.0;
        QTest::newRow("margin 0 gives a span of 2") << "0" << 50.0 << 49.0 << 51.0;
        QTest::newRow("negative reference, low to high") << "2.0" << -100.0 << -101.0 << -99.0;
    }
    void percentScale() {
        QFETCH(QString, margin);
        QFETCH(double, reference);
        QFETCH(double, axisMin);
        QFETCH(double, axisMax);
        Rig rig;
        rig.store("VerticalMarginFixed0", "0");
        rig.store("VerticalMargin0", margin);
        rig.startUp();
        // This first sample becomes the reference. The next one, 7 higher, lies outside the axis
        // in each of these rows and must not move it.
        rig.sampleMain(reference);
        // Later samples leave the axis centred on the first one.
        rig.sampleMain(reference + 7);
        QCOMPARE(rig.engine.MainScale[0].ScaleRef, reference);
        QCOMPARE(rig.engine.MainScale[0].AxisMin, axisMin);
        QCOMPARE(rig.engine.MainScale[0].AxisMax, axisMax);
        QCOMPARE(rig.main0.axisMin(), axisMin);
        QCOMPARE(rig.main0.axisMax(), axisMax);
    }

    // An auto-scaled update that wrote no value at all (every write dropped) keeps the axis it had instead of
    // handing on a range from nothing.
    void autoScaleWithoutAValueKeepsTheAxis() {
        Rig rig;
        rig.store("NumPoints0", "5");
        rig.startUp();
        DroppingTrend trend;
        trend.setPointCount(8); // more points than the settings ask for: the sample goes over the last one
        // Swapped in after start-up, so the redraws counted below come from the sample alone.
        rig.engine.setMainView(0, &trend);
        // The limits 3 and 7 differ from the sample of 5. An axis taken straight from the reading
        // would end at 5..5, so keeping 3..7 shows that a dropped write contributes nothing. The
        // trend is still redrawn once.
        rig.engine.MainScale[0] = TrendScale{3, 7, 0};

        rig.sampleMain(5);

        QCOMPARE(trend.redraws, 1);
        QCOMPARE(rig.engine.MainScale[0].AxisMin, 3.0);
        QCOMPARE(rig.engine.MainScale[0].AxisMax, 7.0);
        QCOMPARE(trend.axisMin, 3.0);
        QCOMPARE(trend.axisMax, 7.0);
    }

    // The stored limits are used as they are: 99 lies well above 20.5 and does not stretch the
    // axis. Both limits are exact in a 32-bit float, so they compare cleanly as doubles.
    void manualScale() {
        Rig rig;
        rig.store("VerticalMarginFixed0", "1");
        rig.store("ChartMin0", "10");
        rig.store("ChartMax0", "20.5");
        rig.startUp();
        rig.sampleMain(15);
        rig.sampleMain(99);
        QCOMPARE(rig.main0.axisMin(), 10.0);
        QCOMPARE(rig.main0.axisMax(), 20.5);
    }

    // A rejected sample changes nothing at all. A fresh trend in % scale would otherwise fill with it and,
    // on the main trend, take it as the reference for the whole run.
    void rejectedSample_data() {
        // The window column picks which trend receives the bad value. The fresh column leaves both
        // trends at their single empty point; otherwise both already hold samples.
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("window");
        QTest::addColumn<bool>("fresh");
        for (bool window : {false, true}) {
            const char* kind = window ? "window" : "main";
            // -1e9 itself is already rejected, so the limit belongs to the rejected side.
            QTest::addRow("%s, failed read", kind) << -1e9 << window << false;
            QTest::addRow("%s, far below", kind) << -5e12 << window << false;
            QTest::addRow("%s, NaN", kind) << kNaN << window << false;
            QTest::addRow("%s, +inf", kind) << kInf << window << false;
            QTest::addRow("%s, -inf", kind) << -kInf << window << false;
            QTest::addRow("%s, fresh in %% scale, +inf", kind) << kInf << window << true;
            QTest::addRow("%s, fresh in %% scale, -inf", kind) << -kInf << window << true;
            QTest::addRow("%s, fresh in %% scale, NaN", kind) << kNaN << window << true;
        }
    }
    void rejectedSample() {
        QFETCH(double, value);
        QFETCH(bool, window);
        QFETCH(bool, fresh);
        Rig rig;
        rig.store("NumPoints0", "4");
        if (fresh)
            rig.store("VerticalMarginFixed0", "0");
        rig.startUp();
        TrendBuffer chart;
        TrendScale windowScale;
        // The main trend then holds 3 3 3 5. Sampling it before initChart matters, because the
        // window copies whatever points exist at that moment; its own sample of 6 makes it 3 3 5
        // 6.
        if (!fresh) {
            rig.sampleMain(3);
            rig.sampleMain(5);
        }
        rig.engine.initChart(0, chart, windowScale);
        if (!fresh)
            rig.sampleWindow(chart, windowScale, 6);
        // References, so the later checks see the trend and scale as the engine leaves them.
        TrendBuffer& trend = window ? chart : rig.main0;
        TrendScale& scale = window ? windowScale : rig.engine.MainScale[0];
        const QString points = PointsText(trend);
        const int cursor = trend.cursor();
        const int redraws = trend.redrawCount();
        const double axisMin = trend.axisMin();
        const double axisMax = trend.axisMax();
        // A copy is needed here: scale refers to the live record and would compare equal to itself
        // after any change.
        const TrendScale before = scale;
        const qsizetype reads = rig.reads.size();

        if (window)
            rig.sampleWindow(chart, windowScale, value);
        else
            rig.sampleMain(value);

        // The reading is taken and then discarded, so the rejection is not confused with a sample
        // that was skipped.
        QCOMPARE(rig.reads.size(), reads + 1);
        QCOMPARE(PointsText(trend), points);
        QCOMPARE(trend.cursor(), cursor);
        QCOMPARE(trend.redrawCount(), redraws);
        QCOMPARE(trend.axisMin(), axisMin);
        QCOMPARE(trend.axisMax(), axisMax);
        QCOMPARE(scale.AxisMin, before.AxisMin);
        QCOMPARE(scale.AxisMax, before.AxisMax);
        QCOMPARE(scale.ScaleRef, before.ScaleRef);
    }

    // Each tick is marked "x" when trend 0 sampled on it. Every case runs for the main trend and for an
    // open chart window, which follow the same rules.
    void schedule_data() {
        // Ticks and due times are milliseconds after the start. The samples text has one mark per
        // tick, "x" or ".", and dueAfter is the due time left after the last tick.
        QTest::addColumn<bool>("window");
        QTest::addColumn<QString>("interval");
        QTest::addColumn<QList<int>>("ticks");
        QTest::addColumn<bool>("commActive");
        QTest::addColumn<bool>("configWindowOpen");
        QTest::addColumn<QString>("samples");
        QTest::addColumn<int>("dueAfter");
        for (bool window : {false, true}) {
            const char* kind = window ? "window" : "main";
            // The tick at 2001 is the first one past 2000. It samples and moves the due time to
            // 4000, counted from the old due time and not from the tick.
            QTest::addRow("%s: due time itself is not later", kind)
                << window << "2" << QList<int>{1999, 2000, 2001, 2100} << true << false << "..x." << 4000;
            // The ticks at 10000 and 10100 both sample, which leaves 12000 as the due time. The
            // tick at 12000 is therefore not late enough, the one at 12100 samples, and 14000
            // remains. Intervals missed during the stall are not made up one by one.
            QTest::addRow("%s: after a stall one sample, one on the next tick, then the interval", kind)
                << window << "2" << QList<int>{10000, 10100, 10200, 12000, 12100, 12200} << true << false
                << "xx..x." << 14000;
            // Two intervals of 50 ms fit in each tick, but a tick gives one sample. The due time
            // ends level with the last tick instead of falling further behind.
            QTest::addRow("%s: interval shorter than a tick, once per tick", kind)
                << window << "0.05" << QList<int>{100, 200, 300, 400} << true << false << "xxxx" << 400;
            // The due time goes from 2000 to 4000 to 6000 without a sample, so closing the
            // configuration window does not release a backlog.
            QTest::addRow("%s: configuration window open, due time still moves", kind)
                << window << "2" << QList<int>{2100, 4100} << true << true << ".." << 6000;
            QTest::addRow("%s: link not active, nothing moves", kind)
                << window << "2" << QList<int>{2100, 4100} << false << false << ".." << 2000;
        }
    }
    void schedule() {
        QFETCH(bool, window);
        QFETCH(QString, interval);
        QFETCH(QList<int>, ticks);
        QFETCH(bool, commActive);
        QFETCH(bool, configWindowOpen);
        QFETCH(QString, samples);
        QFETCH(int, dueAfter);
        Rig rig;
        rig.store("ChartSampleTime0", interval);
        rig.startUp();
        int windowUpdates = 0;
        if (window) {
            // The window takes over the main trend's due time, so the same expected marks and
            // times hold for both kinds.
            rig.engine.ChartWindowOpen[0] = true;
            rig.engine.NextWindowDue[0] = rig.engine.NextMainDue[0];
            rig.engine.setChartWindowUpdate(0, [&] { ++windowUpdates; });
        }
        // The main trend keeps sampling while the window is under test, so window updates need a
        // counter of their own. Trend 0 reads parameter 0 and trend 1 reads 20, so counting 0
        // leaves trend 1 out.
        auto sampled = [&] { return window ? windowUpdates : static_cast<int>(rig.reads.count(0)); };
        QString seen;
        for (int ms : ticks) {
            const int before = sampled();
            rig.tick(ms, commActive, configWindowOpen);
            seen += sampled() > before ? u'x' : u'.';
        }
        QCOMPARE(seen, samples);
        const SteadyTime due = window ? rig.engine.NextWindowDue[0] : rig.engine.NextMainDue[0];
        QCOMPARE(MsAfter(rig.start, due), static_cast<long long>(dueAfter));
    }

    // The flags count where they are tested: a window opened during trend 0's read stops trend 1.
    void configurationOpenedDuringASampleStopsTheNext() {
        // These variables are passed to runSchedule directly because the sample source changes one
        // of them in mid-pass, and the engine has to see the change before it turns to trend 1.
        bool commActive = true;
        bool configWindowOpen = false;
        QList<int> reads;
        TrendEngine engine([&](int parameter) {
            reads << parameter;
            configWindowOpen = true;
            return 5.0;
        });
        TrendBuffer main0, main1;
        engine.setMainView(0, &main0);
        engine.setMainView(1, &main1);
        MemorySettings settings;
        const SteadyTime start(std::chrono::hours(30));
        engine.initMainCharts(0, settings);
        engine.initMainCharts(1, settings);
        engine.initUpdateRates(settings, start);
        // Both trends were due at 2000, so without the flag this one pass would also have read
        // parameter 20.
        engine.runSchedule(start + std::chrono::milliseconds(2100), commActive, configWindowOpen);
        QCOMPARE(reads, QList<int>{0});
        // Still the single empty point from start-up: trend 1 was not filled.
        QCOMPARE(main1.pointCount(), 1);
        QCOMPARE(MsAfter(start, engine.NextMainDue[1]), 4000LL); // its due time still moved on
    }

    void windowUpdateRunsWithIdleFlagDown() {
        Rig rig;
        rig.startUp();
        TrendBuffer chart;
        TrendScale scale;
        rig.engine.initChart(0, chart, scale);
        QList<bool> idleDuringUpdate;
        rig.engine.setChartWindowUpdate(0, [&] {
            idleDuringUpdate << rig.engine.ChartWindowIdle[0];
            rig.engine.UpdateChart(0, chart, scale, true);
        });
        // Already past due at the first tick, so the closed window is the one thing holding the
        // update back. The main trends, due at 2000, stay out of the picture.
        rig.engine.NextWindowDue[0] = rig.start;
        rig.tick(100); // not open yet
        QVERIFY(idleDuringUpdate.isEmpty());

        rig.engine.ChartWindowOpen[0] = true;
        rig.tick(200);
        // Exactly one update ran, and the flag was down while it did. It has to be up again
        // afterwards, and the other window's flag is not affected.
        QCOMPARE(idleDuringUpdate, QList<bool>{false});
        QVERIFY(rig.engine.ChartWindowIdle[0]);
        QVERIFY(rig.engine.ChartWindowIdle[1]);
        QCOMPARE(chart.pointCount(), 20);
        QCOMPARE(chart.redrawCount(), 3); // reset, copy, one update
    }

    // The visibility test comes before the reading: no parameter is requested and the fresh trend
    // keeps its single point.
    void hiddenWindowTakesNoSample() {
        Rig rig;
        rig.startUp();
        TrendBuffer chart;
        TrendScale scale;
        rig.engine.initChart(0, chart, scale);
        const int redraws = chart.redrawCount();
        rig.engine.UpdateChart(0, chart, scale, false);
        QVERIFY(rig.reads.isEmpty());
        QCOMPARE(chart.redrawCount(), redraws);
        QCOMPARE(chart.pointCount(), 1);
    }

    // The new sample takes the last point, so newCount - 1 places are left for old ones. When
    // growing to 305, the 300 old points end at 304 and points 1 to 4 repeat the oldest value.
    // When shrinking to 100, the 99 places take old points 202 to 300.
    void windowResample_data() {
        QTest::addColumn<int>("oldCount");
        QTest::addColumn<int>("newCount");
        QTest::addColumn<bool>("cursorOnFirst");
        QTest::addColumn<Runs>("runs");
        QTest::addColumn<double>("axisMin");
        QTest::addColumn<double>("axisMax");
        // Point p of the old trend holds p; the new sample is 5000.
        QTest::newRow("grow by 5: old points at the end, front padded with the oldest")
            << 300 << 305 << false << Runs{{1, 4, 1, 0}, {5, 304, 1, 1}, {305, 305, 5000, 0}} << 1.0
            << 5000.0;
        QTest::newRow("grow by 1: every old point kept")
            << 300 << 301 << false << Runs{{1, 300, 1, 1}, {301, 301, 5000, 0}} << 1.0 << 5000.0;
        QTest::newRow("shrink: the newest old points kept")
            << 300 << 100 << false << Runs{{1, 99, 202, 1}, {100, 100, 5000, 0}} << 202.0 << 5000.0;
        // A cursor on point 1 does not make the trend fresh again when it has more than one point,
        // so it shifts instead of filling with the new sample.
        QTest::newRow("cursor moved to point 1, count unchanged: a shift")
            << 300 << 300 << true << Runs{{1, 299, 2, 1}, {300, 300, 5000, 0}} << 2.0 << 5000.0;
        // Old points beyond the 1000-entry scratch are not copied; the points they would fill keep what
        // they hold and stay out of the auto scale.
        QTest::newRow("beyond the scratch")
            << 1200 << 1100 << false << Runs{{1, 899, 102, 1}, {900, 1099, 900, 1}, {1100, 1100, 5000, 0}}
            << 102.0 << 5000.0;
    }
    // In the row beyond the scratch, 1099 places call for old points 102 to 1200, but copying
    // stops at old point 1000, which lands on point 899. Points 900 to 1099 keep their own values,
    // and the new sample goes on point 1100.
    void windowResample() {
        QFETCH(int, oldCount);
        QFETCH(int, newCount);
        QFETCH(bool, cursorOnFirst);
        QFETCH(Runs, runs);
        QFETCH(double, axisMin);
        QFETCH(double, axisMax);
        Rig rig;
        rig.startUp();
        TrendBuffer chart;
        TrendScale scale;
        QList<double> old;
        for (int p = 1; p <= oldCount; ++p)
            old << p;
        SetPoints(chart, old, cursorOnFirst ? 1 : oldCount);
        // Changes the setting alone; the trend still has its old count. The resampling happens as
        // part of the next sample.
        rig.engine.WindowTrendSettings[0].NumPoints = static_cast<qint16>(newCount);

        rig.sampleWindow(chart, scale, 5000);

        QCOMPARE(chart.pointCount(), newCount);
        for (const Run& run : runs) {
            for (int p = run.first; p <= run.last; ++p) {
                // The values are whole numbers small enough for a double to hold exactly, so the
                // plain comparison below is sound.
                const double expected = run.value + run.step * (p - run.first);
                if (chart.values()[p - 1] != expected)
                    QFAIL(qPrintable(QStringLiteral("point %1 holds %2, not %3")
                                         .arg(p)
                                         .arg(chart.values()[p - 1])
                                         .arg(expected)));
            }
        }
        QCOMPARE(chart.cursor(), newCount);
        QCOMPARE(rig.engine.WindowTrendSettings[0].NumPoints, newCount);
        // Filling, resampling and scaling together cost one redraw, not one per point.
        QCOMPARE(chart.redrawCount(), 1);
        QCOMPARE(chart.axisMin(), axisMin);
        QCOMPARE(chart.axisMax(), axisMax);
    }

    // The window starts with its main trend's settings (its interval excepted) and points; the editors'
    // texts follow the settings.
    void windowStartsFromMainTrend_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("option");
        QTest::addColumn<double>("scaleRef");
        // Point 1 of the copied trend holds 5, and that becomes the window's reference. In the
        // other modes initChart leaves the caller's -3 in place.
        QTest::newRow("% scale: reference from point 1") << "0" << 0 << 5.0;
        QTest::newRow("manual") << "1" << 1 << -3.0;
        QTest::newRow("auto") << "2" << 2 << -3.0;
        // The stored mode 7 is still copied unchanged into the window's settings; the fallback
        // affects just the option shown.
        QTest::newRow("unknown mode shows auto") << "7" << 2 << -3.0;
    }
    void windowStartsFromMainTrend() {
        QFETCH(QString, mode);
        QFETCH(int, option);
        QFETCH(double, scaleRef);
        Rig rig;
        rig.store("NumPoints0", "5");
        rig.store("VerticalMarginFixed0", mode);
        rig.store("VerticalMargin0", "2");
        rig.store("ChartMin0", "-1.5");
        rig.startUp();
        for (double v : {5, 6, 7})
            rig.sampleMain(v);
        // These two differ from the main trend on purpose: the interval must survive initChart,
        // while the 300 must be replaced by the main trend's 5.
        rig.engine.WindowTrendSettings[0].ChartSampleTime = 0.5;
        rig.engine.WindowTrendSettings[0].NumPoints = 300;
        TrendBuffer chart;
        TrendScale scale;
        // A value that no sample here could produce, so it shows whether initChart set the
        // reference.
        scale.ScaleRef = -3;

        const ChartWindowStart start = rig.engine.initChart(0, chart, scale);

        QCOMPARE(start.pointCountText, QStringLiteral("5"));
        QCOMPARE(start.sampleRateText, QStringLiteral("0.5"));
        QCOMPARE(start.dataType, 0);
        QCOMPARE(start.verticalMarginText, QStringLiteral("2.0"));
        QCOMPARE(start.scaleOption, option);
        // The margin can be edited in % scale and the limits in manual scale. In auto scale
        // neither is enabled.
        QCOMPARE(start.marginEnabled, option == 0);
        QCOMPARE(start.limitsEnabled, option == 1);
        QCOMPARE(start.minText, QStringLiteral("-1.5000"));
        QCOMPARE(start.maxText, QStringLiteral("50.0000"));
        // This label uses the main trend's interval, 5 × 2.0 s. The chart's own axis title below
        // uses the window's, 5 × 0.5 s = 2.5 s.
        QCOMPARE(start.xAxisLabelText, QStringLiteral("TIME ( 10.0 secs )"));
        const TrendSettings& w = rig.engine.WindowTrendSettings[0];
        QCOMPARE(w.NumPoints, 5);
        QCOMPARE(w.VerticalMarginFixed, mode.toShort());
        QCOMPARE(w.ChartMin, -1.5f);
        QCOMPARE(w.ChartSampleTime, 0.5);

        QCOMPARE(PointsText(chart), QStringLiteral("5 5 5 6 7"));
        QCOMPARE(chart.title(), QStringLiteral("FLOW"));
        QCOMPARE(chart.axisTitle(), QStringLiteral("TIME ( 2.5 secs )"));
        QVERIFY(chart.axisTitleVisible());
        QCOMPARE(scale.ScaleRef, scaleRef);
        // The main trend is read, not moved.
        QCOMPARE(PointsText(rig.main0), QStringLiteral("5 5 5 6 7"));
        QCOMPARE(rig.main0.cursor(), 5);

        // Whether the cursor stayed on the last point or went to point 1, the first sample shifts.
        rig.sampleWindow(chart, scale, 8);
        QCOMPARE(PointsText(chart), QStringLiteral("5 5 6 7 8"));
        QCOMPARE(chart.cursor(), 5);
    }

    // Opened before its main trend took a sample, the window is fresh and fills on its first sample.
    void windowOpenedOnFreshTrend() {
        // With no samples to copy there is no point 1 to take a reference from, so even in % scale
        // the caller's 12 stays.
        Rig rig;
        rig.store("VerticalMarginFixed0", "0");
        rig.store("VerticalMargin0", "50");
        rig.startUp();
        TrendBuffer chart;
        TrendScale scale;
        scale.ScaleRef = 12;
        rig.engine.initChart(0, chart, scale);
        QCOMPARE(PointsText(chart), QStringLiteral("-"));
        QCOMPARE(scale.ScaleRef, 12.0);

        rig.sampleWindow(chart, scale, 4);
        QCOMPARE(chart.pointCount(), 20);
        QCOMPARE(chart.values().front(), 4.0);
        QCOMPARE(chart.values().back(), 4.0);
        // Unlike a main trend, a window does not take its first sample as the reference. The axis
        // is centred on 12 and not on 4: 50 % of 12 is 6, giving 9..15.
        QCOMPARE(scale.ScaleRef, 12.0);
        QCOMPARE(chart.axisMin(), 9.0);
        QCOMPARE(chart.axisMax(), 15.0);
    }

    // The target shrinks from five points to three and the empty point is copied as empty. Copying
    // steps the source's cursor too, so it ends on the last point and not on 2 where it began;
    // callers must not count on it staying put. The target is redrawn once at the end result.
    void copyTrendPoints() {
        TrendBuffer from;
        TrendBuffer to;
        SetPoints(from, {1, kNaN, 3}, 2);
        SetPoints(to, {9, 9, 9, 9, 9}, 1);
        CopyTrendPoints(from, to);
        QCOMPARE(PointsText(to), QStringLiteral("1 - 3"));
        QCOMPARE(to.cursor(), 3);
        QCOMPARE(from.cursor(), 3);
        QCOMPARE(to.redrawCount(), 1);
    }
};

// Runs on a core application without a GUI, which is enough because the trends here are plain
// in-memory objects and no widget is created.
QTEST_GUILESS_MAIN(TrendEngineTest)
#include "test_trend_engine.moc"
