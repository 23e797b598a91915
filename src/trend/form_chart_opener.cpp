/*
 * Makes each chart window only when its holder is empty; one still there is reused and moved to
 * its new frame.
 */
#include "trend/form_chart_opener.h"

ChartWindowOpener::ChartWindowOpener(TrendEngine& trends, SettingsStore& settings, const Clock& clock,
                                     MainTrendAccess& mainTrends)
    : trends_(trends), settings_(settings), clock_(clock), mainTrends_(mainTrends) {}

void ChartWindowOpener::open(const QRect& chart1Frame, const QRect& chart2Frame) {
    if (!chart1_)
        chart1_.make(trends_, settings_, clock_, mainTrends_);
    chart1_->showAt(chart1Frame);
    // Chart 1 is already shown, so a new Chart 2 can borrow its frame margins.
    if (!chart2_)
        chart2_.make(trends_, settings_, clock_, mainTrends_);
    chart2_->showAt(chart2Frame);
}
