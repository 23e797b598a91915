/*
 * Paints the drift points over coloured bands on a scale that is symmetric about zero, and turns a
 * click near a point into its record id. setPoints replaces the data and asks for a repaint; scale
 * and area are worked out anew from the points, the font and the widget's size at each use.
 * Painting and clicking both go through place, so a click is tested against the spot where the dot
 * was drawn. The points must come in time order, as the first and last set the time axis.
 */
#include "history/widget_drift_plot.h"

#include "verify/zero_verification.h"

#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

const QColor kPassBand(0xe8, 0xf5, 0xe9);
const QColor kWarningBand(0xff, 0xf3, 0xe0);
const QColor kFailBand(0xff, 0xeb, 0xee);

QColor VerdictColour(const QString& verdict) {
    if (verdict == QLatin1String("pass"))
        return QColor(0x2e, 0x7d, 0x32);
    if (verdict == QLatin1String("warning"))
        return QColor(0xef, 0x6c, 0x00);
    // Red takes in every other verdict, an empty or unknown one included, so such a point does not
    // look like a pass.
    return QColor(0xc6, 0x28, 0x28);
}

} // namespace

DriftPlot::DriftPlot(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("driftPlot"));
    setAccessibleName(QStringLiteral("Zero drift of each verification"));
    setMouseTracking(false);
}

void DriftPlot::setPoints(const QList<DriftPoint>& points) {
    points_ = points;
    setToolTip(points_.isEmpty() ? QStringLiteral("No completed verification on record")
                                 : QStringLiteral("Click a point to see its record"));
    update();
}

// Takes the largest of 1.0, the drift sizes and the limits, plus 15 % so that no dot sits on the
// edge: a drift of -2 with a limit of 1.5 gives 2.3. The floor of 1.0 keeps the scale from
// dividing by zero when there are no points.
double DriftPlot::bound() const {
    double top = 1.0;
    for (const DriftPoint& p : points_)
        top = std::max({top, std::fabs(p.drift), p.limit});
    return top * 1.15;
}

QRectF DriftPlot::plotArea() const {
    // Margins follow the font: the left one is as wide as a sample tick label, the bottom one
    // leaves room for the dates.
    const int text = fontMetrics().height();
    return QRectF(rect()).adjusted(fontMetrics().horizontalAdvance(QStringLiteral("-00.00")) + 8, text, -text,
                                   -2 * text);
}

QPointF DriftPlot::place(const DriftPoint& point) const {
    const QRectF area = plotArea();
    const double top = bound();
    // A lone point, or points that all share one time, have no span to scale by and stay in the
    // middle. Otherwise x follows elapsed time, not the count: of points on days 0, 10 and 40, the
    // second lies a quarter of the way along.
    double x = area.center().x();
    if (points_.size() > 1) {
        const qint64 span = points_.first().at.secsTo(points_.last().at);
        if (span > 0)
            x = area.left() + area.width() * double(points_.first().at.secsTo(point.at)) / double(span);
    }
    // Subtracted because y grows downward on screen. Half the height stands for the bound, so zero
    // drift is on the centre line.
    const double y = area.center().y() - point.drift / top * area.height() / 2;
    return {x, y};
}

void DriftPlot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    const QRectF area = plotArea();
    const double top = bound();
    // The same formula as in place. Change both together, or the dots no longer match the bands
    // and ticks.
    const auto yOf = [&](double drift) { return area.center().y() - drift / top * area.height() / 2; };
    // The bands use the last point's limit for the whole plot, while each dot takes its colour
    // from its own verdict. After a change of limit an older dot may therefore lie in a band of
    // another colour.
    const double limit = points_.isEmpty() ? 0 : points_.last().limit;

    // The bands of the latest limit: Fail beyond it, Warning up to it, Pass up to the warning drift.
    painter.fillRect(area, limit > 0 ? kFailBand : kPassBand);
    // Painted from the outside in, each narrower band covering the middle of the one before.
    // Without a limit the whole area is the Pass colour.
    if (limit > 0)
        painter.fillRect(QRectF(QPointF(area.left(), yOf(limit)), QPointF(area.right(), yOf(-limit))),
                         kWarningBand);
    // Capped at the limit, so a limit tighter than the warning drift leaves no Warning band and
    // Pass does not spill into Fail.
    const double pass = limit > 0 ? std::min(kZeroWarningDrift, limit) : kZeroWarningDrift;
    painter.fillRect(QRectF(QPointF(area.left(), yOf(pass)), QPointF(area.right(), yOf(-pass))), kPassBand);

    painter.setPen(palette().text().color());
    const QLocale locale;
    // Dividing by 1.15 takes the margin off again, so the outer labels show the true largest
    // value: 2.00 for a bound of 2.3.
    for (double tick : {top / 1.15, pass, 0.0, -pass, -top / 1.15}) {
        const QString label = locale.toString(tick, 'f', 2);
        painter.drawText(
            QRectF(0, yOf(tick) - fontMetrics().height() / 2.0, area.left() - 4, fontMetrics().height()),
            Qt::AlignRight | Qt::AlignVCenter, label);
    }
    painter.setPen(QPen(palette().mid().color(), 1, Qt::DashLine));
    painter.drawLine(QPointF(area.left(), yOf(0)), QPointF(area.right(), yOf(0)));
    painter.setPen(palette().mid().color());
    painter.drawRect(area);

    // Returns before the dates, which read the first and last points and need at least one.
    if (points_.isEmpty()) {
        painter.setPen(palette().text().color());
        painter.drawText(area, Qt::AlignCenter, QStringLiteral("No completed verification on record"));
        return;
    }
    painter.setPen(palette().text().color());
    const QRectF dates(area.left(), area.bottom() + 2, area.width(), fontMetrics().height() * 1.5);
    painter.drawText(dates, Qt::AlignLeft | Qt::AlignTop,
                     locale.toString(points_.first().at.date(), QLocale::ShortFormat));
    if (points_.size() > 1)
        painter.drawText(dates, Qt::AlignRight | Qt::AlignTop,
                         locale.toString(points_.last().at.date(), QLocale::ShortFormat));

    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath line;
    for (const DriftPoint& point : points_) {
        const QPointF at = place(point);
        line.isEmpty() ? line.moveTo(at) : line.lineTo(at);
    }
    painter.setPen(QPen(palette().dark().color(), 1));
    painter.drawPath(line);
    for (const DriftPoint& point : points_) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(VerdictColour(point.verdict));
        painter.drawEllipse(place(point), 4.5, 4.5);
    }
}

void DriftPlot::mousePressEvent(QMouseEvent* event) {
    const DriftPoint* nearest = nullptr;
    double best = 10.0; // pixels: a click that near a point means it
    for (const DriftPoint& point : points_) {
        // The reach shrinks to the nearest distance so far. At equal distance the later point
        // wins, which is also the one painted on top.
        const double distance = QLineF(place(point), event->position()).length();
        if (distance <= best) {
            best = distance;
            nearest = &point;
        }
    }
    if (nearest)
        emit pointClicked(nearest->id);
    QWidget::mousePressEvent(event);
}
