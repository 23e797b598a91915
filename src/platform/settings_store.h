#pragma once

#include <QString>

#include <memory>

class QSettings;

// The per-user settings store: sections and keys as the program names them.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual QString value(const QString& section, const QString& key, const QString& defaultValue) const = 0;
    virtual void setValue(const QString& section, const QString& key, const QString& value) = 0;
    virtual bool contains(const QString& section, const QString& key) const = 0;
};

// Settings kept in one INI file per user and application name.
class FileSettingsStore : public SettingsStore {
public:
    explicit FileSettingsStore(const QString& filePath);
    ~FileSettingsStore() override;

    QString value(const QString& section, const QString& key, const QString& defaultValue) const override;
    void setValue(const QString& section, const QString& key, const QString& value) override;
    bool contains(const QString& section, const QString& key) const override;
    QString filePath() const;

    // <config folder>/<application name>: XDG_CONFIG_HOME on Linux, so a test or a second profile is one
    // environment variable away.
    static QString defaultFolder();
    static QString defaultFilePath();
    // The same for another program of ours: a tool that shares the program's settings names it.
    static QString folderOf(const QString& applicationName);
    static QString filePathOf(const QString& applicationName);

private:
    std::unique_ptr<QSettings> settings_;
};
