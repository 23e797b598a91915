#include "office/sheet_cells.h"

#include "office/uno_values.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/IllegalArgumentException.hpp>
#include <com/sun/star/lang/IndexOutOfBoundsException.hpp>
#include <com/sun/star/lang/Locale.hpp>
#include <com/sun/star/sheet/CellFlags.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/sheet/XSheetCellCursor.hpp>
#include <com/sun/star/sheet/XSheetOperation.hpp>
#include <com/sun/star/sheet/XSpreadsheets.hpp>
#include <com/sun/star/table/CellHoriJustify.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/table/XColumnRowRange.hpp>
#include <com/sun/star/table/XTableColumns.hpp>
#include <com/sun/star/table/XTableRows.hpp>
#include <com/sun/star/text/XText.hpp>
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

// The smallest print a shrunk text is set in, in points: below it a certificate is not read, only kept.
constexpr float kSmallestCharHeight = 6.0F;

css::table::CellRangeAddress Address(const Reference<css::uno::XInterface>& range) {
    return Reference<css::sheet::XCellRangeAddressable>(range, UNO_QUERY_THROW)->getRangeAddress();
}

// A column's or row's properties by its index.
template <typename Items>
Reference<css::beans::XPropertySet> Indexed(const Reference<Items>& items, sal_Int32 i) {
    return Reference<css::beans::XPropertySet>(items->getByIndex(i), UNO_QUERY_THROW);
}

sal_Int32 IntProperty(const Reference<css::beans::XPropertySet>& properties, const char* name) {
    sal_Int32 value = 0;
    properties->getPropertyValue(rtl::OUString::createFromAscii(name)) >>= value;
    return value;
}

// The office measures a row only up to a few centimetres: the text is measured in a cell of the merged
// width out of the way (beside the cell, in the sheet's last row), in the cell's font, and that cell emptied
// again.
class RowMeasure {
public:
    RowMeasure(const Reference<css::sheet::XSpreadsheet>& sheet, sal_Int32 spare, sal_Int32 row,
               sal_Int32 width, const Reference<css::beans::XPropertySet>& font)
        : rows_(Reference<css::table::XColumnRowRange>(sheet, UNO_QUERY_THROW)->getRows()),
          columns_(Reference<css::table::XColumnRowRange>(sheet, UNO_QUERY_THROW)->getColumns()),
          spare_(spare), row_(row) {
        sparePlace_ = Indexed(columns_, spare_);
        spareWidth_ = IntProperty(sparePlace_, "Width");
        sparePlace_->setPropertyValue(rtl::OUString("Width"), Any(width));
        cell_ = sheet->getCellByPosition(spare_, row);
        const Reference<css::beans::XPropertySet> cell(cell_, UNO_QUERY_THROW);
        for (const char* name : {"CharFontName", "CharWeight", "CharPosture"})
            cell->setPropertyValue(rtl::OUString::createFromAscii(name),
                                   font->getPropertyValue(rtl::OUString::createFromAscii(name)));
        cell->setPropertyValue(rtl::OUString("IsTextWrapped"), Any(true));
    }
    ~RowMeasure() {
        try {
            Reference<css::sheet::XSheetOperation>(cell_, UNO_QUERY_THROW)
                ->clearContents(css::sheet::CellFlags::STRING | css::sheet::CellFlags::HARDATTR);
            sparePlace_->setPropertyValue(rtl::OUString("Width"), Any(spareWidth_));
        } catch (const css::uno::Exception&) {
            // The office went away; there is no sheet left to tidy.
        }
    }
    RowMeasure(const RowMeasure&) = delete;
    RowMeasure& operator=(const RowMeasure&) = delete;

    // The height the text needs in that print. The office measures a row only up to a few centimetres, so a
    // long text is measured a paragraph's worth at a time and the heights added: each piece's last line
    // counts whole, so the sum errs on the side of room.
    sal_Int32 neededHeight(const QString& text, float charHeight) {
        Reference<css::beans::XPropertySet>(cell_, UNO_QUERY_THROW)
            ->setPropertyValue(rtl::OUString("CharHeight"), Any(charHeight));
        const QStringList words = text.split(u' ');
        sal_Int32 total = 0;
        for (qsizetype first = 0; first < words.size(); first += kWordsAtATime)
            total += measure(words.mid(first, kWordsAtATime).join(u' '));
        return total;
    }

private:
    static constexpr qsizetype kWordsAtATime = 40;

