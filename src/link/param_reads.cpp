/*
 * Turns meter replies into numbers, display texts and unit names. A parameter read sends one "R"
 * command through the link, lets the NaN question run on the reply, then parses from the reply's
 * second blank on. Display texts take their unit from units_, whose names stay empty until
 * ReadUnitNames has fetched them, so the units need reading before texts are shown.
 */
#include "link/param_reads.h"

#include "catalogue/param_catalogue.h"
#include "link/meter_link.h"
#include "link/reply_fields.h"
#include "platform/prompter.h"
#include "util/leading_number.h"
#include "util/number_format.h"

namespace {

// ReadParamText's failure texts.
const QString kNoReplyText = QStringLiteral("no_resp/");
const QString kNoValueText = QStringLiteral("????");
const QString kNotANumberText = QStringLiteral("NaN");

} // namespace

ParamReader::ParamReader(MeterLink& link, Prompter& prompter, const Catalogue& catalogue)
    : link_(link), prompter_(prompter), catalogue_(catalogue) {}

// A reply without a second blank counts as failed, just like no reply; one with the blank but no
// number after it gives 0.
double ParamReader::ReadParamValue(int number) {
    QString reply;
    if (!link_.MeterTransact(QStringLiteral("R %1\r").arg(number), reply))
        return kReadFailed;
    askAboutNan(number, reply);
    const qsizetype start = ValueBlank(reply);
    if (start < 0 || start >= reply.size())
        return kReadFailed;
    return LeadingNumber(QStringView(reply).mid(start));
}

// meterValue is written only when a value is parsed as a number; a missing reply, a missing value
// or a "%s" parameter leaves it untouched, so it needs a starting value.
QString ParamReader::ReadParamText(int number, int displayRow, double* meterValue) {
    QString reply;
    if (!link_.MeterTransact(QStringLiteral("R %1\r").arg(number, 3, 10, QLatin1Char('0')), reply))
        return kNoReplyText + reply;
    askAboutNan(number, reply);

    QString result = kNoValueText;
    const qsizetype start = ValueBlank(reply);
    if (start >= 0) {
        const QString valueText = reply.mid(start);
        const ParamDef* param = catalogue_.param(number);
        if (param && param->ValueFormat == QLatin1String("%s")) {
            result = valueText;
        } else {
            const double value = LeadingNumber(valueText);
            if (meterValue)
                *meterValue = value;
            const DisplayRowDef* row = catalogue_.displayRow(displayRow);
            const QString pattern = row ? row->DisplayFormat : QString();
            result = pattern.isEmpty() ? GeneralNumberText(value) : FormatNumber(value, pattern);
            if (row && row->UnitKind >= UnitKinds::Flow && row->UnitKind <= UnitKinds::Pressure)
                result += u' ' + unitFor(displayRow, row->UnitKind);
        }
    }
    // The meter's other spelling marks a value it could not compute; that one is counted, not asked about.
    if (reply.contains(QLatin1String("Nan"))) {
        // Replaces the text built above, though *meterValue may already hold the number parsed
        // from the same reply.
        result = kNotANumberText;
        link_.countCommError(QStringLiteral(": Nan"));
    }
    return result;
}

// Whatever reply text the link left may follow "no_resp/", so that one is matched by its start and
// the other two as a whole.
bool IsFailedReadText(const QString& text) {
    return text.startsWith(kNoReplyText) || text == kNoValueText || text == kNotANumberText;
}

// Works from the display text, so digits the row's pattern dropped are gone: with two decimals,
// 1.2345 arrives here as 1.23.
QString ParamReader::ReadParamScaled(int number, int displayRow) {
    return ScaledNumberText(LeadingNumber(ReadParamText(number, displayRow)));
}

QString ParamReader::unitFor(int displayRow, qint32 unitKind) const {
    // A fixed text is taken from the parameter table at the display row's index, as the meter's tables
    // pair them.
    const ParamDef* param = unitKind == UnitKinds::FixedText ? catalogue_.param(displayRow) : nullptr;
    return ParamUnitOf(unitKind, param ? param->UnitText : QString(), units_).value_or(QString());
}

void ParamReader::askAboutNan(int number, const QString& reply) {
    if (NanWarningOff || !reply.contains(QLatin1String("NaN")))
        return;
    const QString question = QStringLiteral("Invalid value detected (NaN), Index =") +
                             QString::number(number) +
                             QStringLiteral("     Do you want to disable Nan Detect ?");
    if (prompter_.message(question, kAppTitle, PromptButtons::YesNo) == PromptAnswer::Yes)
        NanWarningOff = true;
}

// In "R 22 15" positions 6 and 7 hold "15". Without a reply, code keeps its previous value.
bool ParamReader::readUnitCode(const char* command, int& code) {
    QString reply;
    if (!link_.MeterTransact(QLatin1String(command), reply))
        return false;
    // The code sits in the two characters after "R nn ".
    code = static_cast<int>(ReplyWhole(reply, 6, 2));
    return true;
}

void ParamReader::RefreshUnitNames() {
    link_.WaitMs(100);
    ReadUnitNames();
}

void ParamReader::ReadUnitNames() {
    const UnitNameTables& tables = catalogue_.units;
    int code = 0;
    // Without a flow reply the other two codes are not asked for; a flow code out of range skips
    // only the flow-related names.
    if (!readUnitCode("R 022\r", code))
        return;
    const int row = FlowUnitCodeToIndex(code);
    if (row >= 0) {
        // The row is at most 24 and is not checked against the table sizes, so each of the four
        // tables needs 25 entries.
        const auto at = static_cast<size_t>(row);
        units_.FlowUnitIndex = row;
        units_.FlowUnitName = tables.FlowUnitNames[at];
        units_.TotalUnitName = tables.TotalUnitNames[at];
        units_.VelocityUnitName = tables.VelocityUnitNames[at];
        units_.PipeSizeUnitName = tables.PipeSizeUnitNames[at];
    }
    // The read must come first in the condition: after a failure, code still holds the flow code.
    if (readUnitCode("R 038\r", code) && code >= 0 && code < static_cast<int>(tables.TempUnitNames.size())) {
        units_.TempUnitIndex = code;
        units_.TempUnitName = tables.TempUnitNames[static_cast<size_t>(code)];
    }
    if (readUnitCode("R 036\r", code) && code >= 0 &&
        code < static_cast<int>(tables.PressureUnitNames.size())) {
        units_.PressUnitIndex = code;
        units_.PressUnitName = tables.PressureUnitNames[static_cast<size_t>(code)];
    }
}
