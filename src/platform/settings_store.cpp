/*
 * Answers reads from a map in memory and writes the whole map back to an INI file when something
 * changes. The constructor fills the map through load. A change reads the file again, edits the
 * map and calls store, which runs save and passes on its error text. Reads never touch the file,
 * so what another program wrote shows only after the next setValue or remove.
 */
#include "platform/settings_store.h"

#include "platform/file_writer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

FileSettingsStore::FileSettingsStore(const QString& filePath) : filePath_(filePath) {
    load();
}

static QString qualified(const QString& section, const QString& key) {
    return section + QLatin1Char('/') + key;
}

void FileSettingsStore::load() {
    const QSettings file(filePath_, QSettings::IniFormat);
    // Emptied first, so a key another program took out of the file does not linger here and get
    // written back.
    values_.clear();
    for (const QString& key : file.allKeys())
        values_.insert(key, file.value(key));
}

QString FileSettingsStore::value(const QString& section, const QString& key,
                                 const QString& defaultValue) const {
    // The default stands in only for a missing key; a key stored with empty text gives that empty
    // text.
    return values_.value(qualified(section, key), defaultValue).toString();
}

void FileSettingsStore::setValue(const QString& section, const QString& key, const QString& value) {
    load();
    values_.insert(qualified(section, key), value);
    store();
}

void FileSettingsStore::remove(const QString& section, const QString& key) {
    load();
    // An absent key leaves the file untouched.
    if (values_.remove(qualified(section, key)) > 0)
        store();
}

void FileSettingsStore::store() {
    const QString error = save();
    if (error.isEmpty()) {
        // Forgetting the text lets the same failure be told again later: A, A, success, A is told
        // twice, at the first and the last A.
        lastFailure_.clear();
        return;
    }
    if (error == lastFailure_)
        return;
    lastFailure_ = error;
    if (report_)
        report_(error);
    else
        qWarning("%s", qPrintable(error));
}

// QSettings makes the text (its INI form, escapes and all) in a scratch folder, the text is checked by
// reading it back, and the one file writer puts it in place.
QString FileSettingsStore::save() const {
    const QString failed = QStringLiteral("The settings could not be saved to ") + filePath_;
    const QTemporaryDir scratch;
    if (!scratch.isValid())
        return failed + QStringLiteral(" (") + scratch.errorString() + u')';
    const QString scratchPath = scratch.filePath(QStringLiteral("settings.conf"));
    {
        QSettings out(scratchPath, QSettings::IniFormat);
        for (auto it = values_.cbegin(); it != values_.cend(); ++it)
            out.setValue(it.key(), it.value());
        // Writes now, while status can still be asked; left to the destructor, a failure would go
        // unnoticed.
        out.sync();
        if (out.status() != QSettings::NoError)
            return failed + QStringLiteral(" (the scratch copy could not be written)");
    }
    const QSettings check(scratchPath, QSettings::IniFormat);
    QMap<QString, QVariant> readBack;
    for (const QString& key : check.allKeys())
        readBack.insert(key, check.value(key));
    // Equal only if every key came back with its value. Until this holds, the real file has not
    // been touched.
    if (readBack != values_)
        return failed + QStringLiteral(" (the scratch copy was incomplete: is the disk full?)");
    // QSettings makes no file for no settings: the file is then emptied.
    QByteArray bytes;
    QFile text(scratchPath);
    // With values to save, a missing scratch file has to fail at open, not pass for empty
    // settings.
    if (!values_.isEmpty() || text.exists()) {
        if (!text.open(QIODevice::ReadOnly))
            return failed + QStringLiteral(" (") + text.errorString() + u')';
        bytes = text.readAll();
    }
    if (!QDir().mkpath(QFileInfo(filePath_).absolutePath()))
        return failed + QStringLiteral(" (its folder could not be created)");
    // The settings hold access codes: the user's alone to read.
    const FileWriteResult written = WritePrivateFileWhole(filePath_, bytes);
    return written ? QString() : failed + QStringLiteral(" (") + written.error + u')';
}

bool FileSettingsStore::contains(const QString& section, const QString& key) const {
    return values_.contains(qualified(section, key));
}

QString FileSettingsStore::filePath() const {
    return filePath_;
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

// For the name "demo" this gives demo/demo.conf below the config folder.
QString FileSettingsStore::filePathOf(const QString& applicationName) {
    return QDir(folderOf(applicationName)).filePath(applicationName + QStringLiteral(".conf"));
}
