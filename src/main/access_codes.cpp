/*
 * Asks the settings store on every call, so no copy is kept here.
 */
#include "main/access_codes.h"

#include "platform/settings_store.h"

QString MasterPassword(const SettingsStore& settings) {
    return settings.value(QStringLiteral("Access"), QStringLiteral("MasterPassword"), QStringLiteral("4093"));
}
