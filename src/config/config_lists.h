#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The entries of the configuration window's lists. Except for the flow units and the gases, an entry's
// position is the code the meter holds, so the lists are never sorted.
namespace ConfigLists {

QStringList FlowUnits(); // position to code through FlowUnitIndexToCode
QStringList TempUnits();
QStringList PressUnits();
QStringList OutputSelect(); // digital output
QStringList DataSelect420();
QStringList FaultAction420();
QStringList PulseType();
QStringList DisplayLine(); // the four display line lists
QStringList DisplayAlternate();
QStringList FrequencyOutput();

// The digital output entry that turns the pulse scaling on.
constexpr int kPulseOutput = 1;
// The frequency-output choice each window load starts at.
constexpr int kUnitsPerPulse = 2;

// Which pulse-scaling boxes may be edited, from the digital output and frequency-output choices (-1: no
// entry selected).
struct PulseBoxes {
    bool frequencyOutput = false; // the frequency-output list itself
    bool maxFreq = false;         // Text_maxfreq and Text_maxflo
    bool pulsesPerUnit = false;   // Text_pu
    bool unitsPerPulse = false;   // Text_up
};
PulseBoxes PulseBoxEnabling(int outputEntry, int frequencyEntry);

} // namespace ConfigLists

// The gas list: its entries carry the meter's gas code (parameter 28), which is not their position.
namespace GasList {

struct Entry {
    QString name;
    int code;
};
QList<Entry> Entries();

constexpr int kMixCode = 250;
// Code 9 is not offered but names a mix as well.
bool IsMixCode(int code);
// The list position that shows a gas code; a code the list has no place for gives its own value, which
// the refresh then reports as outside the list.
int PositionOfCode(int code);

} // namespace GasList
