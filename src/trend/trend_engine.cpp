#include "trend/trend_engine.h"

#include "util/number_format.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kReadFailed = -1e9;
// The resample copies the old points through a scratch row of this many entries; points beyond it are
// left out of the copy.
constexpr int kScratchPoints = 1000;

bool IsTrendIndex(int chartIndex) {
    return chartIndex == 0 || chartIndex == 1;
}

// The lowest and highest value an update writes, for the auto scale. Until a value comes, lowest stays
// above highest.
struct Extremes {
    double lowest = std::numeric_limits<double>::infinity();
    double highest = -std::numeric_limits<double>::infinity();
    bool any() const { return lowest <= highest; }
    void take(double value) {
        if (value < lowest)
            lowest = value;
        if (value > highest)
            highest = value;
    }
};

// A point that holds no sample does not read as a number: the read fails and `into` keeps what it held.
bool ReadPoint(const TrendView& view, double& into) {
    const double value = view.value();
    if (std::isnan(value))
        return false;
    into = value;
    return true;
}

bool IsFresh(const TrendView& view) {
    return view.cursor() == 1 && view.pointCount() == 1;
}

void FillAll(TrendView& view, double value) {
    const int count = view.pointCount();
    for (int p = 1; p <= count; ++p) {
        view.setCursor(p);
        view.setValue(value);
    }
}

void WriteLast(TrendView& view, double value) {
    view.setCursor(view.pointCount());
    view.setValue(value);
}

// Every point takes its right neighbour's value. Where the neighbour holds no sample only that read is
// skipped: the point takes the last value read before it, so a grown trend's empty tail fills with the
// newest old value instead of leaving a gap that never moves.
void ShiftLeft(TrendView& view, Extremes& extremes) {
    double carried = TrendView::kNoSample;
    const int count = view.pointCount();
    for (int p = 1; p < count; ++p) {
        view.setCursor(p + 1);
        ReadPoint(view, carried);
        view.setCursor(p);
        view.setValue(carried);
        extremes.take(carried);
    }
}

// The regular update: every point moves one to the left and the sample takes the last.
void ShiftIn(TrendView& view, double sample, Extremes& extremes) {
    ShiftLeft(view, extremes);
    WriteLast(view, sample);
    extremes.take(sample);
}

// The sample goes over the last point; the scale takes what that point then holds.
void WriteLastReadBack(TrendView& view, double sample, Extremes& extremes) {
    WriteLast(view, sample);
    double written = TrendView::kNoSample;
    ReadPoint(view, written);
    extremes.take(written);
}

// Fits the old points into a new count, newest last, leaving the last point for the new sample: a trend
// grown by two or more keeps all old points at its end and pads the front with the oldest; otherwise the
// newest count - 1 old points remain.
void Resample(TrendView& view, int newCount, Extremes& extremes) {
    std::array<double, kScratchPoints> scratch;
    scratch.fill(TrendView::kNoSample);
    const int oldCount = view.pointCount();
    for (int p = 1; p <= std::min(oldCount, kScratchPoints); ++p) {
        view.setCursor(p);
        ReadPoint(view, scratch[p - 1]);
    }
    view.setPointCount(newCount);
    auto writeFromScratch = [&](int p, int entry) {
        view.setCursor(p);
        if (entry < 1 || entry > kScratchPoints)
            return; // the point keeps what it holds
        view.setValue(scratch[entry - 1]);
        extremes.take(scratch[entry - 1]);
    };
    if (newCount > oldCount + 1) {
        for (int p = newCount - 1; p >= newCount - oldCount; --p)
            writeFromScratch(p, p + oldCount - newCount + 1);
        for (int p = 1; p <= newCount - oldCount - 1; ++p)
            writeFromScratch(p, 1);
    } else {
        for (int p = 1; p <= newCount - 1; ++p)
            writeFromScratch(p, p + oldCount - newCount + 1);
    }
}

