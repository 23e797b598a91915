#include "platform/spreadsheet_host.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QProcess>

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

// The office's UNO libraries the module links. Loaded from the office's own folder before the module, they
// find their companions there ($ORIGIN); through the links Debian puts on the linker's path they would
// not. The module, which names them, then takes these, so it needs no search path of its own.
const char* const kOfficeLibraries[] = {"libuno_sal.so.3", "libuno_salhelpergcc3.so.3", "libuno_cppu.so.3",
                                        "libuno_cppuhelpergcc3.so.3"};

// The office found and its libraries loaded, or the reason it cannot be used.
QString LoadOfficeLibraries() {
    const QDir program(QStringLiteral(Q7300_OFFICE_PROGRAM_DIR));
    const QString soffice = program.filePath(QStringLiteral("soffice.bin"));
    if (!QFileInfo(soffice).isExecutable())
        return QStringLiteral("LibreOffice is not installed (%1 is missing).").arg(soffice);
    for (const char* name : kOfficeLibraries) {
        // Never unloaded: the module uses them for the rest of the run.
        QLibrary library(program.filePath(QString::fromLatin1(name)));
        if (!library.load())
            return QStringLiteral("LibreOffice cannot be used (%1).").arg(library.errorString());
    }
    return QString();
}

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
        if (error = LoadOfficeLibraries(); !error.isEmpty())
            return nullptr;
        // The module stays loaded for the rest of the run: the seam's code lives in it.
        QLibrary library(modulePath);
        if (!library.load()) {
            error = QStringLiteral("The office module %1 cannot be loaded (%2).")
                        .arg(modulePath, library.errorString());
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

QString OfficeVersion() {
    const QString soffice =
        QDir(QStringLiteral(Q7300_OFFICE_PROGRAM_DIR)).filePath(QStringLiteral("soffice"));
    if (!QFileInfo(soffice).isExecutable())
        return QStringLiteral("LibreOffice is not installed (%1 is missing)").arg(soffice);
    QProcess office;
    office.start(soffice, {QStringLiteral("--version")});
    if (!office.waitForFinished(20'000) || office.exitStatus() != QProcess::NormalExit) {
        office.kill();
        office.waitForFinished(1000);
        return QStringLiteral("%1 did not say its version").arg(soffice);
    }
    return QString::fromLocal8Bit(office.readAllStandardOutput()).trimmed();
}
