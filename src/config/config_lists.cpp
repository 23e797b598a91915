/*
 * Supplies the texts of the configuration window's lists and settles two questions that hang on a
 * chosen entry: which pulse-scaling boxes may be edited, and which list position shows a gas code.
 * The list functions build a new list of fixed entries on each call, so no state is kept here.
 * Code elsewhere works with positions in these lists, so moving an entry changes its meaning even
 * when its text stays the same.
 */
#include "config/config_lists.h"

namespace ConfigLists {

QStringList FlowUnits() {
    return {QStringLiteral("SCFM"),    QStringLiteral("SCFH"),   QStringLiteral("NM3/hr"),
            QStringLiteral("NM3/min"), QStringLiteral("Kg/hr"),  QStringLiteral("Kg/min"),
            QStringLiteral("Kg/sec"),  QStringLiteral("Lbs/hr"), QStringLiteral("Lbs/min"),
            QStringLiteral("Lbs/sec"), QStringLiteral("NLPH"),   QStringLiteral("NLPM"),
            QStringLiteral("MMSCFD"),  QStringLiteral("Lbs/d"),  QStringLiteral("SLPM"),
            QStringLiteral("NLPS"),    QStringLiteral("MSCFD"),  QStringLiteral("SM3/hr"),
            QStringLiteral("MT/hr"),   QStringLiteral("NM3/d"),  QStringLiteral("MMSCFM"),
            QStringLiteral("SCFD"),    QStringLiteral("MCFD"),   QStringLiteral("SM3/M"),
            QStringLiteral("SM3/D")};
}

QStringList TempUnits() {
    return {QStringLiteral("Deg F"), QStringLiteral("Deg C")};
}

QStringList PressUnits() {
    return {QStringLiteral("mmHG"), QStringLiteral("PSIA"), QStringLiteral("Bara")};
}

// The pulse output has to stay at position kPulseOutput (1), because PulseBoxEnabling and the
// refresh compare the chosen entry with that constant.
QStringList OutputSelect() {
    return {QStringLiteral("None"),
            QStringLiteral("Pulse Output"),
            QStringLiteral("High Flow Alarm"),
            QStringLiteral("Low Flow Alarm"),
            QStringLiteral("High Temperature Alarm"),
            QStringLiteral("Low Temperature Alarm")};
}

QStringList DataSelect420() {
    return {QStringLiteral("Flow"), QStringLiteral("Temp")};
}

QStringList FaultAction420() {
    return {QStringLiteral("Not used"), QStringLiteral("3.6 mA"), QStringLiteral("21 mA")};
}

QStringList PulseType() {
    // The blank before the second equals sign is the meter's own wording.
    return {QStringLiteral("Pulse type=50% duty cycle"), QStringLiteral("Pulse type =fixed width")};
}

QStringList DisplayLine() {
    return {QStringLiteral("Flow"), QStringLiteral("Total"), QStringLiteral("Elapsed Time"),
            QStringLiteral("Temperature"), QStringLiteral("Alarm")};
}

QStringList DisplayAlternate() {
    return {QStringLiteral("Alternate = Off"), QStringLiteral("Alternate = On")};
}

QStringList FrequencyOutput() {
    return {QStringLiteral("Max Flow & Max Frequency"), QStringLiteral("Pulses per Unit"),
            QStringLiteral("Units per Pulses")};
}

PulseBoxes PulseBoxEnabling(int outputEntry, int frequencyEntry) {
    PulseBoxes boxes;
    if (outputEntry != kPulseOutput)
        return boxes;
    boxes.frequencyOutput = true;
    boxes.maxFreq = frequencyEntry == 0;
    boxes.pulsesPerUnit = frequencyEntry == 1;
    // Takes every choice but 0 and 1, so no selection (-1) opens this box just as entry 2 does.
    // With the pulse output on, exactly one of the three value choices is therefore true.
    boxes.unitsPerPulse = frequencyEntry != 0 && frequencyEntry != 1;
    return boxes;
}

} // namespace ConfigLists

namespace GasList {

// Code and position agree from 0 to 8 and part after that: Butane is at position 9 with code 10,
// Hydrogen at 10 with code 11. PositionOfCode holds the same layout as plain numbers, so the two
// must be changed together.
QList<Entry> Entries() {
    // "Nat gas " keeps the trailing blank it has always had.
    return {{QStringLiteral("Methane"), 0},   {QStringLiteral("CO2"), 1},
            {QStringLiteral("N2"), 2},        {QStringLiteral("Air"), 3},
            {QStringLiteral("Nat gas "), 4},  {QStringLiteral("Argon"), 5},
            {QStringLiteral("Propane"), 6},   {QStringLiteral("Helium"), 7},
            {QStringLiteral("Oxygen"), 8},    {QStringLiteral("Butane"), 10},
            {QStringLiteral("Hydrogen"), 11}, {QStringLiteral("Gas Mix"), kMixCode}};
}

bool IsMixCode(int code) {
    return code == kMixCode || code == 9;
}

int PositionOfCode(int code) {
    if (IsMixCode(code))
        return 11;
    if (code == 10)
        return 9;
    if (code == 11)
        return 10;
    // Codes 0 to 8 are their own positions. A code such as 12 comes back as 12, beyond the last
    // position, 11.
    return code;
}

} // namespace GasList
