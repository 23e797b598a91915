#pragma once

#include "trend/trend_view.h"

#include <QChartView>

#include <memory>

class QLineSeries;
class QValueAxis;

// A trend drawn as one line over the point numbers. The engine writes the points and the vertical range
// into memory; each redraw hands them to the chart in one go, so an update lays the line out and repaints
// it once however many points it moved. Titles show at once.
class TrendChartView : public QChartView {
    Q_OBJECT
public:
    explicit TrendChartView(QWidget* parent = nullptr);
    ~TrendChartView() override;

    TrendView& trend();
    // What the engine last wrote: points, titles, range, redraw count.
    const TrendBuffer& buffer() const;

    QLineSeries* series() const { return series_; }
    QValueAxis* axisX() const { return axisX_; }
    QValueAxis* axisY() const { return axisY_; }

private:
    class ChartTrend;

    void showPoints();

    QLineSeries* series_ = nullptr;
    QValueAxis* axisX_ = nullptr;
    QValueAxis* axisY_ = nullptr;
    std::unique_ptr<ChartTrend> trend_;
};
