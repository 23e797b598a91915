#pragma once

#include <QSize>
#include <QString>

// What tells the two chart windows apart; everything else about them is the same.
struct ChartTwin {
    int chartIndex = 0;
    QString objectName;     // the window's class name
    QString caption;        // "Chart 1"
    QString setupCaption;   // "Chart 1 Setup"
    QString parameterLabel; // above the quantity list
    // Save hands the main trend the number in the interval box instead of the window's interval.
    bool mainIntervalFromBox = false;
    // Save lets the window and its main trend both sample on the next tick.
    bool saveRestartsSchedules = false;
    // The interval box's text when leaving the field rejects what was typed.
    QString sampleRateLeavePattern;
    // The window's design size, in twips; it opens at that size until the Charts button places it.
    QSize designTwips;
};

// The window of chart index 0 ("Chart 1") or 1 ("Chart 2"); any other index gives Chart 1.
const ChartTwin& ChartTwinOf(int chartIndex);
