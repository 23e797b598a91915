/*
 * Holds settings in one public map under a joined section and key, so a test can seed or inspect
 * entries directly or through the store's interface.
 */
#pragma once

#include "platform/settings_store.h"

#include <QMap>

// A settings store in memory, for tests that need no file.
class MemorySettings : public SettingsStore {
public:
    QMap<QString, QString> values; // "Section/Key" -> value

    // The default stands in only for an absent key; a stored empty string comes back empty.
    QString value(const QString& section, const QString& key, const QString& defaultValue) const override {
        return values.value(section + QLatin1Char('/') + key, defaultValue);
    }
    void setValue(const QString& section, const QString& key, const QString& value) override {
        values.insert(section + QLatin1Char('/') + key, value);
    }
    bool contains(const QString& section, const QString& key) const override {
        return values.contains(section + QLatin1Char('/') + key);
    }
};