void Rescale(TrendScale& scale, const TrendSettings& settings, const Extremes& extremes) {
    switch (settings.VerticalMarginFixed) {
    case 0: {
        double d = static_cast<double>(settings.VerticalMargin) * scale.ScaleRef / 200;
        if (d == 0)
            d = 1;
        // A negative reference (or margin) gives a negative d, which would put the minimum above the
        // maximum; the chart cannot draw such an axis, so the pair is taken from low to high.
        scale.AxisMin = scale.ScaleRef - std::fabs(d);
        scale.AxisMax = scale.ScaleRef + std::fabs(d);
        break;
    }
    case 1:
        scale.AxisMin = settings.ChartMin;
        scale.AxisMax = settings.ChartMax;
        break;
    default:
        // An update that wrote no value leaves the axis where it was instead of handing on an empty range.
        if (extremes.any()) {
            scale.AxisMin = extremes.lowest;
            scale.AxisMax = extremes.highest;
        }
        break;
    }
}

// The end of every accepted update: the new scale, then the one redraw.
void ShowScaled(TrendView& view, TrendScale& scale, const TrendSettings& settings, const Extremes& extremes) {
    Rescale(scale, settings, extremes);
    ApplyTrendScale(view, scale);
    view.redraw();
}

SteadyTime AddSeconds(SteadyTime time, double seconds) {
    // A hand-edited interval can be anything; about thirty years either way keeps the sum within what a
    // steady time can hold.
    constexpr double kLimitMs = 1e12;
    double ms = seconds * 1000.0;
    if (std::isnan(ms))
        ms = 0;
    return time + std::chrono::milliseconds(std::llround(std::clamp(ms, -kLimitMs, kLimitMs)));
}

// Whether a trend is due at now (strictly later than its due time); if so the due time moves on by one
// interval, or to now when that is still not later, so a late trend fires once instead of catching up.
bool ComesDue(SteadyTime& due, double interval, SteadyTime now) {
    if (!(now > due))
        return false;
    due = AddSeconds(due, interval);
    if (!(due > now))
        due = now;
    return true;
}

} // namespace

TrendEngine::TrendEngine(Sampler sampler) : sampler_(std::move(sampler)) {}

void TrendEngine::setMainView(int chartIndex, TrendView* view) {
    if (IsTrendIndex(chartIndex))
        mainViews_[chartIndex] = view;
}

TrendView* TrendEngine::mainView(int chartIndex) const {
    return IsTrendIndex(chartIndex) ? mainViews_[chartIndex] : nullptr;
}

void TrendEngine::setChartWindowUpdate(int chartIndex, std::function<void()> updateChart) {
    if (IsTrendIndex(chartIndex))
        windowUpdates_[chartIndex] = std::move(updateChart);
}

void TrendEngine::initMainCharts(int chartIndex, const SettingsStore& store) {
    if (!IsTrendIndex(chartIndex))
        return;
    MainTrendSettings[chartIndex] = LoadMainTrendSettings(store, chartIndex);
    TrendView* view = mainViews_[chartIndex];
    if (!view)
        return;
    ResetTrendView(*view);
    // A view never scales its vertical axis by itself, so there is no automatic scaling to switch off.
    view->setAxisTitle(mainAxisLabel(chartIndex, u"#.0"), true);
    const QString title = TrendDataTitle(MainTrendSettings[chartIndex].DataType);
    if (!title.isEmpty())
        view->setTitle(title);
}

QString TrendEngine::mainAxisLabel(int chartIndex, QStringView pattern) const {
    const TrendSettings& s = MainTrendSettings[static_cast<std::size_t>(std::clamp(chartIndex, 0, 2))];
    return TrendTimeText(s.NumPoints, s.ChartSampleTime, pattern);
}

void TrendEngine::initUpdateRates(const SettingsStore& store, SteadyTime now) {
    for (int i : {0, 1}) {
        MainTrendSettings[i].ChartSampleTime = LoadChartSampleTime(store, i);
        WindowTrendSettings[i].ChartSampleTime = MainTrendSettings[i].ChartSampleTime;
        NextMainDue[i] = AddSeconds(now, MainTrendSettings[i].ChartSampleTime);
    }
}

void TrendEngine::runSchedule(SteadyTime now, const bool& commActive, const bool& configWindowOpen) {
    if (!commActive)
        return;
    // The due time moves on even while the configuration window keeps the trends from sampling.
    for (int i : {0, 1}) {
        if (ComesDue(NextMainDue[i], MainTrendSettings[i].ChartSampleTime, now) && commActive &&
            !configWindowOpen)
            UpdateMainChart(i);
    }
    for (int i : {0, 1}) {
        if (!ChartWindowOpen[i])
            continue;
        if (!ComesDue(NextWindowDue[i], WindowTrendSettings[i].ChartSampleTime, now) || !commActive ||
            configWindowOpen)
            continue;
        // A copy: the window may drop its function while its own update waits for the meter.
        const std::function<void()> update = windowUpdates_[i];
        if (!update)
            continue;
        ChartWindowIdle[i] = false;
        update();
        ChartWindowIdle[i] = true;
    }
}

