#pragma once

#include <QMap>
#include <QString>
#include <QVariant>

#include <functional>

// The per-user settings store: sections and keys as the program names them.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual QString value(const QString& section, const QString& key, const QString& defaultValue) const = 0;
    virtual void setValue(const QString& section, const QString& key, const QString& value) = 0;
    virtual bool contains(const QString& section, const QString& key) const = 0;
};

// Settings kept in one INI file per user and application name. The file is written through the one file
// writer, whole, at each change (QSettings alone would report success on a full disk and leave the file
// empty); a change first takes in what another of our programs wrote meanwhile.
class FileSettingsStore : public SettingsStore {
public:
    explicit FileSettingsStore(const QString& filePath);

    QString value(const QString& section, const QString& key, const QString& defaultValue) const override;
    void setValue(const QString& section, const QString& key, const QString& value) override;
    bool contains(const QString& section, const QString& key) const override;
    // Takes the key out of the file.
    void remove(const QString& section, const QString& key);
    QString filePath() const;

    // Called with what failed when a change could not be written; the change is kept for this run.
    void onWriteFailure(std::function<void(const QString& error)> report) { report_ = std::move(report); }

    // <config folder>/<application name>: XDG_CONFIG_HOME on Linux, so a test or a second profile is one
    // environment variable away.
    static QString defaultFolder();
    static QString defaultFilePath();
    // The same for another program of ours: a tool that shares the program's settings names it.
    static QString folderOf(const QString& applicationName);
    static QString filePathOf(const QString& applicationName);

private:
    void load();
    // Writes the file, telling a failure once until a write succeeds again.
    void store();
    QString save() const;

    QString filePath_;
    QMap<QString, QVariant> values_; // "section/key" as QSettings names them
    std::function<void(const QString&)> report_;
    QString lastFailure_; // told once, until a write succeeds again
};
