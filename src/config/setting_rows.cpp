/*
 * Keeps the settings in one constant table and gives it out in two ways: whole, in table order, or
 * as the rows of one place, sorted by slot. An entry names only what departs from SettingRow's
 * defaults; left alone, a row is a number read from position 6 to the end of the reply, placed
 * elsewhere and without an editor. Callers receive a view or pointers into the table, not copies.
 * Refresh order and screen order are therefore independent: moving an entry changes the first,
 * changing its slot changes the second.
 */
#include "config/setting_rows.h"

#include "config/config_lists.h"

#include <algorithm>
#include <array>

namespace {

using enum RowKind;
using enum RowPlace;

// In the refresh's order, which is the meter's reply order the technician knows from the transcript; the
// layout's order is each row's place and slot.
// clang-format off
constexpr std::array kRows = {
    // One character each: the display codes are single digits.
    SettingRow{.control = "Combo_dsp1l1", .kind = List, .read = "R 052", .length = 1,
               .entries = &ConfigLists::DisplayLine, .fullModelOnly = true},
    SettingRow{.control = "Combo_dsp1l2", .kind = List, .read = "R 053", .length = 1,
               .entries = &ConfigLists::DisplayLine, .fullModelOnly = true},
    SettingRow{.control = "Combo_dsp2l1", .kind = List, .read = "R 054", .length = 1,
               .entries = &ConfigLists::DisplayLine, .fullModelOnly = true},
    SettingRow{.control = "Combo_dsp2l2", .kind = List, .read = "R 055", .length = 1,
               .entries = &ConfigLists::DisplayLine, .fullModelOnly = true},
    SettingRow{.control = "Combo_dsp_alt", .kind = List, .read = "R 056", .length = 1,
               .entries = &ConfigLists::DisplayAlternate, .fullModelOnly = true},

    SettingRow{.control = "Text_cutoff", .read = "R 029", .unitKind = UnitKinds::Flow, .place = Settings, .slot = 1,
               .label = "Cutoff:", .prompt = "Enter Cutoff in selected flow unit", .parameter = 29,
               .readBack = "R 029"},
    // The pipe size has an editor of its own: it writes with 8 decimals and shows the meter's echo.
    SettingRow{.control = "Text_pipe_id", .read = "R 032", .pattern = "0.###", .unitKind = UnitKinds::PipeSize,
               .place = Settings, .slot = 0, .label = "Pipe ID:"},
    SettingRow{.control = "Text_pressure", .read = "R 035", .pattern = "0.##", .unitKind = UnitKinds::Pressure,
               .place = Reference, .slot = 2, .label = "Ref.Pressure:", .prompt = "Enter reference pressure",
               .parameter = 35, .readBack = "R 035"},
    SettingRow{.control = "Text_ref_temp", .read = "R 037", .length = 10, .pattern = "0.##",
               .unitKind = UnitKinds::Temperature, .place = Reference, .slot = 1, .label = "Ref.Temp:",
               .prompt = "Reference Temperature", .parameter = 37, .readBack = "R 037", .readBackLength = 10},
    SettingRow{.control = "Text_filter", .read = "R 300", .pattern = "0.0", .suffix = " Sec", .place = Settings,
               .slot = 2, .label = "Filter:", .prompt = "filter (0.1-1.0)", .parameter = 300, .readBack = "R 300",
               .shows = EditorShows::Number},
    SettingRow{.control = "Text_density", .read = "R 043", .pattern = "0.###", .suffix = " Kg/M3",
               .place = Settings, .slot = 3, .label = "Density:"},
    SettingRow{.control = "Text_serial_nb", .kind = Text, .read = "R 034", .place = Settings, .slot = 4,
               .label = "Serial Nb.:", .enabled = false},
    SettingRow{.control = "Text_mb_sn", .kind = Text, .read = "R 391", .place = Settings, .slot = 5,
               .label = "main sn.:", .enabled = false},
    SettingRow{.control = "Text_bb_sn", .kind = Text, .read = "R 392", .place = Settings, .slot = 6,
               .label = " bridge sn.:", .enabled = false},
    SettingRow{.control = "Text_sns_sn", .kind = Text, .read = "R 393", .place = Settings, .slot = 7,
               .label = "Sensor sn.:", .enabled = false},
    SettingRow{.control = "Text_hiflolmt", .read = "R 102", .unitKind = UnitKinds::Flow, .place = AlarmLimits,
               .slot = 0, .label = "High Flow Limit:", .prompt = "Enter Hi Flow Alarm", .parameter = 102,
               .readBack = "R 102"},
    SettingRow{.control = "Text_loflolmt", .read = "R 103", .unitKind = UnitKinds::Flow, .place = AlarmLimits,
               .slot = 1, .label = "Low Flow Limit:", .prompt = "Enter Lo Flow Alarm", .parameter = 103,
               .readBack = "R 103"},
    SettingRow{.control = "Text_hitmplmt", .read = "R 104", .length = 10, .unitKind = UnitKinds::Temperature,
               .place = AlarmLimits, .slot = 2, .label = "High Temp Limit:", .prompt = "Enter Hi Temp Limit",
               .parameter = 104, .readBack = "R 104"},
    SettingRow{.control = "Text_lotmplmt", .read = "R 105", .length = 10, .unitKind = UnitKinds::Temperature,
               .place = AlarmLimits, .slot = 3, .label = "Low Temp Limit:", .prompt = "Enter Lo Temp Limit",
               .parameter = 105, .readBack = "R 105 "},

    SettingRow{.control = "Combo_420_data_select", .kind = List, .read = "R 31", .position = 5,
               .entries = &ConfigLists::DataSelect420},
    // The editors ask for and show flow, as their prompts say.
    SettingRow{.control = "Text_20maFlo", .read = "R 025", .unitKind = UnitKinds::Flow,
               .unitFollowsLoopOutput = true, .place = Output420, .slot = 0, .label = "20 mA",
               .prompt = "Enter 20 ma value for flow", .title = "ALV7300View", .parameter = 25,
               .readBack = "R 025"},
    SettingRow{.control = "Text_4maFlo", .read = "R 026", .unitKind = UnitKinds::Flow,
               .unitFollowsLoopOutput = true, .place = Output420, .slot = 1, .label = "4 mA",
               .prompt = "Enter 4 ma value for flow", .parameter = 26, .readBack = "R 026"},
    SettingRow{.control = "Combo_namur", .kind = List, .read = "R 249", .position = 7, .length = 1,
               .entries = &ConfigLists::FaultAction420},
    SettingRow{.control = "cmbOutputSelect", .kind = List, .read = "R 243", .entries = &ConfigLists::OutputSelect},
    SettingRow{.control = "Text_pulse_width", .kind = PulseWidth, .read = "R 116", .prefix = "Pulse width =",
               .suffix = " Ms", .prompt = "Pulse width in  5 Ms increment, mininum 5 ", .title = "",
               .parameter = 116, .readBack = "R 116", .readBackLength = 10, .shows = EditorShows::PulseWidth,
               .then = EditorThen::CfgScreen},

    // The pulse scaling, read again on its own after each of its editors. The maximum frequency is read
    // back but not shown: the frequency values that follow show it.
    SettingRow{.control = "Text_maxfreq", .read = "R 030", .prefix = "Max Freq=", .suffix = " Hz",
               .place = PulseScaling, .slot = 0, .initial = "Max Freq=", .prompt = "Enter Max Freq",
               .parameter = 30, .readBack = "R 030 ", .shows = EditorShows::Unchanged,
               .then = EditorThen::FreqValues},
    SettingRow{.control = "Text_maxflo", .read = "R 044", .prefix = "Max Flow=", .unitKind = UnitKinds::Flow,
               .place = PulseScaling, .slot = 1, .initial = "Maxflo=", .prompt = "Maximum flow", .parameter = 44,
               .readBack = "R 044", .shows = EditorShows::MaxFlow, .then = EditorThen::FreqValues},
    SettingRow{.control = "Text_pu", .read = "R 114", .prefix = "Pulse per Unit=", .place = PulseScaling, .slot = 2,
               .initial = "P/u=", .prompt = "Enter pulse per unit of flow", .parameter = 114,
               .shows = EditorShows::Unchanged, .then = EditorThen::FreqValues},
    SettingRow{.control = "Text_up", .read = "R 115", .prefix = "Unit per Pulse=", .place = PulseScaling, .slot = 3,
               .initial = "U/p=", .prompt = "Enter unit per pulse of total", .parameter = 115,
               .shows = EditorShows::Unchanged, .then = EditorThen::FreqValues},

    SettingRow{.control = "Text_main_version", .kind = Text, .read = "R 23", .prefix = "Firmware Version: "},
    // The password has an editor of its own: it asks without echo and writes the text as typed.
    SettingRow{.control = "Text_pswd", .kind = Masked, .read = "R 042", .place = Reference, .slot = 0,
               .label = "Password:"},
};
// clang-format on

} // namespace

