#include "office/workbook_files.h"

#include "office/sheet_cells.h"
#include "office/uno_values.h"

#include <QFileInfo>

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/document/MacroExecMode.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/util/CloseVetoException.hpp>
#include <com/sun/star/util/XCloseable.hpp>

using css::beans::PropertyValue;
using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

namespace {

PropertyValue Property(const char* name, const Any& value) {
    PropertyValue property;
    property.Name = rtl::OUString::createFromAscii(name);
    property.Value = value;
    return property;
}

Sequence<PropertyValue> Properties(std::initializer_list<PropertyValue> properties) {
    Sequence<PropertyValue> sequence(static_cast<sal_Int32>(properties.size()));
    std::copy(properties.begin(), properties.end(), sequence.getArray());
    return sequence;
}

// A file is opened as a template, a new document with its content: it is only ever written elsewhere
// (saveAs stores a copy), and an office that opens the file itself refuses it, with no one to ask, while
// a lock file of an office that died lies beside it.
Sequence<PropertyValue> HiddenLoad(bool asTemplate) {
    return Properties({Property("Hidden", Any(true)), Property("AsTemplate", Any(asTemplate)),
                       Property("MacroExecutionMode", Any(css::document::MacroExecMode::NEVER_EXECUTE))});
}

} // namespace

Reference<css::lang::XComponent> LoadWorkbook(const Reference<css::frame::XComponentLoader>& loader,
                                              const QString& path) {
    return loader->loadComponentFromURL(FileUrl(path), rtl::OUString("_blank"), 0, HiddenLoad(true));
}

Reference<css::lang::XComponent> NewWorkbook(const Reference<css::frame::XComponentLoader>& loader) {
    return loader->loadComponentFromURL(rtl::OUString("private:factory/scalc"), rtl::OUString("_blank"), 0,
                                        HiddenLoad(false));
}

void StoreWorkbook(const Reference<css::lang::XComponent>& workbook, const QString& path) {
    const bool excel97 = QFileInfo(path).suffix().compare(QStringLiteral("xls"), Qt::CaseInsensitive) == 0;
    const char* filter = excel97 ? "MS Excel 97" : "Calc MS Excel 2007 XML";
    Reference<css::frame::XStorable>(workbook, UNO_QUERY_THROW)
        ->storeToURL(FileUrl(path),
                     Properties({Property("FilterName", Any(rtl::OUString::createFromAscii(filter))),
                                 Property("Overwrite", Any(true))}));
}

void ExportRangePdf(const Reference<css::lang::XComponent>& workbook,
                    const Reference<css::sheet::XSpreadsheet>& sheet, const QString& range,
                    const QString& path) {
    const Reference<css::table::XCellRange> cells = NamedRange(sheet, range);
    const Sequence<PropertyValue> filterData = Properties({Property("Selection", Any(cells))});
    Reference<css::frame::XStorable>(workbook, UNO_QUERY_THROW)
        ->storeToURL(FileUrl(path),
                     Properties({Property("FilterName", Any(rtl::OUString("calc_pdf_Export"))),
                                 Property("FilterData", Any(filterData)), Property("Overwrite", Any(true))}));
}

void CloseWorkbook(const Reference<css::lang::XComponent>& workbook) {
    const Reference<css::util::XCloseable> closeable(workbook, UNO_QUERY);
    if (!closeable.is()) {
        workbook->dispose();
        return;
    }
    try {
        closeable->close(true);
    } catch (const css::util::CloseVetoException&) {
        // Something in the office still holds it: with true above, that holder closes it once done.
    }
}
