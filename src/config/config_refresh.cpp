#include "config/config_refresh.h"

#include "config/config_lists.h"
#include "config/config_meter.h"
#include "config/gas_selection.h"
#include "context/access_control.h"
#include "context/meter_session.h"
#include "link/meter_link.h"
#include "link/param_reads.h"
#include "link/reply_fields.h"
#include "util/leading_number.h"
#include "util/number_format.h"

#include <algorithm>
#include <limits>

namespace {

constexpr int kRefreshSettleMs = 200;

QString WithUnit(const QString& number, const QString& unit) {
    return number + u' ' + unit;
}

qint32 ToInt32(long long value) {
    return static_cast<qint32>(
        std::clamp<long long>(value, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

// Selects what the meter holds in a list; a value the list has no entry for ends the refresh. -1 selects
// nothing, as a list allows.
QString SelectRead(ScreenChanges& changes, const QString& list, long long entry, qsizetype entries) {
    if (entry < -1 || entry >= entries)
        return QStringLiteral("the meter's value %1 is not an entry of %2 (0 to %3)")
            .arg(entry)
            .arg(list)
            .arg(entries - 1);
    changes.select(list, static_cast<int>(entry));
    return {};
}

} // namespace

qint32 ReadOptionFlags(const ConfigMeter& meter) {
    return ToInt32(ReplyWhole(meter.read(QStringLiteral("R 247")), 6));
}

void ShowOptions(qint32 optionFlags, bool partnerModel, ScreenChanges& changes) {
    const bool pulse = (optionFlags & OptionBits::kPulseOutput) != 0;
    const bool bus = (optionFlags & OptionBits::kSerialBus) != 0;
    changes.show(QStringLiteral("Command_rs485"), !partnerModel && (!pulse || bus));
    changes.show(QStringLiteral("Frame_feq_settings"), pulse);
    changes.show(QStringLiteral("Frame_dig_out_select"), pulse);
}

void ReadFreqValues(const ConfigMeter& meter, ScreenChanges& changes) {
    const auto number = [&](const char* command) {
        return SignedNumberText(ReplyNumber(meter.read(QString::fromLatin1(command)), 6));
    };
    changes.setText(QStringLiteral("Text_maxfreq"), QStringLiteral("Max Freq=") + number("R 030") + " Hz");
    changes.setText(QStringLiteral("Text_maxflo"),
                    QStringLiteral("Max Flow=") + number("R 044") + u' ' + meter.reads.units().FlowUnitName);
    changes.setText(QStringLiteral("Text_pu"), QStringLiteral("Pulse per Unit=") + number("R 114"));
    changes.setText(QStringLiteral("Text_up"), QStringLiteral("Unit per Pulse=") + number("R 115"));
}

CfgScreen ReadCfgScreen(const ConfigMeter& meter) {
    CfgScreen out;
    ScreenChanges& changes = out.changes;
    const CurrentUnits& units = meter.reads.units();
    const auto reply = [&](const char* command) { return meter.read(QString::fromLatin1(command)); };
    const auto number = [&](const char* command, int length = -1) {
        return ReplyNumber(reply(command), 6, length);
    };
    const auto fail = [&](QString error) {
        out.error = std::move(error);
        return out;
    };

    meter.link.WaitMs(kRefreshSettleMs);

    changes.select(QStringLiteral("Combo_flo_unit"), units.FlowUnitIndex);
    changes.select(QStringLiteral("Combo_temp_unit"), units.TempUnitIndex);
    changes.select(QStringLiteral("Combo_press_unit"), units.PressUnitIndex);

    const bool partner = meter.identity.partnerModel();
    changes.show(QStringLiteral("Frame_display_select"), !partner);
    if (!partner) {
        const qsizetype lines = ConfigLists::DisplayLine().size();
        const struct {
            const char* command;
            const char* list;
            qsizetype entries;
        } kDisplay[] = {{"R 052", "Combo_dsp1l1", lines},
                        {"R 053", "Combo_dsp1l2", lines},
                        {"R 054", "Combo_dsp2l1", lines},
                        {"R 055", "Combo_dsp2l2", lines},
                        {"R 056", "Combo_dsp_alt", ConfigLists::DisplayAlternate().size()}};
        for (const auto& row : kDisplay) {
            // One character: the display codes are single digits.
            if (QString error = SelectRead(changes, QString::fromLatin1(row.list),
                                           RoundHalfEven(number(row.command, 1)), row.entries);
                !error.isEmpty())
                return fail(error);
        }
    }

    changes.setText(QStringLiteral("Text_cutoff"),
                    WithUnit(SignedNumberText(number("R 029")), units.FlowUnitName));
    changes.setText(QStringLiteral("Text_pipe_id"),
                    WithUnit(FormatNumber(number("R 032"), u"0.###"), units.PipeSizeUnitName));
    changes.setText(QStringLiteral("Text_pressure"),
                    WithUnit(FormatNumber(number("R 035"), u"0.##"), units.PressUnitName));
    changes.setText(QStringLiteral("Text_ref_temp"),
                    WithUnit(FormatNumber(number("R 037", 10), u"0.##"), units.TempUnitName));
    changes.setText(QStringLiteral("Text_filter"),
                    FormatNumber(number("R 300"), u"0.0") + QStringLiteral(" Sec"));
    changes.setText(QStringLiteral("Text_density"),
                    FormatNumber(number("R 043"), u"0.###") + QStringLiteral(" Kg/M3"));
    changes.setText(QStringLiteral("Text_serial_nb"), ReplyText(reply("R 034"), 6).toString());
    changes.setText(QStringLiteral("Text_mb_sn"), ReplyText(reply("R 391"), 6).toString());
    changes.setText(QStringLiteral("Text_bb_sn"), ReplyText(reply("R 392"), 6).toString());
    changes.setText(QStringLiteral("Text_sns_sn"), ReplyText(reply("R 393"), 6).toString());
    changes.setText(QStringLiteral("Text_hiflolmt"),
                    WithUnit(SignedNumberText(number("R 102")), units.FlowUnitName));
    changes.setText(QStringLiteral("Text_loflolmt"),
                    WithUnit(SignedNumberText(number("R 103")), units.FlowUnitName));
    changes.setText(QStringLiteral("Text_hitmplmt"),
                    WithUnit(SignedNumberText(number("R 104", 10)), units.TempUnitName));
    changes.setText(QStringLiteral("Text_lotmplmt"),
                    WithUnit(SignedNumberText(number("R 105", 10)), units.TempUnitName));

    const long long dataSelect = ReplyWhole(reply("R 31"), 5);
    if (QString error = SelectRead(changes, QStringLiteral("Combo_420_data_select"), dataSelect,
                                   ConfigLists::DataSelect420().size());
        !error.isEmpty())
        return fail(error);
    const QString& outputUnit = dataSelect != 0 ? units.TempUnitName : units.FlowUnitName;
    changes.setText(QStringLiteral("Text_20maFlo"), WithUnit(SignedNumberText(number("R 025")), outputUnit));
    changes.setText(QStringLiteral("Text_4maFlo"), WithUnit(SignedNumberText(number("R 026")), outputUnit));
    if (QString error = SelectRead(changes, QStringLiteral("Combo_namur"),
                                   RoundHalfEven(ReplyNumber(reply("R 249"), 7, 1)),
                                   ConfigLists::FaultAction420().size());
        !error.isEmpty())
        return fail(error);
    const long long digitalOutput = ReplyWhole(reply("R 243"), 6);
    if (QString error = SelectRead(changes, QStringLiteral("cmbOutputSelect"), digitalOutput,
                                   ConfigLists::OutputSelect().size());
        !error.isEmpty())
        return fail(error);

    // The pulse type is offered only to the master password, and only while the output gives pulses.
    const bool pulseType = digitalOutput == ConfigLists::kPulseOutput &&
                           meter.access.ConfigAccessMode == AccessControl::kMasterAccess;
    changes.show(QStringLiteral("Combo_pulse_type"), pulseType);
    if (pulseType && number("R 117") != 0) {
        changes.select(QStringLiteral("Combo_pulse_type"), 1);
        changes.show(QStringLiteral("Text_pulse_width"), true);
        changes.setText(QStringLiteral("Text_pulse_width"), QStringLiteral("Pulse width =") +
                                                                GeneralNumberText(number("R 116")) +
                                                                QStringLiteral(" Ms"));
    } else {
        if (pulseType)
            changes.select(QStringLiteral("Combo_pulse_type"), 0);
        changes.show(QStringLiteral("Text_pulse_width"), false);
    }

    ReadFreqValues(meter, changes);
    changes.setText(QStringLiteral("Text_main_version"),
                    QStringLiteral("Firmware Version: ") + ReplyText(reply("R 23"), 6).toString());
    // The user password is shown by its length only, never in clear.
    changes.setText(QStringLiteral("Text_pswd"), QString(ReplyText(reply("R 042"), 6).size(), u'*'));

    out.gasListUpdating = true;
    if (QString error = ReadGasSelection(meter, changes); !error.isEmpty())
        return fail(error);
    out.gasListUpdating = false;

    out.optionFlags = ReadOptionFlags(meter);
    ShowOptions(*out.optionFlags, partner, changes);
    changes.show(QStringLiteral("Command_details"), meter.access.EngineeringMode);
    changes.show(QStringLiteral("Frame_feq_settings"), digitalOutput == ConfigLists::kPulseOutput);
    return out;
}
