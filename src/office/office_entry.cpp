// The module's one entry point, looked up by name when the program has found the office and loaded the
// module.
#include "office/libreoffice_spreadsheet.h"

#include <exception>

extern "C" Q_DECL_EXPORT SpreadsheetApp* q7300_make_office_spreadsheet(QString* error) {
    try {
        return new LibreOfficeSpreadsheet;
    } catch (const std::exception& e) {
        if (error)
            *error =
                QStringLiteral("LibreOffice could not be started: %1.").arg(QString::fromLocal8Bit(e.what()));
        return nullptr;
    }
}
