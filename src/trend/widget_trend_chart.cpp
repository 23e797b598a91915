#include "trend/widget_trend_chart.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QLocale>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

// The engine's view of the chart: the points and the vertical range live in the buffer and reach the chart
// on redraw; the title reaches it at once.
class TrendChartView::ChartTrend : public TrendBuffer {
public:
    explicit ChartTrend(TrendChartView& view) : view_(view) {}

    void redraw() override {
        TrendBuffer::redraw();
        view_.showPoints();
    }
    void setTitle(const QString& title) override {
        TrendBuffer::setTitle(title);
        view_.showTitle(title);
    }
    // The span is said once, by the label under the chart that its window keeps current; an axis title on
    // the chart would repeat it, and lag behind when the span changes. So the chart only keeps it.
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
const QColor kLabelColour(40, 40, 40);

// Room around the plot, in pixels: the white reaches the widget's edges, the last point's label has room
// on the right.
constexpr double kMarginLeft = 6;
constexpr double kMarginTop = 6;
constexpr double kMarginRight = 12;
constexpr double kMarginBottom = 4;
constexpr double kLabelGap = 5;

// A point far outside the range is drawn at this distance beyond the plot: off the plot either way, and a
// coordinate the painter can still take.
constexpr double kFarOff = 1e5;

QFont TitleFont(QFont font) {
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.15);
    return font;
}

double WidestLabel(const QFontMetricsF& metrics, const QStringList& labels) {
    double widest = 0;
    for (const QString& label : labels)
        widest = std::max(widest, metrics.horizontalAdvance(label));
    return widest;
}

} // namespace

TrendChartView::TrendChartView(QWidget* parent)
    : QFrame(parent), trend_(std::make_unique<ChartTrend>(*this)) {
    // A trend is read, not worked: Tab passes it by.
    setFocusPolicy(Qt::NoFocus);
    // Every pixel is drawn here, so nothing beneath needs drawing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(240, 160);
    axisX_ = PointAxis(2, QLocale());
    axisY_ = ValueAxis(-1, 1, QLocale());
}

TrendChartView::~TrendChartView() = default;

TrendView& TrendChartView::trend() {
    return *trend_;
}

const TrendBuffer& TrendChartView::buffer() const {
    return *trend_;
}

QRectF TrendChartView::plotArea() const {
    if (plotDirty_) {
        const QFontMetricsF metrics(font());
        const QRectF inside = contentsRect();
        const double titleHeight = QFontMetricsF(TitleFont(font())).height();
        const double left = kMarginLeft + WidestLabel(metrics, axisY_.labels) + kLabelGap;
        const double right = kMarginRight + WidestLabel(metrics, axisX_.labels) / 2;
        const double top = kMarginTop + titleHeight + kLabelGap + metrics.height() / 2;
        const double bottom = kMarginBottom + metrics.height() + kLabelGap;
        plot_ = inside.adjusted(left, top, -right, -bottom);
        if (plot_.width() < 1 || plot_.height() < 1)
            plot_ = QRectF(inside.center(), QSizeF(1, 1));
        plotDirty_ = false;
    }
    return plot_;
}

// A line with fewer points than the plot has pixels across is drawn smooth. Denser than that, each segment
// is about a pixel long and smoothing shows nothing, yet costs more than the rest of the line.
bool TrendChartView::smoothLine() const {
    return points_.size() < plotArea().width();
}

void TrendChartView::showPoints() {
    const std::vector<double>& values = trend_->values();
    points_.clear();
    points_.reserve(static_cast<qsizetype>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (std::isfinite(values[i])) // a point without a sample is not drawn
            points_.append(QPointF(static_cast<double>(i + 1), values[i]));
    }
    const QLocale locale;
    // One point still gets an axis of some width, with the point at its left end.
    const int last = static_cast<int>(std::max<std::size_t>(values.size(), 2));
    const auto [yMin, yMax] = ShownRange(trend_->axisMin(), trend_->axisMax(), axisY_.min, axisY_.max);
    if (last != axisX_.max || yMin != axisY_.min || yMax != axisY_.max) {
        axisX_ = PointAxis(last, locale);
        axisY_ = ValueAxis(yMin, yMax, locale);
        frameChanged();
        return;
    }
    if (frameDirty_) {
        update();
        return;
    }
    // Only the line moved: the plot is drawn again, and the line's width beyond its edges.
    update(plotArea().adjusted(-2, -2, 2, 2).toAlignedRect());
}

void TrendChartView::showTitle(const QString& title) {
    if (title == title_)
        return;
    title_ = title;
    setAccessibleName(title);
    frameChanged();
}