bool TrendEngine::takeSample(int dataType, double& sample) const {
    const int parameter = TrendDataParam(dataType);
    // A data type without a parameter reads nothing; its empty sample is charted as 0.
    sample = parameter >= 0 && sampler_ ? sampler_(parameter) : 0.0;
    // A reply too large for a double reads as infinite: charted, it would flatten the trend and, as the
    // first sample in % scale, centre the axis on it for the whole run.
    return std::isfinite(sample) && sample > kReadFailed;
}

void TrendEngine::UpdateMainChart(int chartIndex) {
    if (!IsTrendIndex(chartIndex) || !mainViews_[chartIndex])
        return;
    TrendView& view = *mainViews_[chartIndex];
    const qint16 dataType = MainTrendSettings[chartIndex].DataType;
    double sample = 0;
    if (!takeSample(dataType, sample))
        return;
    // Read after the sample: the read lets other events run, and a chart window's Save may have replaced
    // the settings meanwhile. A Save that changed the quantity also replaced the points: a sample of the
    // old quantity would be charted under the new one's title.
    const TrendSettings& settings = MainTrendSettings[chartIndex];
    if (settings.DataType != dataType)
        return;
    TrendScale& scale = MainScale[chartIndex];
    const int numPoints = settings.NumPoints;
    Extremes extremes;
    if (IsFresh(view)) {
        if (view.pointCount() < numPoints) {
            view.setPointCount(numPoints);
            FillAll(view, sample);
        }
        scale.ScaleRef = sample;
        extremes.take(sample);
    } else {
        if (view.pointCount() < numPoints) {
            view.setPointCount(numPoints);
            view.setCursor(view.pointCount());
        }
        if (view.cursor() == numPoints)
            ShiftIn(view, sample, extremes);
        else // more points than the settings ask for: the sample replaces the last one, no shift
            WriteLastReadBack(view, sample, extremes);
    }
    ShowScaled(view, scale, settings, extremes);
}

ChartWindowStart TrendEngine::initChart(int chartIndex, TrendView& windowView, TrendScale& windowScale) {
    ChartWindowStart start;
    if (!IsTrendIndex(chartIndex))
        return start;
    const TrendSettings& main = MainTrendSettings[chartIndex];
    TrendSettings& window = WindowTrendSettings[chartIndex];
    // The sample interval stays as the window last had it.
    window.NumPoints = main.NumPoints;
    window.DataType = main.DataType;
    window.VerticalMargin = main.VerticalMargin;
    window.VerticalMarginFixed = main.VerticalMarginFixed;
    window.ChartMin = main.ChartMin;
    window.ChartMax = main.ChartMax;

    start.pointCountText = QString::number(window.NumPoints);
    start.sampleRateText = FormatNumber(window.ChartSampleTime, u"0.0");
    start.dataType = window.DataType;
    start.verticalMarginText = FormatNumber(window.VerticalMargin, u"0.0");
    start.scaleOption =
        window.VerticalMarginFixed == 0 || window.VerticalMarginFixed == 1 ? window.VerticalMarginFixed : 2;
    start.marginEnabled = start.scaleOption == 0;
    start.limitsEnabled = start.scaleOption == 1;
    start.minText = FormatNumber(window.ChartMin, u"0.0000");
    start.maxText = FormatNumber(window.ChartMax, u"0.0000");
    start.xAxisLabelText = mainAxisLabel(chartIndex, u"0.0");

    ResetTrendView(windowView);
    windowView.setAxisTitle(TrendTimeText(window.NumPoints, window.ChartSampleTime, u"#.0"), true);
    const QString title = TrendDataTitle(window.DataType);
    if (!title.isEmpty())
        windowView.setTitle(title);
    if (mainViews_[chartIndex])
        CopyTrendPoints(*mainViews_[chartIndex], windowView);
    if (window.VerticalMarginFixed == 0) {
        // The oldest point copied; a point without a sample leaves the reference as it was.
        windowView.setCursor(1);
        ReadPoint(windowView, windowScale.ScaleRef);
    }
    return start;
}

