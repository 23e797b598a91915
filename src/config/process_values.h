#pragma once

#include "config/screen_changes.h"
#include "context/alarm_decoding.h"

class SettingsStore;
struct AccessState;
struct ConfigMeter;

// The configuration window's live part: process values, the alarm status text, the status word and the
// password level, re-read on every page update.

// CSV, elapsed time, velocity, flow, total, temperature and the alarm status text, each with its unit. A
// read that fails shows "no response"; a value the meter marks as not a number shows "NaN", never 0.
ScreenChanges ReadProcessVariables(const ConfigMeter& meter);

// The status word (106) decoded for the six alarm labels.
AlarmLabels ReadConfigAlarms(const ConfigMeter& meter);

// "Password Level:" directly followed by the level the meter reports (0 when it does not answer).
QString ReadPasswordLevel(const ConfigMeter& meter);

// What the password held when the window first shows decides: the save and restore frame, and the level
// caption it starts with.
struct FirstAccessView {
    bool saveRestoreShown = false;
    QString levelCaption;
};
FirstAccessView AccessAtFirstActivation(const AccessState& access, const SettingsStore& settings);