void TrendChartView::frameChanged() {
    frameDirty_ = true;
    plotDirty_ = true;
    update();
}

void TrendChartView::resizeEvent(QResizeEvent* event) {
    frameChanged();
    QFrame::resizeEvent(event);
}

void TrendChartView::changeEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
        frameChanged();
        break;
    default:
        break;
    }
    QFrame::changeEvent(event);
}

void TrendChartView::drawFrame() {
    const double ratio = devicePixelRatioF();
    frame_ = QPixmap((QSizeF(size()) * ratio).toSize());
    frame_.setDevicePixelRatio(ratio);
    frame_.fill(Qt::white);
    QPainter painter(&frame_);
    QFrame::drawFrame(&painter);

    const QRectF plot = plotArea();
    const QFontMetricsF metrics(font());
    const auto xOf = [&](double point) {
        return plot.left() + (point - axisX_.min) / (axisX_.max - axisX_.min) * plot.width();
    };
    const auto yOf = [&](double value) {
        return plot.bottom() - (value - axisY_.min) / (axisY_.max - axisY_.min) * plot.height();
    };

    painter.setPen(QPen(kGridColour, 1.0));
    for (double tick : axisX_.ticks)
        painter.drawLine(QPointF(xOf(tick), plot.top()), QPointF(xOf(tick), plot.bottom()));
    for (double tick : axisY_.ticks)
        painter.drawLine(QPointF(plot.left(), yOf(tick)), QPointF(plot.right(), yOf(tick)));
    painter.setPen(QPen(kAxisColour, 1.0));
    painter.drawLine(plot.bottomLeft(), plot.topLeft());
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());

    painter.setPen(kLabelColour);
    const double lineHeight = metrics.height();
    for (qsizetype i = 0; i < axisY_.ticks.size(); ++i) {
        const QRectF room(contentsRect().left(), yOf(axisY_.ticks[i]) - lineHeight / 2,
                          plot.left() - kLabelGap - contentsRect().left(), lineHeight);
        painter.drawText(room, Qt::AlignRight | Qt::AlignVCenter, axisY_.labels[i]);
    }
    for (qsizetype i = 0; i < axisX_.ticks.size(); ++i) {
        const double x = xOf(axisX_.ticks[i]);
        const double width = metrics.horizontalAdvance(axisX_.labels[i]);
        painter.drawText(QRectF(x - width / 2, plot.bottom() + kLabelGap, width, lineHeight), Qt::AlignCenter,
                         axisX_.labels[i]);
    }
    const QFont titleFont = TitleFont(font());
    painter.setFont(titleFont);
    painter.drawText(QRectF(contentsRect().left(), contentsRect().top() + kMarginTop, contentsRect().width(),
                            QFontMetricsF(titleFont).height()),
                     Qt::AlignHCenter | Qt::AlignTop, title_);
    frameDirty_ = false;
}

void TrendChartView::paintEvent(QPaintEvent* event) {
    if (frameDirty_ || frame_.devicePixelRatio() != devicePixelRatioF())
        drawFrame();
    QPainter painter(this);
    const QRect dirty = event->rect();
    const double ratio = frame_.devicePixelRatio();
    painter.drawPixmap(dirty, frame_,
                       QRectF(QPointF(dirty.topLeft()) * ratio, QSizeF(dirty.size()) * ratio).toRect());
    if (points_.isEmpty())
        return;

    const QRectF plot = plotArea();
    const double xScale = plot.width() / (axisX_.max - axisX_.min);
    const double yScale = plot.height() / (axisY_.max - axisY_.min);
    const double highest = plot.top() - kFarOff;
    const double lowest = plot.bottom() + kFarOff;
    drawn_.resize(points_.size());
    for (qsizetype i = 0; i < points_.size(); ++i) {
        const QPointF& point = points_[i];
        const double y = plot.bottom() - (point.y() - axisY_.min) * yScale;
        drawn_[i] = QPointF(plot.left() + (point.x() - axisX_.min) * xScale, std::clamp(y, highest, lowest));
    }
    // A line on the plot's edge (the highest and lowest values of the auto scale) shows whole.
    painter.setClipRect(plot.adjusted(-1, -1, 1, 1));
    painter.setRenderHint(QPainter::Antialiasing, smoothLine());
    painter.setPen(QPen(kLineColour, 1.0));
    if (drawn_.size() == 1)
        painter.drawPoint(drawn_.front());
    else
        painter.drawPolyline(drawn_);
}