void TrendEngine::UpdateChart(int chartIndex, TrendView& windowView, TrendScale& windowScale,
                              bool windowVisible) {
    if (!windowVisible || !IsTrendIndex(chartIndex))
        return;
    const qint16 dataType = WindowTrendSettings[chartIndex].DataType;
    double sample = 0;
    if (!takeSample(dataType, sample))
        return;
    // Read after the sample: the window's editors may have changed the settings while the read waited. A
    // new quantity left the trend fresh, and the old one's sample would fill every point under the new title.
    TrendSettings& settings = WindowTrendSettings[chartIndex];
    if (settings.DataType != dataType)
        return;
    const int numPoints = settings.NumPoints;
    Extremes extremes;
    if (IsFresh(windowView)) {
        windowView.setPointCount(numPoints);
        FillAll(windowView, sample);
        extremes.take(sample);
    } else if (windowView.cursor() == numPoints) {
        ShiftIn(windowView, sample, extremes);
    } else {
        // The point count was changed or an editor moved the cursor.
        Resample(windowView, numPoints, extremes);
        settings.NumPoints = static_cast<qint16>(windowView.pointCount());
        WriteLastReadBack(windowView, sample, extremes);
    }
    ShowScaled(windowView, windowScale, settings, extremes);
}

void TrendEngine::selectWindowScaleMode(int chartIndex, int mode, TrendView& windowView,
                                        TrendScale& windowScale) {
    if (!IsTrendIndex(chartIndex))
        return;
    WindowTrendSettings[chartIndex].VerticalMarginFixed = static_cast<qint16>(mode);
    if (mode == 0) {
        // A point without a sample leaves the reference as it was.
        windowView.setCursor(1);
        ReadPoint(windowView, windowScale.ScaleRef);
    }
}

bool TrendEngine::changeWindowDataType(int chartIndex, int dataType, TrendView& windowView) {
    if (!IsTrendIndex(chartIndex) || dataType == WindowTrendSettings[chartIndex].DataType)
        return false;
    WindowTrendSettings[chartIndex].DataType = static_cast<qint16>(dataType);
    windowView.setPointCount(1);
    windowView.setCursor(1);
    const QString title = TrendDataTitle(dataType);
    if (!title.isEmpty())
        windowView.setTitle(title);
    // The old quantity's line goes at once rather than at the next sample.
    windowView.redraw();
    return true;
}

void TrendEngine::rescaleForMargin(int chartIndex, MarginBand band, TrendView& windowView,
                                   TrendScale& windowScale) {
    if (!IsTrendIndex(chartIndex))
        return;
    windowView.setCursor(1);
    double first = TrendView::kNoSample;
    if (!ReadPoint(windowView, first))
        return; // no sample to centre the band on
    // A 32-bit band, and unlike the % scale's a zero band stays zero.
    const double d =
        static_cast<float>(first * static_cast<double>(WindowTrendSettings[chartIndex].VerticalMargin) / 200);
    Extremes extremes;
    extremes.take(first);
    if (band == MarginBand::AllPoints) {
        const int count = windowView.pointCount();
        for (int p = 2; p <= count; ++p) {
            windowView.setCursor(p);
            double value = TrendView::kNoSample;
            if (ReadPoint(windowView, value))
                extremes.take(value);
        }
        windowView.setCursor(1);
    }
    // A negative point 1 gives a negative band; as in the % scale the axis still runs from low to high.
    windowScale.AxisMin = extremes.lowest - std::fabs(d);
    windowScale.AxisMax = extremes.highest + std::fabs(d);
    ApplyTrendScale(windowView, windowScale);
    windowView.redraw();
}

void ResetTrendView(TrendView& view) {
    view.setCursor(1);
    view.setPointCount(1);
    view.setPointCount(0);
    view.redraw();
    view.setPointCount(1);
    view.setCursor(1);
}

void ApplyTrendScale(TrendView& view, const TrendScale& scale) {
    view.setVerticalRange(scale.AxisMin, scale.AxisMax);
}

void CopyTrendPoints(TrendView& from, TrendView& to) {
    const int count = from.pointCount();
    to.setPointCount(count);
    for (int p = 1; p <= count; ++p) {
        from.setCursor(p);
        to.setCursor(p);
        to.setValue(from.value());
    }
    // A view shows only what its last redraw pushed, and every point may have changed.
    to.redraw();
}
