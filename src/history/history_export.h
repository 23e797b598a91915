#pragma once

#include "platform/file_writer.h"
#include "records/meter_record.h"

#include <QByteArray>
#include <QList>
#include <QString>

class SpreadsheetHost;

// A meter's history as the support desk or an auditor reads it: one line a record, oldest first.

// CSV: time (ISO 8601 with its offset), kind, what, who, record number and its hash, so each line can be
// checked against the store.
QByteArray HistoryCsv(const QList<MeterRecord>& records);
[[nodiscard]] FileWriteResult ExportHistoryCsv(const QString& path, const QList<MeterRecord>& records);

// A PDF report through the office: the meter, the day it was made, then the history as a table. The
// error text, empty when the file was written.
[[nodiscard]] QString ExportHistoryPdf(SpreadsheetHost& spreadsheets, const QString& serial,
                                       const QList<MeterRecord>& records, const QDateTime& now,
                                       const QString& path);
