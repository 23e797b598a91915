#include "platform/spreadsheet_host.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

SpreadsheetApp* SpreadsheetHost::app(QString& error) {
    if (!app_ && factory_)
        app_ = factory_(error);
    else if (!app_)
        error = QStringLiteral("No spreadsheet program is set up.");
    return app_.get();
}

void SpreadsheetHost::shutdown() {
    if (app_)
        app_->quit();
    app_.reset();
}

namespace {

// The module's one entry point: a new seam, or null with the reason filled in.
using MakeOfficeSpreadsheet = SpreadsheetApp* (*)(QString* error);
const char kEntryPoint[] = "q7300_make_office_spreadsheet";

} // namespace

SpreadsheetHost::Factory OfficeModuleFactory(QStringList folders) {
    return [folders = std::move(folders)](QString& error) -> std::unique_ptr<SpreadsheetApp> {
        QString modulePath;
        for (const QString& folder : folders) {
            const QString candidate =
                QDir(folder).filePath(QStringLiteral("lib") + kOfficeModuleName + QStringLiteral(".so"));
            if (QFileInfo::exists(candidate)) {
                modulePath = candidate;
                break;
            }
        }
        if (modulePath.isEmpty()) {
            error = QStringLiteral("This copy of Q7300View was built without LibreOffice support.");
            return nullptr;
        }
        // The module stays loaded for the rest of the run: the seam's code lives in it.
        QLibrary library(modulePath);
        if (!library.load()) {
            error = QStringLiteral("LibreOffice is not installed (%1).").arg(library.errorString());
            return nullptr;
        }
        auto make = reinterpret_cast<MakeOfficeSpreadsheet>(library.resolve(kEntryPoint));
        if (!make) {
            error = QStringLiteral("%1 is not a LibreOffice module of this program.").arg(modulePath);
            return nullptr;
        }
        std::unique_ptr<SpreadsheetApp> app(make(&error));
        return app;
    };
}
