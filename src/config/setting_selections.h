#pragma once

#include <QString>

struct ConfigMeter;

// The configuration window's lists that write a code to the meter: which parameter each writes, and what
// follows the write. An entry's position is its code, except in the flow unit list (FlowUnitIndexToCode)
// and the gas list (the entry's gas code).

enum class SelectionThen {
    UnitChange, // the units are read again and every value shown again in them
    Refresh,    // the full refresh
    Nothing,    // the display lists: no read-back
};

struct SettingSelection {
    QString list;
    int parameter = 0;
    SelectionThen then = SelectionThen::Nothing;
    bool waitsForLoad = true; // does nothing while the window loads
    bool disablesList = true; // the list is disabled while its write runs
};

// The selection of a list, or nullptr for a list that writes nothing (the frequency-output mode) or has a
// handler of its own (the gas).
const SettingSelection* FindSettingSelection(const QString& list);

// The code the entry at position writes; -1 for a position outside the list.
int SelectionCode(const SettingSelection& selection, int position);
// "S 22 15": the parameter and the code as plain digits, without the carriage return.
QString SelectionCommand(const SettingSelection& selection, int position);
// Sends the selection's write; the reply is not examined.
void WriteSelection(const ConfigMeter& meter, const SettingSelection& selection, int position);

// The unit change: the write, then the units read again. Gives the entry of the changed list that the
// meter now reports, so a refused unit snaps back.
int ChangeUnit(const ConfigMeter& meter, const SettingSelection& selection, int position);

// The gas choice: "S 28 " and the gas code.
QString GasChoiceCommand(int gasCode);
void WriteGasChoice(const ConfigMeter& meter, int gasCode);
