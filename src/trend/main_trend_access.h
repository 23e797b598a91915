#pragma once

#include <QString>

// What a chart window needs of the main window. The main trends' charts and settings it reaches through
// the trend engine, which the main window registers its charts with; the label under each main chart that
// reads the trend's time span is the main window's alone.
class MainTrendAccess {
public:
    virtual ~MainTrendAccess() = default;
    // Shows text in the time span label under the main chart of chartIndex (0 or 1).
    virtual void setMainAxisLabel(int chartIndex, const QString& text) = 0;
};
