/*
 * Reads four values through one ParamReader and pairs each display text with a flag that is false
 * when the read failed. Flow, temperature and total share a path that scales the number and adds
 * the current unit. Elapsed time keeps its text as read.
 */
#include "main/live_values.h"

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
    const QString text = reads.ReadParamText(parameter, displayRow);
    // Checked before the number is parsed, so a failure text is shown as dashes, still with the
    // unit.
    if (IsFailedReadText(text))
        return {QStringLiteral("----- ") + unit, false};
    return {ScaledNumberText(LeadingNumber(text)) + u' ' + unit, true};
}
} // namespace

LiveValueTexts ReadLiveValues(ParamReader& reads) {
    // Comes first because the unit names put behind the values below are taken from the reader.
    reads.RefreshUnitNames();
    LiveValueTexts out;
    out.flow = readScaled(reads, kFlowParam, kFlowRow, reads.units().FlowUnitName);
    out.temperature = readScaled(reads, kTemperatureParam, kTemperatureRow, reads.units().TempUnitName);
    out.total = readScaled(reads, kTotalParam, kTotalRow, reads.units().TotalUnitName);
    const QString elapsed = reads.ReadParamText(kElapsedParam, kElapsedRow);
    // A failed text gets the suffix too; only the flag tells it apart.
    out.elapsedTime = {elapsed + QStringLiteral(" Hr"), !IsFailedReadText(elapsed)};
    return out;
}

LiveValueTexts BlankLiveValues() {
    const QString blanks(6, u' ');
    return {{blanks, false}, {blanks, false}, {blanks, false}, {blanks, false}};
}
