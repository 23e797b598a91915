/*
 * Keeps the listed secrets in the keyring and all other settings in the file. Reads and writes of
 * a secret go through lookUp(), which asks the keyring once per key, remembers the answer in
 * looked_ and moves a secret still in the file across. Where the keyring yields no secret, the
 * file's value stands in.
 */
#include "platform/secret_settings.h"

#include <utility>

namespace {

QString KeyringKey(const QString& section, const QString& key) {
    return section + u'/' + key;
}

} // namespace

SecretKeepingSettings::SecretKeepingSettings(FileSettingsStore& file, Keyring& keyring, QList<Key> secrets)
    : file_(file), keyring_(keyring), secrets_(std::move(secrets)) {}

bool SecretKeepingSettings::isSecret(const QString& section, const QString& key) const {
    for (const Key& secret : secrets_)
        if (secret.section == section && secret.key == key)
            return true;
    return false;
}

const Keyring::Lookup& SecretKeepingSettings::lookUp(const QString& section, const QString& key) const {
    const QString name = KeyringKey(section, key);
    auto known = looked_.find(name);
    // A NoKeyring answer is remembered too, so a keyring that does not answer costs its wait once
    // per key, not at every read.
    if (known == looked_.end())
        known = looked_.insert(name, keyring_.read(name));
    Keyring::Lookup& lookup = *known;
    // Kept in the clear from before, or while no keyring answered: into the keyring it goes, and out of
    // the file once the keyring holds it.
    if (lookup.state == Keyring::Lookup::State::Absent && file_.contains(section, key)) {
        const QString secret = file_.value(section, key, QString());
        // If this write fails, the state stays Absent and the file keeps its copy, so the next
        // lookup tries again.
        if (keyring_.write(name, secret)) {
            lookup = {Keyring::Lookup::State::Found, secret};
            file_.remove(section, key);
        }
    }
    return lookup;
}

QString SecretKeepingSettings::value(const QString& section, const QString& key,
                                     const QString& defaultValue) const {
    if (!isSecret(section, key))
        return file_.value(section, key, defaultValue);
    const Keyring::Lookup& lookup = lookUp(section, key);
    if (lookup.state == Keyring::Lookup::State::Found)
        return lookup.secret;
    return file_.value(section, key, defaultValue);
}

void SecretKeepingSettings::setValue(const QString& section, const QString& key, const QString& value) {
    if (!isSecret(section, key)) {
        file_.setValue(section, key, value);
        return;
    }
    const QString name = KeyringKey(section, key);
    // Looking up first spares the write's wait when no keyring answered.
    const bool answered = lookUp(section, key).state != Keyring::Lookup::State::NoKeyring;
    if (answered && keyring_.write(name, value)) {
        looked_[name] = {Keyring::Lookup::State::Found, value};
        if (file_.contains(section, key))
            file_.remove(section, key);
        return;
    }
    // No keyring took it: the file keeps it, and the file is read from now on.
    looked_[name] = {};
    // The empty Lookup just stored means NoKeyring, so an older secret still in the keyring cannot
    // hide this value. Later calls for this key stay with the file for as long as this object
    // lives.
    file_.setValue(section, key, value);
}

bool SecretKeepingSettings::contains(const QString& section, const QString& key) const {
    if (isSecret(section, key) && lookUp(section, key).state == Keyring::Lookup::State::Found)
        return true;
    return file_.contains(section, key);
}

QString SecretKeepingSettings::whereKept(const QString& section, const QString& key) const {
    if (isSecret(section, key) && lookUp(section, key).state == Keyring::Lookup::State::Found)
        return QStringLiteral("the desktop's keyring");
    return file_.filePath();
}
