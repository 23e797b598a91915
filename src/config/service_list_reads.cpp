/*
 * Turns single parameters of the service window's two lists into meter commands, and the replies
 * into display text. A read builds its command, sends it over the link and, once a reply has come,
 * lets the NaN question run before the text is made with the current units. Settable parameters
 * and live variables take separate paths with their own placeholder texts and unit rules. The
 * functions at the end work out how long the lists are and which slot a grid row stands for, going
 * by the "END" name.
 */
#include "config/service_list_reads.h"

#include "config/config_meter.h"
#include "link/meter_link.h"
#include "link/meter_units.h"
#include "link/param_reads.h"
#include "link/reply_fields.h"
#include "util/leading_number.h"
#include "util/number_format.h"

#include <QRegularExpression>

namespace {

// Both no-reply texts are prefixes: whatever the failed exchange left in the reply is appended
// after the slash.
const QString kNoReply = QStringLiteral("no_resp/");
const QString kNoVariableReply = QStringLiteral("No resp/");
const QString kNoValue = QStringLiteral("????");
const QString kNoVariableValue = QStringLiteral("----");

} // namespace

namespace {

// A text that is a number as a whole, blanks around it aside ("12.5", "-3", "1E+16"); a unit or a word
// after it makes it text.
bool IsNumericText(const QString& text) {
    // Static, so the pattern is compiled once and not for each variable of each scan.
    static const QRegularExpression number(
        QStringLiteral(R"(^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\s*$)"));
    return number.match(text).hasMatch();
}

QString NumberText(double value, const QString& pattern) {
    return pattern.isEmpty() ? GeneralNumberText(value) : FormatNumber(value, pattern);
}

} // namespace

// Zeros fill up to three digits but nothing is cut: 7 gives "R 007" and 1234 gives "R 1234". The
// carriage return is left to the callers, because the recording is given the command without it.
QString ServiceReadCommand(qint32 number) {
    return QStringLiteral("R %1").arg(number, 3, 10, QLatin1Char('0'));
}

QString ServiceParamText(const QString& reply, const ParamDef& param, const CurrentUnits& units) {
    const qsizetype start = ValueBlank(reply);
    if (start < 0 || start + 1 >= reply.size())
        return kNoValue;
    // The cut starts at the blank itself, so a text parameter comes back with its leading blank.
    // ServiceVariableText cuts one character later.
    const QString valueText = reply.mid(start);
    if (param.ValueFormat == QLatin1String("%s"))
        return valueText;
    // A reply containing "Nan" still passes through here, but the number and the unit are then
    // both replaced by the bare word.
    QString text = NumberText(LeadingNumber(valueText), param.DisplayFormat);
    if (const std::optional<QString> unit = ParamUnitOf(param.UnitKind, param.UnitText, units))
        text += u' ' + *unit;
    // The meter's other spelling marks a value it could not compute.
    if (reply.contains(QLatin1String("Nan")))
        text = QStringLiteral("NaN");
    return text;
}

QString ReadServiceParam(const ConfigMeter& meter, const ParamDef& param) {
    QString reply;
    const QString command = ServiceReadCommand(param.Number);
    if (!meter.link.MeterTransact(command + u'\r', reply))
        return kNoReply + reply;
    // The list's read after a write is that write's read-back.
    meter.recording().noteRead(meter.link, command, reply);
    // Comes before the text is made, with the untouched reply; a failed exchange has already
    // returned and asks nothing.
    meter.reads.askAboutNan(param.Number, reply);
    return ServiceParamText(reply, param, meter.reads.units());
}

QString ServiceVariableText(const QString& reply, const DisplayRowDef& row, const CurrentUnits& units) {
    const qsizetype start = ValueBlank(reply);
    // An echo with nothing after its blank holds no value either, and is shown as such rather than as a
    // bare unit.
    if (start < 0 || start + 1 >= reply.size())
        return kNoVariableValue;
    const QString valueText = reply.mid(start + 1);
    const double value = LeadingNumber(valueText);
    QString text;
    // Without a pattern the leading number is shown even when words follow it. With one, only a
    // reply that is a number as a whole is formatted: "12.5" goes through the pattern, while "12.5
    // abc" is shown as received.
    if (row.DisplayFormat.isEmpty())
        text = GeneralNumberText(value);
    else
        text = IsNumericText(valueText) ? FormatNumber(value, row.DisplayFormat) : valueText;
    // A pressure variable is shown without a unit, unlike a pressure parameter in
    // ServiceParamText.
    if (row.UnitKind != UnitKinds::Pressure)
        if (const std::optional<QString> unit = ParamUnitOf(row.UnitKind, row.UnitText, units))
            text += u' ' + *unit;
    return text;
}

ServiceVariableCells ReadServiceVariable(const ConfigMeter& meter, const DisplayRowDef& row) {
    ServiceVariableCells cells;
    cells.row = row.GridRow;
    cells.nameColumn = row.GridCol;
    cells.name = row.Name;
    // A row without a name shows its value in the name's place.
    cells.valueColumn = row.Name.isEmpty() ? row.GridCol : row.GridCol + 1;
    QString reply;
    // Name and columns are filled in before the exchange, so a failed read still lands in the
    // right cell. Unlike ReadServiceParam, this read is not noted in the recording.
    if (!meter.link.MeterTransact(ServiceReadCommand(row.Number) + u'\r', reply)) {
        cells.value = kNoVariableReply + reply;
        return cells;
    }
    meter.reads.askAboutNan(row.Number, reply);
    cells.value = ServiceVariableText(reply, row, meter.reads.units());
    return cells;
}

void WriteServiceParam(const ConfigMeter& meter, qint32 number, const QString& typed) {
    // The typed text is appended unchecked and unformatted, after the same three-digit padding as
    // the read.
    std::ignore = meter.write(QStringLiteral("S %1 ").arg(number, 3, 10, QLatin1Char('0')) + typed);
}

int ServiceParamCount(const ServiceLists& lists) {
    int count = 0;
    // The bound is tested before the slot is looked at, so a list without an end marker counts as
    // kParamSlots long and is not read past its end.
    while (count < ServiceLists::kParamSlots && lists.ServiceParamList[count].Name != QLatin1String("END"))
        ++count;
    return count;
}

QList<DisplayRowDef> ServiceVariables(const ServiceLists& lists) {
    QList<DisplayRowDef> rows;
    // Slots 0 and 1 are skipped without a look, so an "END" there would not stop the scan. Rows
    // with an empty name are kept, since their value still has to be shown.
    for (int slot = kServiceGridFirstRow; slot < ServiceLists::kVariableSlots; ++slot) {
        const DisplayRowDef& row = lists.ServiceVariableRows[slot];
        if (row.Name == QLatin1String("END"))
            break;
        rows << row;
    }
    return rows;
}

std::optional<int> ServiceSlotAtRow(const ServiceLists& lists, int gridRow) {
    // Row 2 gives slot 0 and row 5 gives slot 3. With three parameters only slots 0 to 2 exist, so
    // row 5 gives nothing; rows 0 and 1 come out negative and are refused too.
    const int slot = gridRow - kServiceGridFirstRow;
    if (slot < 0 || slot >= ServiceParamCount(lists))
        return std::nullopt;
    return slot;
}
