#pragma once

#include "config/config_backup.h"
#include "records/meter_record.h"

#include <QDateTime>
#include <QString>

#include <optional>

// A backup saved and a restore run, in the meter's records: the file by its path and its SHA-256 (as
// written, or as restored from), and how it went. Nothing without the meter's serial number.

std::optional<NewRecord> BackupRecord(const QString& serial, const QString& path,
                                      const BackupSaveResult& result, const QDateTime& at);

std::optional<NewRecord> RestoreRecord(const QString& serial, const QString& path,
                                       const RestoreResult& result, const QDateTime& at);

// The configuration as found or as left, in the backup's form: each parameter's value by its number as the
// backup lists it, and those the meter did not give. An as-left record names its as-found one, so what a
// visit changed is one comparison.
std::optional<NewRecord> ConfigurationRecord(const QString& serial, const QString& kind,
                                             const QStringList& numbers, const ConfigurationRead& read,
                                             const QDateTime& at, const QString& foundUid = QString());

struct AppContext;

// Reads the configuration (the backup's list) and keeps it as found or as left; the record's uid, empty when
// nothing was kept. Nothing is read where no records are kept; what was read is left in read when given.
QString KeepConfigurationRecord(AppContext& context, const ConfigMeter& meter, const QString& kind,
                                const QStringList& numbers, const BackupSaveProgress& progress,
                                const QString& foundUid = QString(), ConfigurationRead* read = nullptr);

// The records kept, after one more read of the meter for its serial number: none where no records are
// kept, so the meter sees nothing more then. A restore that has just read the serial number with the
// configuration as found, with nothing written since, gives it.
void KeepBackupRecord(AppContext& context, const QString& path, const BackupSaveResult& result);
void KeepRestoreRecord(AppContext& context, const QString& path, const RestoreResult& result,
                       const QString& serialJustRead = QString());
