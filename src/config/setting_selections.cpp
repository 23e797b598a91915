/*
 * Turns a list's name and a chosen position into the "S" command that sets one meter parameter. A
 * table row links the list to its parameter, and the position is checked against the length of
 * that list before a code is made from it. A position without a code sends nothing. After a unit
 * change the units are read back, so the caller gets what the meter holds instead of what was
 * picked.
 */
#include "config/setting_selections.h"

#include "config/config_lists.h"
#include "config/config_meter.h"
#include "link/meter_units.h"
#include "link/param_reads.h"

#include <QList>

namespace {

const QList<SettingSelection>& Selections() {
    // Built on the first call and kept for the whole run, so the pointers FindSettingSelection
    // gives out stay valid.
    static const QList<SettingSelection> selections = {
        {QStringLiteral("Combo_flo_unit"), 22, SelectionThen::UnitChange},
        {QStringLiteral("Combo_temp_unit"), 38, SelectionThen::UnitChange},
        {QStringLiteral("Combo_press_unit"), 36, SelectionThen::UnitChange},
        {QStringLiteral("cmbOutputSelect"), 243, SelectionThen::Refresh},
        // The 4-20 mA lists write even during the load and stay enabled while they do.
        {QStringLiteral("Combo_420_data_select"), 31, SelectionThen::Refresh, false, false},
        {QStringLiteral("Combo_namur"), 249, SelectionThen::Refresh, false, false},
        {QStringLiteral("Combo_pulse_type"), 117, SelectionThen::Refresh},
        {QStringLiteral("Combo_dsp1l1"), 52, SelectionThen::Nothing},
        {QStringLiteral("Combo_dsp1l2"), 53, SelectionThen::Nothing},
        {QStringLiteral("Combo_dsp2l1"), 54, SelectionThen::Nothing},
        {QStringLiteral("Combo_dsp2l2"), 55, SelectionThen::Nothing},
        {QStringLiteral("Combo_dsp_alt"), 56, SelectionThen::Nothing},
    };
    return selections;
}

int EntryCount(const QString& list) {
    const std::pair<const char*, QStringList> lists[] = {
        {"Combo_flo_unit", ConfigLists::FlowUnits()},
        {"Combo_temp_unit", ConfigLists::TempUnits()},
        {"Combo_press_unit", ConfigLists::PressUnits()},
        {"cmbOutputSelect", ConfigLists::OutputSelect()},
        {"Combo_420_data_select", ConfigLists::DataSelect420()},
        {"Combo_namur", ConfigLists::FaultAction420()},
        {"Combo_pulse_type", ConfigLists::PulseType()},
        {"Combo_dsp_alt", ConfigLists::DisplayAlternate()},
    };
    for (const auto& [name, entries] : lists)
        if (list == QLatin1String(name))
            return int(entries.size());
    // The four display line lists, Combo_dsp1l1 to Combo_dsp2l2, share one set of entries and end
    // here. So does any other name missing above: a new row in Selections() with entries of its
    // own needs a line here too, or its positions are checked against the wrong length.
    return int(ConfigLists::DisplayLine().size());
}

} // namespace

const SettingSelection* FindSettingSelection(const QString& list) {
    for (const SettingSelection& selection : Selections())
        if (selection.list == list)
            return &selection;
    return nullptr;
}

int SelectionCode(const SettingSelection& selection, int position) {
    // A Qt combo box with no current entry reports -1, which is turned away here like a position
    // past the end.
    if (position < 0 || position >= EntryCount(selection.list))
        return -1;
    return selection.parameter == 22 ? FlowUnitIndexToCode(position) : position;
}

QString SelectionCommand(const SettingSelection& selection, int position) {
    // Position 2 of the parameter 38 list gives "S 38 2". The position is not checked here: one
    // outside the list would give "S 38 -1", so test SelectionCode first, as WriteSelection does.
    return QStringLiteral("S %1 %2").arg(selection.parameter).arg(SelectionCode(selection, position));
}

void WriteSelection(const ConfigMeter& meter, const SettingSelection& selection, int position) {
    if (SelectionCode(selection, position) >= 0)
        meter.write(SelectionCommand(selection, position));
}

int ChangeUnit(const ConfigMeter& meter, const SettingSelection& selection, int position) {
    WriteSelection(meter, selection, position);
    // Must follow the write; read earlier, the units would still be the old ones.
    meter.reads.RefreshUnitNames();
    const CurrentUnits& units = meter.reads.units();
    switch (selection.parameter) {
    case 22:
        return units.FlowUnitIndex;
    case 38:
        return units.TempUnitIndex;
    // Pressure, parameter 36, is the one unit row left; a row of any other kind would also get the
    // pressure entry.
    default:
        return units.PressUnitIndex;
    }
}

QString GasChoiceCommand(int gasCode) {
    return QStringLiteral("S 28 ") + QString::number(gasCode);
}

void WriteGasChoice(const ConfigMeter& meter, int gasCode) {
    meter.write(GasChoiceCommand(gasCode));
}
