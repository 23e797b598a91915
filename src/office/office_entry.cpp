// The module's one entry point, looked up by name when the program loads the module.
#include "office/libreoffice_spreadsheet.h"

#include <QFileInfo>

#include <exception>

extern "C" Q_DECL_EXPORT SpreadsheetApp* q7300_make_office_spreadsheet(QString* error) {
    const QString soffice = QStringLiteral(Q7300_OFFICE_PROGRAM_DIR "/soffice.bin");
    if (!QFileInfo(soffice).isExecutable()) {
        if (error)
            *error = QStringLiteral("LibreOffice is not installed (%1 is missing).").arg(soffice);
        return nullptr;
    }
    try {
        return new LibreOfficeSpreadsheet;
    } catch (const std::exception& e) {
        if (error)
            *error =
                QStringLiteral("LibreOffice could not be started: %1.").arg(QString::fromLocal8Bit(e.what()));
        return nullptr;
    }
}
