#pragma once

#include "platform/secret_keyring.h"
#include "platform/settings_store.h"

#include <QHash>
#include <QList>
#include <QString>

// Settings whose secrets (the keys named at construction) are kept in the desktop's keyring when one
// answers, and otherwise in the settings file, which only its user can read. Everything else is the file's.
// A secret found in the file while a keyring answers is moved into the keyring.
class SecretKeepingSettings : public SettingsStore {
public:
    struct Key {
        QString section;
        QString key;
    };
    SecretKeepingSettings(FileSettingsStore& file, Keyring& keyring, QList<Key> secrets);

    QString value(const QString& section, const QString& key, const QString& defaultValue) const override;
    void setValue(const QString& section, const QString& key, const QString& value) override;
    bool contains(const QString& section, const QString& key) const override;

    // Where a secret is kept now, for the user: "the desktop's keyring" or the settings file's path.
    QString whereKept(const QString& section, const QString& key) const;

private:
    bool isSecret(const QString& section, const QString& key) const;
    // The keyring is asked once per key and run: a session without one waits only once.
    const Keyring::Lookup& lookUp(const QString& section, const QString& key) const;

    FileSettingsStore& file_;
    Keyring& keyring_;
    QList<Key> secrets_;
    mutable QHash<QString, Keyring::Lookup> looked_; // by "section/key", the keyring's name for it
};
