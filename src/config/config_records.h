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

struct AppContext;

// The records kept, after one more read of the meter for its serial number: none where no records are
// kept, so the meter sees nothing more then.
void KeepBackupRecord(AppContext& context, const QString& path, const BackupSaveResult& result);
void KeepRestoreRecord(AppContext& context, const QString& path, const RestoreResult& result);
