#pragma once

#include <QString>

class SecretKeepingSettings;

// The --set-access-code option: reads the new code from standard input (unechoed on a terminal), stores it
// and says where it is kept; returns the program's exit code.
int SetAccessCodeFromInput(SecretKeepingSettings& settings, const QString& name);