    sal_Int32 measure(const QString& piece) {
        Reference<css::text::XText>(cell_, UNO_QUERY_THROW)->setString(ToUno(piece));
        const Reference<css::beans::XPropertySet> row = Indexed(rows_, row_);
        // Set afresh each time: a row already at its optimal height is not measured again.
        row->setPropertyValue(rtl::OUString("OptimalHeight"), Any(false));
        row->setPropertyValue(rtl::OUString("OptimalHeight"), Any(true));
        return IntProperty(row, "Height");
    }

    Reference<css::table::XTableRows> rows_;
    Reference<css::table::XTableColumns> columns_;
    sal_Int32 spare_;
    sal_Int32 row_;
    Reference<css::beans::XPropertySet> sparePlace_;
    sal_Int32 spareWidth_ = 0;
    Reference<css::table::XCell> cell_;
};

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

void FitTextInRow(const Reference<css::sheet::XSpreadsheet>& sheet, const QString& cell,
                  sal_Int32 heightLimit) {
    const Reference<css::table::XCellRange> named = NamedRange(sheet, cell);
    const css::table::CellRangeAddress at = Address(named);
    const Reference<css::sheet::XSheetCellCursor> merged =
        sheet->createCursorByRange(Reference<css::sheet::XSheetCellRange>(named, UNO_QUERY_THROW));
    merged->collapseToMergedArea();
    const css::table::CellRangeAddress area = Address(merged);
    const Reference<css::table::XTableColumns> columns =
        Reference<css::table::XColumnRowRange>(sheet, UNO_QUERY_THROW)->getColumns();
    if (area.EndColumn + 1 >= columns->getCount())
        throw css::lang::IllegalArgumentException(
            ToUno(QStringLiteral("the cell %1 reaches the sheet's last column").arg(cell)),
            Reference<css::uno::XInterface>(), 0);
    sal_Int32 width = 0;
    for (sal_Int32 column = area.StartColumn; column <= area.EndColumn; ++column)
        width += IntProperty(Indexed(columns, column), "Width");

    const Reference<css::beans::XPropertySet> text(sheet->getCellByPosition(at.StartColumn, at.StartRow),
                                                   UNO_QUERY_THROW);
    const Reference<css::beans::XPropertySet> row =
        Indexed(Reference<css::table::XColumnRowRange>(sheet, UNO_QUERY_THROW)->getRows(), at.StartRow);
    const sal_Int32 before = IntProperty(row, "Height");
    float charHeight = 10.0F;
    text->getPropertyValue(rtl::OUString("CharHeight")) >>= charHeight;
    const QString whole = FromUno(Reference<css::text::XText>(text, UNO_QUERY_THROW)->getString());
    sal_Int32 needed = 0;
    {
        const sal_Int32 lastRow =
            Reference<css::table::XColumnRowRange>(sheet, UNO_QUERY_THROW)->getRows()->getCount() - 1;
        RowMeasure measure(sheet, area.EndColumn + 1, lastRow, width, text);
        needed = measure.neededHeight(whole, charHeight);
        // Each step sets the print a tenth smaller: the text's lines shrink and grow shorter at once.
        while (needed > heightLimit && charHeight > kSmallestCharHeight) {
            charHeight = std::max(kSmallestCharHeight, charHeight * 0.9F);
            needed = measure.neededHeight(whole, charHeight);
        }
    }
    text->setPropertyValue(rtl::OUString("CharHeight"), Any(charHeight));
    row->setPropertyValue(rtl::OUString("OptimalHeight"), Any(false));
    // Text that needs more than the limit even in the smallest print takes the room it needs: the page is
    // scaled to fit, and nothing is cut.
    row->setPropertyValue(rtl::OUString("Height"), Any(std::max(before, needed)));
}

QString ColumnName(int column) {
    QString name;
    for (int rest = column + 1; rest > 0; rest = (rest - 1) / 26)
        name.prepend(QChar(u'A' + (rest - 1) % 26));
    return name;
}
