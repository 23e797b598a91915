#pragma once

#include <QString>

class SettingsStore;

// The --set-access-code option: reads the new code from standard input (unechoed on a terminal) and
// stores it; returns the program's exit code.
int SetAccessCodeFromInput(SettingsStore& settings, const QString& name);
