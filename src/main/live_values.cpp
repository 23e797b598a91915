#include "main/live_values.h"

#include "link/param_reads.h"

namespace {
// Parameter and display row of each live value.
constexpr int kFlowParam = 0, kFlowRow = 0;
constexpr int kTemperatureParam = 12, kTemperatureRow = 10;
constexpr int kTotalParam = 20, kTotalRow = 8;
constexpr int kElapsedParam = 21, kElapsedRow = 14;
} // namespace

LiveValueTexts ReadLiveValues(ParamReader& reads) {
    reads.RefreshUnitNames();
    LiveValueTexts out;
    out.flow = reads.ReadParamScaled(kFlowParam, kFlowRow) + u' ' + reads.units().FlowUnitName;
    out.temperature =
        reads.ReadParamScaled(kTemperatureParam, kTemperatureRow) + u' ' + reads.units().TempUnitName;
    out.total = reads.ReadParamScaled(kTotalParam, kTotalRow) + u' ' + reads.units().TotalUnitName;
    out.elapsedTime = reads.ReadParamText(kElapsedParam, kElapsedRow) + QStringLiteral(" Hr");
    return out;
}

LiveValueTexts BlankLiveValues() {
    const QString blanks(6, u' ');
    return {blanks, blanks, blanks, blanks};
}
