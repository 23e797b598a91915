#include "platform/settings_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>

FileSettingsStore::FileSettingsStore(const QString& filePath)
    : settings_(std::make_unique<QSettings>(filePath, QSettings::IniFormat)) {}

FileSettingsStore::~FileSettingsStore() = default;

static QString qualified(const QString& section, const QString& key) {
    return section + QLatin1Char('/') + key;
}

QString FileSettingsStore::value(const QString& section, const QString& key,
                                 const QString& defaultValue) const {
    return settings_->value(qualified(section, key), defaultValue).toString();
}

void FileSettingsStore::setValue(const QString& section, const QString& key, const QString& value) {
    settings_->setValue(qualified(section, key), value);
    settings_->sync();
}

bool FileSettingsStore::contains(const QString& section, const QString& key) const {
    return settings_->contains(qualified(section, key));
}

QString FileSettingsStore::filePath() const {
    return settings_->fileName();
}

QString FileSettingsStore::defaultFolder() {
    return folderOf(QCoreApplication::applicationName());
}

QString FileSettingsStore::defaultFilePath() {
    return filePathOf(QCoreApplication::applicationName());
}

QString FileSettingsStore::folderOf(const QString& applicationName) {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(base).filePath(applicationName);
}

QString FileSettingsStore::filePathOf(const QString& applicationName) {
    return QDir(folderOf(applicationName)).filePath(applicationName + QStringLiteral(".conf"));
}
