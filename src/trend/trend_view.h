#pragma once

#include <QString>

#include <limits>
#include <vector>

// One trend as the engine drives it: a row of points numbered from 1 with a cursor on the current one.
// A point that holds no sample reads as NaN and is never drawn. Titles show at once; the points and the
// vertical range show at the next redraw(), so a whole update costs one redraw whatever its size.
class TrendView {
public:
    static constexpr double kNoSample = std::numeric_limits<double>::quiet_NaN();

    virtual ~TrendView() = default;

    virtual int pointCount() const = 0;
    // Raising the count appends points that hold no sample, lowering it drops the last ones; the cursor
    // stays on a point (0 only when there is none).
    virtual void setPointCount(int count) = 0;
    virtual int cursor() const = 0;
    // A point outside 1..pointCount() is refused and the cursor stays where it was.
    virtual void setCursor(int point) = 0;
    // The current point's value; NaN when it holds no sample or there is no point.
    virtual double value() const = 0;
    // Ignored when there is no point.
    virtual void setValue(double value) = 0;

    virtual void redraw() = 0;
    virtual void setTitle(const QString& title) = 0;
    virtual void setAxisTitle(const QString& title, bool visible) = 0;
    // The vertical axis never scales itself: from the next redraw on it shows this range until the next call.
    virtual void setVerticalRange(double min, double max) = 0;
};

// A trend held in memory. The point operations are final and inline: the engine calls them a few times per
// point on every update.
class TrendBuffer : public TrendView {
public:
    int pointCount() const final { return static_cast<int>(values_.size()); }
    void setPointCount(int count) final;
    int cursor() const final { return cursor_; }
    void setCursor(int point) final {
        if (point >= 1 && point <= pointCount())
            cursor_ = point;
    }
    double value() const final { return cursor_ >= 1 ? values_[cursor_ - 1] : kNoSample; }
    void setValue(double value) final {
        if (cursor_ >= 1)
            values_[cursor_ - 1] = value;
    }

    // Counts only; a widget adapter also pushes the points to its chart.
    void redraw() override { ++redrawCount_; }
    void setTitle(const QString& title) override { title_ = title; }
    void setAxisTitle(const QString& title, bool visible) override {
        axisTitle_ = title;
        axisTitleVisible_ = visible;
    }
    void setVerticalRange(double min, double max) override {
        axisMin_ = min;
        axisMax_ = max;
    }

    const std::vector<double>& values() const { return values_; }
    const QString& title() const { return title_; }
    const QString& axisTitle() const { return axisTitle_; }
    bool axisTitleVisible() const { return axisTitleVisible_; }
    double axisMin() const { return axisMin_; }
    double axisMax() const { return axisMax_; }
    int redrawCount() const { return redrawCount_; }

private:
    std::vector<double> values_;
    int cursor_ = 0;
    QString title_;
    QString axisTitle_;
    bool axisTitleVisible_ = false;
    double axisMin_ = 0;
    double axisMax_ = 0;
    int redrawCount_ = 0;
};
