#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// One row of cell values: a QString is written as text, a number as a number, a QDateTime as the
// spreadsheet's date value (days since 30 Dec 1899, in the time of day it shows), and an invalid QVariant
// empties the cell.
using SheetRow = QVariantList;

// The spreadsheet program the certificate and the data logger write through: LibreOffice in the program,
// a fake in tests. Every call blocks the calling thread until the office has done it; a thread that runs
// an event loop handles its events meanwhile, so a window stays responsive. Calls from several threads are
// done one after another, in the order they arrive.
//
// Every call returns an empty text on success, otherwise what went wrong in words for the user. Sheets are
// named; an empty sheet name means the workbook's first sheet. Cells and ranges are given as "C9" or
// "A1:H39", columns counted from 0 (A).
class SpreadsheetApp {
public:
    using Workbook = int; // a handle, valid until the workbook is closed or the office quits

    virtual ~SpreadsheetApp() = default;

    // Starts the office, or makes sure the running one still answers (starting it again after a crash).
    virtual QString start() = 0;
    // Opens a workbook file without showing it, as a new workbook with the file's content (the file itself
    // is never written; saveAs writes a copy), or adds a new workbook with one empty sheet.
    virtual QString openWorkbook(const QString& path, Workbook& workbook) = 0;
    virtual QString addWorkbook(Workbook& workbook) = 0;
    // An empty text when the workbook has a sheet of that name.
    virtual QString findSheet(Workbook workbook, const QString& sheet) = 0;

    // Writes rows of values from the top left cell on, all in one call.
    virtual QString writeRows(Workbook workbook, const QString& sheet, const QString& topLeft,
                              const QList<SheetRow>& rows) = 0;
    // Reads the range back: texts as QString, numbers as double, empty cells as invalid QVariants.
    virtual QString readRows(Workbook workbook, const QString& sheet, const QString& range,
                             QList<SheetRow>& rows) = 0;
    // A number format in the spreadsheet's own notation, such as "m/d/yy h:mm:ss".
    virtual QString setNumberFormat(Workbook workbook, const QString& sheet, const QString& range,
                                    const QString& format) = 0;
    virtual QString centre(Workbook workbook, const QString& sheet, const QString& range) = 0;
    // Width in characters of the default font, as spreadsheet programs count column widths.
    virtual QString setColumnWidth(Workbook workbook, const QString& sheet, int column,
                                   double characters) = 0;

    // Makes the cell's row tall enough for its wrapped text, merged cells included; text that needs more
    // than the limit in millimetres is set smaller until it fits (down to a print still read). Nothing is
    // ever cut.
    virtual QString fitText(Workbook workbook, const QString& sheet, const QString& cell,
                            double heightLimitMm) = 0;

    // Writes the workbook to the path; ".xls" gives the Excel 97 format, any other name Excel 2007 XML.
    // The workbook stays open and unlocked, so it can be saved again.
    virtual QString saveAs(Workbook workbook, const QString& path) = 0;
    // Exports the sheet's range as a PDF document of its own.
    virtual QString exportPdf(Workbook workbook, const QString& sheet, const QString& range,
                              const QString& path) = 0;
    // Closes the workbook without saving it.
    virtual QString close(Workbook workbook) = 0;

    // Ends the office; a later call starts it again.
    virtual void quit() = 0;
};
