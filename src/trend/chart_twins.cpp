/*
 * Keeps one constant record per chart window, built on the first call and shared by later ones, so
 * ChartSetup can hold the returned reference instead of a copy.
 */
#include "trend/chart_twins.h"

const ChartTwin& ChartTwinOf(int chartIndex) {
    static const ChartTwin kTwins[] = {
        {0, QStringLiteral("Form_Chart"), QStringLiteral("Chart 1"), QStringLiteral("Chart 1 Setup"),
         QStringLiteral("Parameter "), false, false, QStringLiteral("0.0"), QSize(9732, 5880)},
        {1, QStringLiteral("form_chart2"), QStringLiteral("Chart 2"), QStringLiteral("Chart 2 Setup"),
         QStringLiteral("Parameter"), true, true, QStringLiteral("0.00"), QSize(9840, 5772)},
    };
    return kTwins[chartIndex == 1 ? 1 : 0];
}
