/*
 * Turns a meter's records into a CSV file or a PDF report, with DescribeRecord supplying the
 * wording of each line so that both tell the same story. The CSV is built whole in memory and
 * written in one go. The PDF is laid out as rows in a spreadsheet workbook, which is then exported
 * and closed. Failures come back as text, and an empty text means success.
 */
#include "history/history_export.h"

#include "history/meter_history.h"
#include "platform/spreadsheet_host.h"
#include "util/time_stamp.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace {

// Quotes a field only when a comma, quote or line break would split it, doubling the quotes
// inside: 5" pipe becomes "5"" pipe".
QString CsvField(const QString& text) {
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    QString doubled = text;
    doubled.replace(u'"', QStringLiteral("\"\""));
    return u'"' + doubled + u'"';
}

} // namespace

QByteArray HistoryCsv(const QList<MeterRecord>& records) {
    QString text = QStringLiteral("time,kind,what,who,record,hash\r\n");
    for (const MeterRecord& record : records) {
        const HistoryEvent event = DescribeRecord(record);
        text += QStringList{IsoTimeStamp(event.at), CsvField(event.kind),       CsvField(event.what),
                            CsvField(event.who),    QString::number(record.id), record.hash}
                    .join(u',') +
                QStringLiteral("\r\n");
    }
    return text.toUtf8();
}

FileWriteResult ExportHistoryCsv(const QString& path, const QList<MeterRecord>& records) {
    return WriteFileWhole(path, HistoryCsv(records));
}

QString ExportHistoryPdf(SpreadsheetHost& spreadsheets, const QString& serial,
                         const QList<MeterRecord>& records, const QDateTime& now, const QString& path) {
    QString error;
    SpreadsheetApp* sheet = spreadsheets.app(error);
    if (!sheet)
        return error +
               QStringLiteral("\nThe report needs LibreOffice Calc (Debian package libreoffice-calc-nogui).");
    if (error = sheet->start(); !error.isEmpty())
        return error;
    // Up to here a failure may return at once. Once the workbook exists, errors are carried in the
    // variable instead, so that the close at the end is always reached.
    SpreadsheetApp::Workbook workbook = 0;
    if (error = sheet->addWorkbook(workbook); !error.isEmpty())
        return error;
    QList<SheetRow> rows{{QStringLiteral("History of meter %1").arg(serial)},
                         {QStringLiteral("Made %1, %2 records")
                              .arg(QLocale().toString(now, QLocale::LongFormat))
                              .arg(records.size())},
                         {},
                         {QStringLiteral("Time"), QStringLiteral("Kind"), QStringLiteral("What"),
                          QStringLiteral("Who"), QStringLiteral("Record")}};
    for (const MeterRecord& record : records) {
        const HistoryEvent event = DescribeRecord(record);
        rows << SheetRow{QLocale().toString(event.at, QLocale::ShortFormat), event.kind, event.what,
                         event.who, QString::number(record.id)};
    }
    const QList<double> widths{18, 22, 60, 16, 8};
    error = sheet->writeRows(workbook, QString(), QStringLiteral("A1"), rows);
    for (int column = 0; error.isEmpty() && column < widths.size(); ++column)
        error = sheet->setColumnWidth(workbook, QString(), column, widths[column]);
    // A stale report of the same name must not pass for the new one.
    if (error.isEmpty() && QFileInfo::exists(path) && !QFile::remove(path))
        error = QStringLiteral("The earlier report %1 could not be replaced").arg(path);
    // The print range covers the four heading rows, the blank one included, and one row a record:
    // 10 records give A1:E14.
    if (error.isEmpty())
        error = sheet->exportPdf(workbook, QString(), QStringLiteral("A1:E%1").arg(rows.size()), path);
    // An export that reports no error still counts as failed unless the file is there.
    if (error.isEmpty() && !QFileInfo(path).isFile())
        error = QStringLiteral("LibreOffice made no file at %1").arg(path);
    sheet->close(workbook);
    return error;
}
