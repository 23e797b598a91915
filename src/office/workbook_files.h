#pragma once

#include <QString>

#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/uno/Reference.hxx>

// The office calls that load, store and close workbooks. They throw the office's exceptions; the caller
// turns them into texts for the user.

// Loads the file without showing it and without running its macros; null when the office cannot read it.
css::uno::Reference<css::lang::XComponent>
LoadWorkbook(const css::uno::Reference<css::frame::XComponentLoader>& loader, const QString& path);
// A new workbook with the office's one empty sheet, not shown.
css::uno::Reference<css::lang::XComponent>
NewWorkbook(const css::uno::Reference<css::frame::XComponentLoader>& loader);

// Writes a copy to the path, replacing a file there: Excel 97 for ".xls" in any case, Excel 2007 XML
// otherwise. The workbook stays where it was, so no lock file is left beside the copy.
void StoreWorkbook(const css::uno::Reference<css::lang::XComponent>& workbook, const QString& path);
// Writes the sheet's range, and nothing else, as a PDF document.
void ExportRangePdf(const css::uno::Reference<css::lang::XComponent>& workbook,
                    const css::uno::Reference<css::sheet::XSpreadsheet>& sheet, const QString& range,
                    const QString& path);
// Closes the workbook without saving it.
void CloseWorkbook(const css::uno::Reference<css::lang::XComponent>& workbook);
