#pragma once

#include "config/screen_changes.h"

#include <QStringList>

struct ConfigMeter;

// The gas the meter measures (parameter 28), the lock on choosing it (109) and, for a mix, the twelve
// percentages with their check against the largest mix the meter takes (222).
namespace GasMix {
constexpr int kBoxes = 12;
constexpr int kHiddenBox = 9; // read and counted, never shown
// The parameter of box 0: 184 before firmware 5, 496 from firmware 5 on.
int Base(double firmwareVersionNumber);
QStringList Labels();
} // namespace GasMix

struct GasMixVerdict {
    bool valid = false;
    QString caption; // of the mix frame
};
// The check of the boxes as shown: their sum, rounded to two decimals, must be 100 and no more boxes than
// allowed may hold more than 0.
GasMixVerdict EvaluateGasMix(const QStringList& boxTexts, int allowed);

// Reads the largest mix size and marks the boxes and the frame caption by EvaluateGasMix.
void CheckGasMix(const ConfigMeter& meter, const QStringList& boxTexts, ScreenChanges& changes);

// Reads the twelve percentages into the boxes and returns the texts shown.
QStringList ReadGasPercents(const ConfigMeter& meter, ScreenChanges& changes);

// Shows the gas choice: hidden behind the fixed "Gas=Air" box when locked, otherwise the list at the
// meter's gas and, for a mix, the percentages and their check. A gas code the list has no entry for ends it
// with an error (returned; empty when all went well).
QString ReadGasSelection(const ConfigMeter& meter, ScreenChanges& changes);
