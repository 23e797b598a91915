/*
 * Turns meter replies into the texts of the live page. ReadProcessVariables describes a numeric
 * value as a ValueRow, and ValueText makes the shown text from the reply; the alarm status and
 * elapsed time are put together separately. The password level has two sources: ReadPasswordLevel
 * asks the meter, while AccessAtFirstActivation works from the password held and the settings
 * alone.
 */
#include "config/process_values.h"

#include "config/config_meter.h"
#include "context/access_codes.h"
#include "context/access_control.h"
#include "context/meter_session.h"
#include "link/param_reads.h"
#include "link/reply_fields.h"
#include "util/number_format.h"

namespace {

const QString kNoResponse = QStringLiteral("no response");

// One numeric process value: the read, its start position, the pattern and what follows the number.
struct ValueRow {
    QString command;
    int position;
    // A view that owns nothing, so it must point to text that outlives the row, as the literals
    // here do. Empty means FormatDecimals instead of a pattern.
    QStringView pattern;
    QString control;
    // Carries its own leading space, since ValueText appends it directly.
    QString suffix;
};

QString ValueText(const QString& reply, const ValueRow& row) {
    if (reply.isEmpty())
        return kNoResponse;
    const QString field = ReplyText(reply, row.position).trimmed().toString();
    // Tested before the conversion to a number, and after trimming, so that padding can't hide the
    // mark: "  nan" with suffix " V" shows "NaN V". An empty reply has already returned without a
    // unit.
    if (field.startsWith(QLatin1String("NaN"), Qt::CaseInsensitive))
        return QStringLiteral("NaN") + row.suffix;
    const double value = ReplyNumber(reply, row.position);
    return (row.pattern.isEmpty() ? FormatDecimals(value) : FormatNumber(value, row.pattern)) + row.suffix;
}

} // namespace

ScreenChanges ReadProcessVariables(const ConfigMeter& meter) {
    ScreenChanges changes;
    const CurrentUnits& units = meter.reads.units();
    const bool mk3 = meter.identity.MeterVersionText.contains(QLatin1String("MK3"));
    const auto show = [&](const ValueRow& row) {
        changes.setText(row.control, ValueText(meter.read(row.command), row));
    };

    // MK3 meters are asked for another parameter, but the start position, pattern and control stay
    // the same.
    show({mk3 ? QStringLiteral("R 234") : QStringLiteral("R 015"), 6, u"0.00000", QStringLiteral("Text_csv"),
          QStringLiteral(" V")});
    // Taken as text, so it bypasses ValueText and its handling of empty replies and NaN.
    changes.setText(QStringLiteral("Text_elapsed"),
                    meter.reads.ReadParamText(21, 14) + QStringLiteral(" Hrs"));
    show({QStringLiteral("R 007"), 5, u"0.##", QStringLiteral("Text_vel"), u' ' + units.VelocityUnitName});
    show({QStringLiteral("R 000"), 5, u"0.###", QStringLiteral("Text_flo_eng"), u' ' + units.FlowUnitName});
    // The total is read as the meter writes it, with a point, whatever the user's locale.
    show({QStringLiteral("R 020"), 5, {}, QStringLiteral("Text_total"), u' ' + units.TotalUnitName});
    show({QStringLiteral("R 012"), 6, u"0.##", QStringLiteral("Text_temp"), u' ' + units.TempUnitName});

    const QString status = meter.read(QStringLiteral("R 013"));
    changes.setText(QStringLiteral("Text_alarm"),
                    status.isEmpty() ? QStringLiteral("Alarm=no response")
                                     : QStringLiteral("Alarm:") + ReplyText(status, 6).toString());
    return changes;
}

AlarmLabels ReadConfigAlarms(const ConfigMeter& meter) {
    // The reply's emptiness is passed on as a separate flag, next to the text itself.
    const QString reply = meter.read(QStringLiteral("R 106"));
    return DecodeAlarms(!reply.isEmpty(), reply, AlarmWording::Config);
}

QString ReadPasswordLevel(const ConfigMeter& meter) {
    return QStringLiteral("Password Level:") +
           QString::number(ReplyWhole(meter.read(QStringLiteral("R 017")), 5));
}

FirstAccessView AccessAtFirstActivation(const AccessState& access, const SettingsStore& settings) {
    const bool levelOne = IsAccessCode(settings, AccessCode::LevelOne, access.CurrentPassword);
    // A password that doesn't match the level one code gives 2. This caption has a space after the
    // colon, unlike the one from ReadPasswordLevel.
    return {IsAccessCode(settings, AccessCode::SaveRestore, access.CurrentPassword),
            QStringLiteral("Password Level: ") + (levelOne ? u'1' : u'2')};
}
