#include "trend/form_chart_opener.h"

ChartWindowOpener::ChartWindowOpener(TrendEngine& trends, SettingsStore& settings, const Clock& clock,
                                     MainTrendAccess& mainTrends)
    : trends_(trends), settings_(settings), clock_(clock), mainTrends_(mainTrends) {}

ChartWindowOpener::~ChartWindowOpener() {
    delete chart1_;
    delete chart2_;
}

void ChartWindowOpener::open(const QRect& chart1Frame, const QRect& chart2Frame) {
    if (!chart1_)
        chart1_ = new Form_Chart(trends_, settings_, clock_, mainTrends_);
    chart1_->showAt(chart1Frame);
    if (!chart2_)
        chart2_ = new form_chart2(trends_, settings_, clock_, mainTrends_);
    chart2_->showAt(chart2Frame);
}
