/*
 * Reads the meter's settings one by one and collects in ScreenChanges what the configuration
 * window is to show. ReadCfgScreen goes through the setting rows in order, and ShowRow turns each
 * reply into a text, a masked text or a list selection. RowsRead carries two list values forward,
 * since the unit of one kind of row and the pulse width depend on them; those lists must come
 * before the rows that use them. When a list value has no entry the refresh ends, and the changes
 * collected so far are returned with the error.
 */
#include "config/config_refresh.h"

#include "config/config_lists.h"
#include "config/config_meter.h"
#include "config/gas_selection.h"
#include "config/setting_rows.h"
#include "context/access_control.h"
#include "context/meter_session.h"
#include "link/meter_link.h"
#include "link/meter_units.h"
#include "link/param_reads.h"
#include "link/reply_fields.h"
#include "util/number_format.h"

#include <algorithm>
#include <limits>

namespace {

constexpr int kRefreshSettleMs = 200;

// Values out of range are held at the nearest limit instead of wrapping around: 3000000000 becomes
// 2147483647.
qint32 ToInt32(long long value) {
    return static_cast<qint32>(
        std::clamp<long long>(value, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

// Selects what the meter holds in a list; a value the list has no entry for ends the refresh. -1 selects
// nothing, as a list allows.
QString SelectRead(ScreenChanges& changes, const QString& list, long long entry, qsizetype entries) {
    // In a list of 3 entries, -1 to 2 pass and 3 gives the error with the range 0 to 2. The check
    // comes before the cast to int, so a huge value cannot turn into a valid position by being cut
    // short.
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
    // For a full model the button is hidden only when the pulse bit is set without the bus bit:
    // flags 1 hide it, while 0, 4 and 5 show it.
    changes.show(QStringLiteral("Command_rs485"), !partnerModel && (!pulse || bus));
    changes.show(QStringLiteral("Frame_feq_settings"), pulse);
    changes.show(QStringLiteral("Frame_dig_out_select"), pulse);
}

namespace {

// What the refresh has read so far that a later row depends on.
struct RowsRead {
    long long loopOutputData = 0; // the 4-20 mA output's data select: 0 flow, otherwise temperature
    // Stays at -1, which matches no output, until the digital output list has been read.
    long long digitalOutput = -1;
};

QString UnitOf(const SettingRow& row, const CurrentUnits& units, const RowsRead& read) {
    // A row that follows the loop output changes to the temperature unit once the data select was
    // read as anything but 0. Until then the row's own unit applies.
    const qint32 kind =
        row.unitFollowsLoopOutput && read.loopOutputData != 0 ? UnitKinds::Temperature : row.unitKind;
    return ParamUnitOf(kind, QString(), units).value_or(QString());
}

QString NumberText(const SettingRow& row, double number) {
    // The pattern is dereferenced to see whether it is empty, so a row without one needs an empty
    // string and not a null pointer.
    return *row.pattern ? FormatNumber(number, QString::fromLatin1(row.pattern)) : SignedNumberText(number);
}

// The pulse type is offered only to the master password, and only while the output gives pulses; its width
// is read and shown only when the type is not the fixed one.
void ShowPulseWidth(const ConfigMeter& meter, const SettingRow& row, const RowsRead& read,
                    ScreenChanges& changes) {
    const bool pulseType = read.digitalOutput == ConfigLists::kPulseOutput &&
                           meter.access.ConfigAccessMode == AccessControl::kMasterAccess;
    changes.show(QStringLiteral("Combo_pulse_type"), pulseType);
    const QString control = row.name();
    // The meter is asked for the type only when the type is offered. Any value but 0 selects entry
    // 1 and shows the width; 0, which is also what an unanswered read gives, selects entry 0 and
    // hides it.
    if (pulseType && ReplyNumber(meter.read(QStringLiteral("R 117")), 6) != 0) {
        changes.select(QStringLiteral("Combo_pulse_type"), 1);
        changes.show(control, true);
        const double width = ReplyNumber(meter.read(QString::fromLatin1(row.read)), row.position, row.length);
        changes.setText(control, QString::fromLatin1(row.prefix) + GeneralNumberText(width) +
                                     QString::fromLatin1(row.suffix));
    } else {
        if (pulseType)
            changes.select(QStringLiteral("Combo_pulse_type"), 0);
        changes.show(control, false);
    }
}

// Shows the meter's value of a box's row; a list's value is selected and kept for the rows after it.
QString ShowRow(const ConfigMeter& meter, const SettingRow& row, RowsRead& read, ScreenChanges& changes) {
    // Handled before the common read below, so the width is not requested from the meter when it
    // stays hidden.
    if (row.kind == RowKind::PulseWidth) {
        ShowPulseWidth(meter, row, read, changes);
        return {};
    }
    const QString reply = meter.read(QString::fromLatin1(row.read));
    const QString control = row.name();
    const QString prefix = QString::fromLatin1(row.prefix);
    const QString suffix = QString::fromLatin1(row.suffix);
    switch (row.kind) {
    case RowKind::Number: {
        QString text = prefix + NumberText(row, ReplyNumber(reply, row.position, row.length));
        if (row.unitKind != UnitKinds::None)
            text += u' ' + UnitOf(row, meter.reads.units(), read);
        changes.setText(control, text + suffix);
        return {};
    }
    case RowKind::Text:
        changes.setText(control, prefix + ReplyText(reply, row.position, row.length).toString() + suffix);
        return {};
    case RowKind::Masked:
        // One asterisk for each character: the length can be seen in the window, but the text
        // itself does not get into the changes.
        changes.setText(control, QString(ReplyText(reply, row.position, row.length).size(), u'*'));
        return {};
    case RowKind::List: {
        const long long entry = ReplyWhole(reply, row.position, row.length);
        // These two values are kept for later rows, the data select for UnitOf and the digital
        // output for ShowPulseWidth.
        if (control == QLatin1String("Combo_420_data_select"))
            read.loopOutputData = entry;
        else if (control == QLatin1String("cmbOutputSelect"))
            read.digitalOutput = entry;
        return SelectRead(changes, control, entry, row.entries().size());
    }
    case RowKind::PulseWidth:
        break; // shown above, by its own rule
    }
    return {};
}

} // namespace

void ReadFreqValues(const ConfigMeter& meter, ScreenChanges& changes) {
    // Starts afresh, so the rows here are shown as if the data select were 0 and no digital output
    // had been read.
    RowsRead read;
    for (const SettingRow* row : RowsAt(RowPlace::PulseScaling))
        ShowRow(meter, *row, read, changes);
}

CfgScreen ReadCfgScreen(const ConfigMeter& meter) {
    CfgScreen out;
    ScreenChanges& changes = out.changes;
    const CurrentUnits& units = meter.reads.units();

    meter.link.WaitMs(kRefreshSettleMs);

    // The unit selections come from the reader's current units, which the number rows below also
    // use for their unit texts.
    changes.select(QStringLiteral("Combo_flo_unit"), units.FlowUnitIndex);
    changes.select(QStringLiteral("Combo_temp_unit"), units.TempUnitIndex);
    changes.select(QStringLiteral("Combo_press_unit"), units.PressUnitIndex);

    const bool partner = meter.identity.partnerModel();
    changes.show(QStringLiteral("Frame_display_select"), !partner);
    RowsRead read;
    for (const SettingRow& row : SettingRows()) {
        // The row is passed over before its read, so a partner model is not asked for a setting it
        // does not show.
        if (row.fullModelOnly && partner)
            continue;
        if (QString error = ShowRow(meter, row, read, changes); !error.isEmpty()) {
            out.error = std::move(error);
            return out;
        }
    }

    // Cleared only after the gas selection has succeeded, so the early return below leaves it
    // true.
    out.gasListUpdating = true;
    if (QString error = ReadGasSelection(meter, changes); !error.isEmpty()) {
        out.error = std::move(error);
        return out;
    }
    out.gasListUpdating = false;

    out.optionFlags = ReadOptionFlags(meter);
    ShowOptions(*out.optionFlags, partner, changes);
    changes.show(QStringLiteral("Command_details"), meter.access.EngineeringMode);
    // Has to come after ShowOptions, which sets the same frame by the option bit. This later
    // change lets the chosen output decide: with the pulse hardware fitted but an alarm selected,
    // the frame is hidden.
    changes.show(QStringLiteral("Frame_feq_settings"), read.digitalOutput == ConfigLists::kPulseOutput);
    return out;
}
