/*
 * Reads the main window's four values through ParamReader and gives each as display text, a flag
 * telling whether it was read, a number and a unit. Flow, temperature and total share one path;
 * elapsed time is handled apart because it keeps its failure text.
 */
#include "context/live_values.h"

#include "link/param_reads.h"
#include "util/leading_number.h"
#include "util/number_format.h"

namespace {
// Parameter and display row of each live value.
constexpr int kFlowParam = 0, kFlowRow = 0;
constexpr int kTemperatureParam = 12, kTemperatureRow = 10;
constexpr int kTotalParam = 20, kTotalRow = 8;
constexpr int kElapsedParam = 21, kElapsedRow = 14;

LiveValue readScaled(ParamReader& reads, int parameter, int displayRow, const QString& unit) {
    double meterValue = 0;
    const QString text = reads.ReadParamText(parameter, displayRow, &meterValue);
    if (IsFailedReadText(text))
        return {QStringLiteral("----- ") + unit, false, 0, unit};
    // The text is rescaled from the display string, while the number is the one ReadParamText
    // filled in, so the two can differ in rounding.
    return {ScaledNumberText(LeadingNumber(text)) + u' ' + unit, true, meterValue, unit};
}
} // namespace

LiveValueTexts ReadLiveValues(ParamReader& reads) {
    // Comes first because the reads below label their values with these unit names.
    reads.RefreshUnitNames();
    LiveValueTexts out;
    out.flow = readScaled(reads, kFlowParam, kFlowRow, reads.units().FlowUnitName);
    out.temperature = readScaled(reads, kTemperatureParam, kTemperatureRow, reads.units().TempUnitName);
    out.total = readScaled(reads, kTotalParam, kTotalRow, reads.units().TotalUnitName);
    double elapsedHours = 0;
    const QString elapsed = reads.ReadParamText(kElapsedParam, kElapsedRow, &elapsedHours);
    // On a failed read the number is set to 0, so whatever elapsedHours holds is not passed on.
    const bool elapsedRead = !IsFailedReadText(elapsed);
    out.elapsedTime = {elapsed + QStringLiteral(" Hr"), elapsedRead, elapsedRead ? elapsedHours : 0,
                       QStringLiteral("Hr")};
    return out;
}

LiveValueTexts BlankLiveValues() {
    const QString blanks(6, u' ');
    return {{blanks, false, 0, {}}, {blanks, false, 0, {}}, {blanks, false, 0, {}}, {blanks, false, 0, {}}};
}
