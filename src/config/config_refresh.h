#pragma once

#include "config/screen_changes.h"

#include <QtGlobal>

#include <optional>

struct ConfigMeter;

// The meter's hardware option bits (parameter 247) and what they show in the configuration window.
namespace OptionBits {
constexpr qint32 kPulseOutput = 1; // pulse and digital output fitted; no serial bus settings
constexpr qint32 kSerialBus = 4;   // serial bus settings offered
} // namespace OptionBits

// The option bits as the meter reports them, 0 when it does not answer.
qint32 ReadOptionFlags(const ConfigMeter& meter);
// Shows or hides the serial settings button and the pulse and digital output frames by the option bits; a
// partner model never offers the serial settings.
void ShowOptions(qint32 optionFlags, bool partnerModel, ScreenChanges& changes);

// The full refresh: every setting read from the meter and shown in its current unit, in the window's
// order. It only reads: selecting what was read in a list is not a user's pick and writes nothing back.
struct CfgScreen {
    ScreenChanges changes;
    QString error;                     // what ended the refresh early; empty when it ran to its end
    std::optional<qint32> optionFlags; // when the refresh got as far as reading them
    bool gasListUpdating = false;      // the refresh ended inside the gas selection

    bool complete() const { return error.isEmpty(); }
};
CfgScreen ReadCfgScreen(const ConfigMeter& meter);

// The four pulse-scaling boxes.
void ReadFreqValues(const ConfigMeter& meter, ScreenChanges& changes);
