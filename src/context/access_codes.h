#pragma once

#include "platform/secret_settings.h"

#include <QList>
#include <QString>

#include <optional>

class SettingsStore;

// The program's access codes live in the settings (section "Access") rather than in the program, so a
// site can change them; the defaults are the meter's factory ones.
inline const QString kAccessSection = QStringLiteral("Access");

// The meter password of the highest access level. It is sent to the meter, so it is kept as typed: in the
// desktop's keyring when one answers (see SecretSettingKeys).
QString MasterPassword(const SettingsStore& settings);
void SetMasterPassword(SettingsStore& settings, const QString& password);

// Codes the program only compares with what the user typed; a changed one is kept as a salted hash.
enum class AccessCode {
    FactoryEntry,     // unlocks the K-factor table
    EngineeringEntry, // unlocks the parameter list
    SaveRestore,      // shows the configuration backup and restore
    LevelOne,         // reports password level 1
};

std::optional<AccessCode> AccessCodeFromKey(const QString& key);

// The settings that hold a secret kept as typed, for a SecretKeepingSettings: the master password. The other
// codes are kept as salted hashes, which the settings file may hold.
QList<SecretKeepingSettings::Key> SecretSettingKeys();
// True when typed is the code. An empty code matches nothing, so a cancelled password box (which sends an
// empty password) can never unlock anything extra.
bool IsAccessCode(const SettingsStore& settings, AccessCode code, const QString& typed);
void SetAccessCode(SettingsStore& settings, AccessCode code, const QString& newCode);
