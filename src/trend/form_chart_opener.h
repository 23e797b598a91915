#pragma once

#include "platform/widget_single_window.h"
#include "trend/form_chart.h"

#include <QRect>

class Clock;
class MainTrendAccess;
class SettingsStore;
class TrendEngine;

// The main window's Charts button: loads each chart window that is not open and shows both in the places
// given. The windows are modeless and close themselves; whatever is still open goes with the opener.
class ChartWindowOpener {
public:
    ChartWindowOpener(TrendEngine& trends, SettingsStore& settings, const Clock& clock,
                      MainTrendAccess& mainTrends);

    // The frame geometries (title bar included) of Chart 1 and Chart 2.
    void open(const QRect& chart1Frame, const QRect& chart2Frame);

    Form_Chart* chart1() const { return chart1_.get(); }
    form_chart2* chart2() const { return chart2_.get(); }

private:
    TrendEngine& trends_;
    SettingsStore& settings_;
    const Clock& clock_;
    MainTrendAccess& mainTrends_;
    SingleWindow<Form_Chart> chart1_;
    SingleWindow<form_chart2> chart2_;
};
