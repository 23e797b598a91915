#pragma once

#include <QPoint>
#include <QRect>

// Where the Charts button puts the windows: the main window in the bottom-left corner of the screen, the
// two chart windows side by side across the top half. Sizes are shares of the screen, so the rule holds
// on any resolution.
struct ChartsPlacement {
    bool moveMain = false;
    QPoint mainTopLeft; // of the main window's frame
    QRect chart1;       // frame geometry of Chart 1
    QRect chart2;       // frame geometry of Chart 2
};

// screen: the screen's available area; mainFrame: the main window's frame geometry now.
ChartsPlacement PlaceForCharts(const QRect& screen, const QRect& mainFrame);
