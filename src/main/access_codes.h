#pragma once

#include <QString>

class SettingsStore;

// The meter password of the highest access level. It is a setting (section "Access") rather than a
// constant in the program, so a site can change it; the default is the meter's factory password.
QString MasterPassword(const SettingsStore& settings);
