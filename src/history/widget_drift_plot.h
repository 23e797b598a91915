#pragma once

#include "history/meter_history.h"

#include <QList>
#include <QWidget>

// The zero drift of each verification over time, on the Pass, Warning and Fail bands it was judged by: a
// point toward the edge of the Pass band stands out before a verdict says so. A click on a point asks for
// its record.
class DriftPlot : public QWidget {
    Q_OBJECT
public:
    explicit DriftPlot(QWidget* parent = nullptr);

    void setPoints(const QList<DriftPoint>& points);
    const QList<DriftPoint>& points() const { return points_; }
    // Where a point is drawn, for the pointer and the tests.
    QPointF place(const DriftPoint& point) const;

    QSize sizeHint() const override { return {480, 260}; }
    QSize minimumSizeHint() const override { return {240, 140}; }

signals:
    void pointClicked(qint64 recordId);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QRectF plotArea() const;
    double bound() const; // the drift at the top (and, below zero, the bottom) of the plot

    QList<DriftPoint> points_;
};
