#pragma once

#include "platform/spreadsheet_app.h"

#include <QString>

#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/uno/Reference.hxx>

// The office calls on a sheet's cells. They throw the office's exceptions; the caller turns them into
// texts for the user.

// The sheet of that name, the first sheet for an empty name, or null when there is none.
css::uno::Reference<css::sheet::XSpreadsheet>
SheetNamed(const css::uno::Reference<css::sheet::XSpreadsheetDocument>& workbook, const QString& name);
// The cell or range of that name ("C9", "A1:H39"); an IllegalArgumentException that names it when the
// office cannot read the name.
css::uno::Reference<css::table::XCellRange>
NamedRange(const css::uno::Reference<css::sheet::XSpreadsheet>& sheet, const QString& name);
// The text that says the workbook has no such sheet.
QString NoSuchSheet(const QString& name);

// Writes all rows in one call over the range they cover from the top left cell; shorter rows are padded
// with empty cells.
void WriteRows(const css::uno::Reference<css::sheet::XSpreadsheet>& sheet, const QString& topLeft,
               const QList<SheetRow>& rows);
QList<SheetRow> ReadRows(const css::uno::Reference<css::sheet::XSpreadsheet>& sheet, const QString& range);
// The format is read as US English notation, whatever the office's own language.
void SetNumberFormat(const css::uno::Reference<css::sheet::XSpreadsheetDocument>& workbook,
                     const css::uno::Reference<css::sheet::XSpreadsheet>& sheet, const QString& range,
                     const QString& format);
void Centre(const css::uno::Reference<css::sheet::XSpreadsheet>& sheet, const QString& range);
void SetColumnWidth(const css::uno::Reference<css::sheet::XSpreadsheet>& sheet, int column,
                    double characters);
// Makes the cell's row tall enough for its wrapped text, merged cells included. Text that needs more than
// the limit (1/100 mm) is set smaller until it fits, down to a print still read; what needs more even
// then takes the room it needs. A row already taller stays so.
void FitTextInRow(const css::uno::Reference<css::sheet::XSpreadsheet>& sheet, const QString& cell,
                  sal_Int32 heightLimit);

// The column's letters: 0 is A, 26 is AA.
QString ColumnName(int column);
