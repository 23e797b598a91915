#include "trend/trend_axis.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// An axis reaches no further than this either way, so the span of any two bounds, and of the widened band
// around one, stays a finite number.
constexpr double kLargestShown = std::numeric_limits<double>::max() / 4;
// A range narrower than this share of its magnitude is flat: its ticks would be too close to tell apart, or
// even to step from one to the next.
constexpr double kNarrowestShare = 1e-12;
// Magnitudes below this count as zero.
constexpr double kSmallestShown = 1e-200;
// Most steps across an axis: the value axis aims at five, the point axis at eight.
constexpr int kValueSteps = 5;
constexpr int kPointSteps = 8;
// Beyond these, fixed decimals would make labels too long to read: the exponent form takes over.
constexpr int kMostDecimals = 9;
constexpr double kLargestFixed = 1e15;

// A step of 1, 2 or 5 times a power of ten giving at most `count` steps across the span. The step is never
// below span / count, so an axis never holds more than count + 1 ticks, however large or small the span.
double NiceStep(double span, int count) {
    const double raw = span / count;
    if (!(raw > 0))
        return span > 0 ? span : 1.0; // nothing to divide, or a span too small to divide
    if (!std::isfinite(raw))
        return raw; // no finite step spans it: not a single tick
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double multiple : {1.0, 2.0, 5.0}) {
        const double step = multiple * power;
        if (step >= raw)
            return std::isfinite(step) ? step : raw;
    }
    return std::max(10 * power, raw);
}

// The multiples of `step` from min to max. None when the step cannot be taken across the range: the axis
// is then drawn without ticks rather than with a count no one can read (or a loop that never ends).
QList<double> TicksEvery(double step, double min, double max, int count) {
    QList<double> ticks;
    if (!(step > 0) || !std::isfinite(step))
        return ticks;
    // A bound that is a multiple of the step but not quite one in binary (-0.3 is -2.9999999999999996
    // steps of 0.1) still gets its tick, placed on the bound itself.
    constexpr double kSlack = 1e-9;
    const double first = std::ceil(min / step - kSlack);
    const double last = std::floor(max / step + kSlack);
    if (!std::isfinite(first) || !std::isfinite(last) || last - first > count + 1)
        return ticks;
    for (double k = first; k <= last; ++k)
        ticks.append(std::clamp(k * step, min, max) + 0.0); // + 0.0: the tick at zero never reads "-0"
    return ticks;
}

} // namespace

std::pair<double, double> ShownRange(double min, double max, double shownMin, double shownMax) {
    if (!std::isfinite(min) || !std::isfinite(max))
        return {shownMin, shownMax};
    if (min > max)
        std::swap(min, max);
    min = std::clamp(min, -kLargestShown, kLargestShown);
    max = std::clamp(max, -kLargestShown, kLargestShown);
    const double magnitude = std::max(std::fabs(min), std::fabs(max));
    if (max - min <= std::max(magnitude * kNarrowestShare, kSmallestShown)) {
        const double centre = min + (max - min) / 2;
        const double half = magnitude < kSmallestShown ? 1.0 : std::fabs(centre) * 0.01;
        return {centre - half, centre + half};
    }
    return {min, max};
}

TrendAxis ValueAxis(double min, double max, const QLocale& locale) {
    TrendAxis axis{min, max, {}, {}};
    const double step = NiceStep(max - min, kValueSteps);
    axis.ticks = TicksEvery(step, min, max, kValueSteps);
    if (axis.ticks.isEmpty())
        return axis;
    const double magnitude = std::max(std::fabs(min), std::fabs(max));
    const int stepPower = static_cast<int>(std::floor(std::log10(step)));
    const bool fixed = -stepPower <= kMostDecimals && magnitude < kLargestFixed;
    // The exponent form keeps the digits from the largest magnitude down to the step's.
    const int digits =
        magnitude > 0 ? static_cast<int>(std::floor(std::log10(magnitude))) - stepPower + 1 : 1;
    for (double tick : axis.ticks)
        axis.labels.append(fixed ? locale.toString(tick, 'f', std::max(0, -stepPower))
                                 : locale.toString(tick, 'g', std::clamp(digits, 1, 17)));
    return axis;
}

TrendAxis PointAxis(int last, const QLocale& locale) {
    const double end = std::max(last, 2);
    TrendAxis axis{1, end, {}, {}};
    const double step = std::max(1.0, NiceStep(end - 1, kPointSteps));
    axis.ticks = TicksEvery(step, 1, end, kPointSteps);
    for (double tick : axis.ticks)
        axis.labels.append(locale.toString(tick, 'f', 0));
    return axis;
}
