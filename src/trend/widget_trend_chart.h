#pragma once

#include "trend/trend_axis.h"
#include "trend/trend_view.h"

#include <QFrame>
#include <QList>
#include <QPixmap>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>

#include <memory>

// A trend drawn as one line over the point numbers. The engine writes the points and the vertical range
// into memory; each redraw takes them over in one go and repaints the plot once, however many points moved.
// What stays put between samples (background, title, axes, grid, labels) is drawn once into an image and
// drawn again only when it changes, so a sample inside the range costs the line and nothing else.
class TrendChartView : public QFrame {
    Q_OBJECT
public:
    explicit TrendChartView(QWidget* parent = nullptr);
    ~TrendChartView() override;

    TrendView& trend();
    // What the engine last wrote: points, titles, range, redraw count.
    const TrendBuffer& buffer() const;

    // What the chart shows since the last redraw: the title, the points that hold a sample (point number,
    // value), both axes, where the plot is, and whether the line is drawn smooth.
    const QString& title() const { return title_; }
    const QList<QPointF>& points() const { return points_; }
    const TrendAxis& horizontalAxis() const { return axisX_; }
    const TrendAxis& verticalAxis() const { return axisY_; }
    QRectF plotArea() const;
    bool smoothLine() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class ChartTrend;

    void showPoints();
    void showTitle(const QString& title);
    // The background, the title, the axes with their grid and labels.
    void drawFrame();
    void frameChanged();

    std::unique_ptr<ChartTrend> trend_;
    QString title_;
    QList<QPointF> points_;
    TrendAxis axisX_;
    TrendAxis axisY_;
    QPixmap frame_;
    bool frameDirty_ = true;
    mutable QRectF plot_; // follows the axes' labels, the fonts and the size
    mutable bool plotDirty_ = true;
    QPolygonF drawn_; // kept between paints, so a repaint allocates nothing
};
