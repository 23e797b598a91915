#include "main/charts_placement.h"

#include <cmath>

namespace {
// The gaps of a 1024 x 768 screen: 2 pixels between the charts and the screen's middle, 20 pixels
// between the main window and the bottom edge.
constexpr double kMiddleGapShare = 2.0 / 1024.0;
constexpr double kBottomGapShare = 20.0 / 768.0;

int Share(int length, double share) {
    return static_cast<int>(std::lround(length * share));
}
} // namespace

ChartsPlacement PlaceForCharts(const QRect& screen, const QRect& mainFrame) {
    ChartsPlacement out;
    const int bottomGap = Share(screen.height(), kBottomGapShare);
    out.mainTopLeft = QPoint(screen.left(), screen.top() + screen.height() - mainFrame.height() - bottomGap);
    // Moved only when it stands off both edges, so a window the user parked at the left stays put.
    out.moveMain = mainFrame.left() != out.mainTopLeft.x() && mainFrame.top() != out.mainTopLeft.y();

    const int gap = Share(screen.width(), kMiddleGapShare);
    const int width = screen.width() / 2 - gap;
    const int height = screen.height() / 2;
    out.chart1 = QRect(screen.left(), screen.top(), width, height);
    out.chart2 = QRect(screen.left() + screen.width() / 2 + gap, screen.top(), width, height);
    return out;
}
