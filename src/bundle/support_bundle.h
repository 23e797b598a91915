#pragma once

#include "platform/file_writer.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

struct AppContext;

// What the support desk needs to help with a meter, in one zip file: the communication log, the settings,
// the port map, the meter's identity and the link's health, its configuration as read now, its last
// verification and certificate on record, and the versions of everything involved. Nothing in it can log
// in to the meter: the log's passwords are masked as always, and every code and password is left out of
// the settings.

struct BundleFile {
    QString name;
    QByteArray bytes;
};

struct SupportBundleOptions {
    QString settingsPath; // the settings file, whose codes and passwords are left out
    // Told as the configuration is read, one parameter after another.
    std::function<void(int done, int count)> progress;
};

// Gathers every file of the bundle. The meter is only read (its configuration, in the backup's form, when
// it answers); the records and the files they name are read where they are.
QList<BundleFile> GatherSupportBundle(AppContext& context, const SupportBundleOptions& options);

// The settings file as INI text without any code or password: the access codes' section goes whole, and any
// key elsewhere whose name speaks of a password, a code or a secret.
QByteArray SettingsWithoutSecrets(const QString& settingsPath);

// The files as a zip archive; empty, with the reason in error, when it cannot be made.
QByteArray ZipFiles(const QList<BundleFile>& files, QString* error);

// Gathers, zips and writes the bundle through the checked writer.
[[nodiscard]] FileWriteResult WriteSupportBundle(const QString& path, const QList<BundleFile>& files);
