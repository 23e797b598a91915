#include "office/sheet_cells.h"

#include "office/uno_values.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/IllegalArgumentException.hpp>
#include <com/sun/star/lang/IndexOutOfBoundsException.hpp>
#include <com/sun/star/lang/Locale.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/sheet/XSpreadsheets.hpp>
#include <com/sun/star/table/CellHoriJustify.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/table/XColumnRowRange.hpp>
#include <com/sun/star/table/XTableColumns.hpp>
#include <com/sun/star/util/XNumberFormats.hpp>
#include <com/sun/star/util/XNumberFormatsSupplier.hpp>

#include <algorithm>
#include <cmath>

using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY_THROW;

namespace {

// A column width in characters of the default font, in the office's 1/100 mm: measured with the
// Liberation and Carlito fonts, so that a width set here comes back as the same number of characters
// from a spreadsheet program reading the saved file.
constexpr double kWidthPerCharacter = 195.8;

Reference<css::beans::XPropertySet> RangeProperties(const Reference<css::sheet::XSpreadsheet>& sheet,
                                                    const QString& range) {
    return Reference<css::beans::XPropertySet>(NamedRange(sheet, range), UNO_QUERY_THROW);
}

} // namespace

Reference<css::table::XCellRange> NamedRange(const Reference<css::sheet::XSpreadsheet>& sheet,
                                             const QString& name) {
    try {
        return sheet->getCellRangeByName(ToUno(name));
    } catch (const css::lang::DisposedException&) {
        throw;
    } catch (const css::uno::RuntimeException&) {
        // The office says no more than where it threw.
        throw css::lang::IllegalArgumentException(
            ToUno(QStringLiteral("there is no cell or range \"%1\"").arg(name)),
            Reference<css::uno::XInterface>(), 0);
    }
}

Reference<css::sheet::XSpreadsheet> SheetNamed(const Reference<css::sheet::XSpreadsheetDocument>& workbook,
                                               const QString& name) {
    const Reference<css::sheet::XSpreadsheets> sheets = workbook->getSheets();
    if (name.isEmpty()) {
        const Reference<css::container::XIndexAccess> byIndex(sheets, UNO_QUERY_THROW);
        if (byIndex->getCount() == 0)
            return {};
        return Reference<css::sheet::XSpreadsheet>(byIndex->getByIndex(0), UNO_QUERY_THROW);
    }
    if (!sheets->hasByName(ToUno(name)))
        return {};
    return Reference<css::sheet::XSpreadsheet>(sheets->getByName(ToUno(name)), UNO_QUERY_THROW);
}

QString NoSuchSheet(const QString& name) {
    return name.isEmpty() ? QStringLiteral("The workbook has no sheets.")
                          : QStringLiteral("The workbook has no sheet named \"%1\".").arg(name);
}

void WriteRows(const Reference<css::sheet::XSpreadsheet>& sheet, const QString& topLeft,
               const QList<SheetRow>& rows) {
    qsizetype width = 0;
    for (const SheetRow& row : rows)
        width = std::max(width, row.size());
    // The name is read even when there is nothing to write, so a wrong one is reported all the same.
    const Reference<css::sheet::XCellRangeAddressable> start(NamedRange(sheet, topLeft), UNO_QUERY_THROW);
    if (width == 0)
        return;
    const css::table::CellRangeAddress at = start->getRangeAddress();
    const Reference<css::table::XCellRange> range = sheet->getCellRangeByPosition(
        at.StartColumn, at.StartRow, at.StartColumn + static_cast<sal_Int32>(width) - 1,
        at.StartRow + static_cast<sal_Int32>(rows.size()) - 1);

    Sequence<Sequence<Any>> data(static_cast<sal_Int32>(rows.size()));
    Sequence<Any>* dataRows = data.getArray();
    for (qsizetype r = 0; r < rows.size(); ++r) {
        Sequence<Any> cells(static_cast<sal_Int32>(width));
        Any* cell = cells.getArray();
        for (qsizetype c = 0; c < width; ++c)
            cell[c] = c < rows[r].size() ? CellAny(rows[r][c]) : CellAny(QVariant());
        dataRows[r] = cells;
    }
    Reference<css::sheet::XCellRangeData>(range, UNO_QUERY_THROW)->setDataArray(data);
}

QList<SheetRow> ReadRows(const Reference<css::sheet::XSpreadsheet>& sheet, const QString& range) {
    const Reference<css::sheet::XCellRangeData> cells(NamedRange(sheet, range), UNO_QUERY_THROW);
    const Sequence<Sequence<Any>> data = cells->getDataArray();
    QList<SheetRow> rows;
    rows.reserve(data.getLength());
    for (const Sequence<Any>& dataRow : data) {
        SheetRow row;
        row.reserve(dataRow.getLength());
        for (const Any& value : dataRow)
            row.append(CellVariant(value));
        rows.append(row);
    }
    return rows;
}

void SetNumberFormat(const Reference<css::sheet::XSpreadsheetDocument>& workbook,
                     const Reference<css::sheet::XSpreadsheet>& sheet, const QString& range,
                     const QString& format) {
    const Reference<css::util::XNumberFormats> formats =
        Reference<css::util::XNumberFormatsSupplier>(workbook, UNO_QUERY_THROW)->getNumberFormats();
    const css::lang::Locale usEnglish(rtl::OUString("en"), rtl::OUString("US"), rtl::OUString());
    sal_Int32 key = formats->queryKey(ToUno(format), usEnglish, false);
    if (key == -1)
        key = formats->addNew(ToUno(format), usEnglish);
    RangeProperties(sheet, range)->setPropertyValue(rtl::OUString("NumberFormat"), Any(key));
}

void Centre(const Reference<css::sheet::XSpreadsheet>& sheet, const QString& range) {
    RangeProperties(sheet, range)
        ->setPropertyValue(rtl::OUString("HoriJustify"), Any(css::table::CellHoriJustify_CENTER));
}

void SetColumnWidth(const Reference<css::sheet::XSpreadsheet>& sheet, int column, double characters) {
    const Reference<css::table::XTableColumns> columns =
        Reference<css::table::XColumnRowRange>(sheet, UNO_QUERY_THROW)->getColumns();
    // Beyond the last column the office quietly does nothing.
    if (column >= columns->getCount())
        throw css::lang::IndexOutOfBoundsException(
            ToUno(QStringLiteral("the sheet has only %1 columns").arg(columns->getCount())),
            Reference<css::uno::XInterface>());
    const Reference<css::beans::XPropertySet> properties(columns->getByIndex(column), UNO_QUERY_THROW);
    const auto width = static_cast<sal_Int32>(std::lround(characters * kWidthPerCharacter));
    properties->setPropertyValue(rtl::OUString("Width"), Any(width));
}

QString ColumnName(int column) {
    QString name;
    for (int rest = column + 1; rest > 0; rest = (rest - 1) / 26)
        name.prepend(QChar(u'A' + (rest - 1) % 26));
    return name;
}
