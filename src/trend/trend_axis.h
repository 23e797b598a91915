#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

class QLocale;

// One axis of a trend as it is drawn: its range, and the round values inside it where a tick and its label
// stand. Every label reads differently from its neighbours.
struct TrendAxis {
    double min = 0;
    double max = 1;
    QList<double> ticks;
    QStringList labels;

    bool operator==(const TrendAxis&) const = default;
};

// The vertical range as it can be drawn: low to high; a flat trend (the auto scale of equal values), or one
// narrower than its values can resolve, across the middle of a narrow band instead of a zero-height axis;
// and a range that is no number at all leaves the axis where it was (`shownMin`, `shownMax`).
std::pair<double, double> ShownRange(double min, double max, double shownMin, double shownMax);

// The value axis: about five steps of 1, 2 or 5 times a power of ten, labelled with as many decimals as
// the step needs, in the reader's own number format.
TrendAxis ValueAxis(double min, double max, const QLocale& locale);

// The point axis, from point 1 to `last` (at least 2): about eight steps of whole points.
TrendAxis PointAxis(int last, const QLocale& locale);