// The array lives as long as the program, so the span and pointers to its rows may be kept. Its
// order also carries over to SettingEditors, whose lookups stop at the first match. Two rows with
// a prompt must therefore not share a control name, or the second could not be found by
// FindSettingEditor; with a shared parameter, SettingUnitOf would answer with the first row's
// unit. The refresh length and the read-back length are separate fields as well: Text_ref_temp
// sets both to 10, whereas Text_hitmplmt limits only the refresh.
std::span<const SettingRow> SettingRows() {
    // The span takes its size from the array, whose own size is deduced from the entries, so a new
    // row needs no count to be changed anywhere.
    return kRows;
}

// Gives the rows themselves, not a grid with holes: a slot number only ranks a row within its
// place, so a gap in the numbering leaves no empty entry. Asking for Elsewhere returns the rows
// that name no place, such as Combo_namur and Text_main_version. A place without rows would give
// an empty list.
QList<const SettingRow*> RowsAt(RowPlace place) {
    QList<const SettingRow*> rows;
    // The loop variable has to stay a reference. Its address goes into the result, and the address
    // of a copy would dangle as soon as the loop moved on.
    for (const SettingRow& row : kRows)
        if (row.place == place)
            rows << &row;
    // Sorts the pointers by the slot of the row they point to; the table itself stays as it is.
    // For Reference the table holds slots 2, 1 and 0 in that order, so pressure, temperature and
    // password come out as password, temperature and pressure. Stability matters where slots are
    // equal: rows without a place all have slot 0 and keep their table order, as would two rows
    // given the same slot by mistake.
    std::ranges::stable_sort(rows, {}, &SettingRow::slot);
    return rows;
}
