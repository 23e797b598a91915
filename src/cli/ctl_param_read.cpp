/*
 * Reads one parameter from the meter and turns the reply into a name, unit, raw value and display
 * text, using the catalogue's definition where there is one. ReadCtlParam fills the struct and
 * json() presents it, with MeterNumber deciding whether the value is also given as a number. The
 * remaining functions check a typed parameter number and compare a written value with the kept
 * one.
 */
#include "cli/ctl_param_read.h"

#include "catalogue/param_catalogue.h"
#include "config/backup_line.h"
#include "config/config_meter.h"
#include "config/service_list_reads.h"
#include "config/setting_editors.h"
#include "link/param_reads.h"
#include "link/reply_fields.h"

#include <QJsonValue>

#include <charconv>

namespace {

const QString kNoReply = QStringLiteral("no_resp/");

} // namespace

QJsonObject CtlParamRead::json() const {
    // "parameter" holds the parameter's number, while "number", added below only for a finite
    // value, holds the value itself.
    QJsonObject object{{QStringLiteral("parameter"), number}, {QStringLiteral("name"), name},
                       {QStringLiteral("replied"), replied},  {QStringLiteral("reply"), reply},
                       {QStringLiteral("text"), text},        {QStringLiteral("unit"), unit},
                       {QStringLiteral("value"), value}};
    // A number goes in as one, so a script need not parse the text; NaN has no JSON form and stays text.
    if (const std::optional<double> n = MeterNumber(value); n && std::isfinite(*n))
        object.insert(QStringLiteral("number"), *n);
    return object;
}

CtlParamRead ReadCtlParam(const ConfigMeter& meter, const Catalogue& catalogue, int number) {
    CtlParamRead read;
    read.number = number;
    read.reply = meter.read(ServiceReadCommand(number));
    read.replied = !read.reply.isEmpty();
    const ParamDef* param = catalogue.param(number);
    ParamDef fallback;
    fallback.Number = number;
    const ParamDef& def = param ? *param : fallback;
    read.name = def.Name;
    bool unitInText = false; // the catalogue's format puts its unit in the text itself
    if (const std::optional<QString> unit = ParamUnitOf(def.UnitKind, def.UnitText, meter.reads.units())) {
        read.unit = *unit;
        unitInText = true;
    } else {
        read.unit = SettingUnitOf(number, meter.reads.units());
    }
    // Name and unit are already set here, so a read without a reply still carries them; value
    // stays empty.
    if (!read.replied) {
        read.text = kNoReply;
        return read;
    }
    read.value = ReplyValue(read.reply).toString();
    // Beyond the catalogue there is no format to apply: the value as the meter gave it.
    read.text =
        param ? ServiceParamText(read.reply, def, meter.reads.units()).trimmed() : read.value.trimmed();
    if (!unitInText && !read.unit.isEmpty())
        read.text += u' ' + read.unit;
    return read;
}

std::optional<double> MeterNumber(const QString& text) {
    const QByteArray bytes = text.trimmed().toLatin1();
    double number = 0;
    const auto [end, error] = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), number);
    // The whole text must be used up: "0.5" passes, while "12 kg" stops early and gives nothing,
    // as do an empty text and "1e999", which is out of range.
    if (error != std::errc() || end != bytes.constData() + bytes.size() || bytes.isEmpty())
        return std::nullopt;
    return number;
}

bool ParseParamNumber(const QString& text, int& number) {
    bool ok = false;
    // Base 10 reads "029" as 29. The number is stored even when the result is false: 701 is
    // written to it but refused.
    number = text.toInt(&ok, 10);
    return ok && number >= 0 && number <= kLastProtocolParam;
}

bool KeptAsWritten(const QString& written, const QString& kept) {
    return BackupValuesMatch(written, kept);
}
