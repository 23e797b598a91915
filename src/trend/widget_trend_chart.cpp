#include "trend/widget_trend_chart.h"

#include <QChart>
#include <QGraphicsLayout>
#include <QLineSeries>
#include <QList>
#include <QPointF>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

// The engine's view of the chart: the points and the vertical range live in the buffer and reach the chart
// on redraw; the titles reach it at once.
class TrendChartView::ChartTrend : public TrendBuffer {
public:
    explicit ChartTrend(TrendChartView& view) : view_(view) {}

    void redraw() override {
        TrendBuffer::redraw();
        view_.showPoints();
    }
    void setTitle(const QString& title) override {
        TrendBuffer::setTitle(title);
        view_.chart()->setTitle(title);
    }
    // The span is said once, by the label under the chart that its window keeps current; the chart's own
    // axis title would repeat it, and lag behind when the span changes.
    void setAxisTitle(const QString& title, bool visible) override {
        TrendBuffer::setAxisTitle(title, visible);
    }

private:
    TrendChartView& view_;
};

namespace {

const QColor kLineColour(0, 90, 170);
const QColor kGridColour(225, 228, 232);
const QColor kAxisColour(120, 125, 130);

// An axis reaches no further than this either way, so the span of any two bounds, and of the widened band
// around one, stays a finite number.
constexpr double kLargestShown = std::numeric_limits<double>::max() / 4;
// A range narrower than this share of its magnitude is flat to the chart: Qt Charts itself takes such an axis
// for an empty one, and its ticks would be too close to tell apart or even to step from one to the next.
constexpr double kNarrowestShare = 1e-12;
// Magnitudes below this count as zero.
constexpr double kSmallestShown = 1e-200;
// Most steps across an axis: the value axis aims at five, the point axis at eight.
constexpr int kValueSteps = 5;
constexpr int kPointSteps = 8;

// The vertical range as the chart can draw it: low to high, a flat trend (the auto scale of equal values) or
// one narrower than its values can resolve across the middle of a narrow band instead of on a zero-height
// axis, and a range that is no number at all leaves the axis where it was.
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

double ValueTickStep(double span) {
    return NiceStep(span, kValueSteps);
}

// Whole point numbers.
double PointTickStep(double span) {
    return std::max(1.0, NiceStep(span, kPointSteps));
}

// Qt Charts lays out the ticks of a dynamic axis the moment its range changes, at whatever interval the axis
// holds then: a range millions of intervals wide stalls the window while it lays them all out. So the
// interval first grows to one that suits the old and the new range together, the range moves (each of its
// bounds may change on its own, both stay inside the two ranges), then the interval settles on the new
// range's own: no step spans more than a few intervals.
void MoveAxis(QValueAxis* axis, double min, double max, double (*tickStep)(double span)) {
    axis->setTickInterval(tickStep(std::max(axis->max(), max) - std::min(axis->min(), min)));
    axis->setRange(min, max);
    axis->setTickInterval(tickStep(max - min));
}

// The vertical ticks sit on round values inside the exact range the scale asked for, with as many
// decimals as their step needs, so neighbouring labels never read the same.
void PlaceValueTicks(QValueAxis* axis, double min, double max) {
    MoveAxis(axis, min, max, &ValueTickStep);
    const double step = axis->tickInterval();
    const int decimals = std::clamp(static_cast<int>(-std::floor(std::log10(step))), 0, 9);
    axis->setLabelFormat(QStringLiteral("%.") + QString::number(decimals) + QLatin1Char('f'));
}

// Thin solid lines: they read well on a light background and, like the trend line, are cheap to repaint.
void StyleAxis(QValueAxis* axis) {
    axis->setGridLinePen(QPen(kGridColour, 1.0));
    axis->setMinorGridLineVisible(false);
    axis->setLinePen(QPen(kAxisColour, 1.0));
    axis->setLabelsColor(QColor(40, 40, 40));
    QFont font = axis->titleFont();
    font.setBold(false);
    axis->setTitleFont(font);
}

} // namespace

// The view is made with its chart: a view made without one makes a default chart of its own, and a later
// setChart() lets go of that one without deleting it.
TrendChartView::TrendChartView(QWidget* parent)
    : QChartView(new QChart, parent), trend_(std::make_unique<ChartTrend>(*this)) {
    // A trend is read, not worked: Tab passes it by.
    setFocusPolicy(Qt::NoFocus);
    QChart* chart = this->chart(); // owned by the view
    chart->legend()->hide();
    chart->setAnimationOptions(QChart::NoAnimation);
    // A plain square background: the theme's gradient and rounded corners cost more to paint than the
    // line itself.
    chart->setBackgroundBrush(Qt::white);
    chart->setBackgroundRoundness(0);
    chart->layout()->setContentsMargins(0, 0, 0, 0); // the white reaches the widget's edges
    chart->setMargins(QMargins(6, 6, 12, 4));
    QFont titleFont = chart->titleFont();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.15);
    chart->setTitleFont(titleFont);

    series_ = new QLineSeries;
    // One pixel wide: a wider pen is outlined and filled on every repaint, which for a long trend costs
    // about as much as the rest of the update.
    QPen pen(kLineColour);
    pen.setWidthF(1.0);
    series_->setPen(pen);
    chart->addSeries(series_);

    axisX_ = new QValueAxis;
    axisX_->setLabelFormat(QStringLiteral("%.0f"));
    axisX_->setTickType(QValueAxis::TicksDynamic);
    axisX_->setTickAnchor(0);
    axisX_->setTitleVisible(false);
    StyleAxis(axisX_);
    axisY_ = new QValueAxis;
    axisY_->setTickType(QValueAxis::TicksDynamic);
    axisY_->setTickAnchor(0);
    StyleAxis(axisY_);
    // Interval and range before the chart takes the axes, so their first layout already has both.
    MoveAxis(axisX_, 1, 2, &PointTickStep);
    PlaceValueTicks(axisY_, -1, 1);
    chart->addAxis(axisX_, Qt::AlignBottom);
    chart->addAxis(axisY_, Qt::AlignLeft);
    series_->attachAxis(axisX_);
    series_->attachAxis(axisY_);

    setRenderHint(QPainter::Antialiasing);
    setMinimumSize(240, 160);
}

TrendChartView::~TrendChartView() = default;

TrendView& TrendChartView::trend() {
    return *trend_;
}

const TrendBuffer& TrendChartView::buffer() const {
    return *trend_;
}

void TrendChartView::showPoints() {
    const std::vector<double>& values = trend_->values();
    QList<QPointF> line;
    line.reserve(static_cast<qsizetype>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (std::isfinite(values[i])) // a point without a sample is not drawn
            line.append(QPointF(static_cast<double>(i + 1), values[i]));
    }
    // One point still gets an axis of some width, with the point at its left end.
    const double xMax = static_cast<double>(std::max<std::size_t>(values.size(), 2));
    const auto [yMin, yMax] = ShownRange(trend_->axisMin(), trend_->axisMax(), axisY_->min(), axisY_->max());
    if (xMax != axisX_->max() || yMin != axisY_->min() || yMax != axisY_->max()) {
        // A new range lays out the line the series holds; emptied first, only the new line is laid out,
        // once, by the replace below.
        series_->clear();
        MoveAxis(axisX_, 1, xMax, &PointTickStep);
        PlaceValueTicks(axisY_, yMin, yMax);
    }
    series_->replace(line);
}
