/*
 * Opens, fills, formats, saves and exports Calc workbooks over UNO, reporting each failure as a
 * text for the user, where an empty text means success. Public calls hand a job to the worker
 * thread through onWorker(), so the session and the map of open workbooks need no lock. Callers
 * hold numeric handles; addLoaded() gives them out, and onSheet() turns one back into a document
 * and a named sheet. Office calls go through guarded(), which turns exceptions into texts, except
 * while everything is being closed. When the office is found dead, officeStopped() drops all
 * workbooks, so older handles then answer "not open".
 */
#include "office/libreoffice_spreadsheet.h"

#include "office/office_logging.h"
#include "office/office_session.h"
#include "office/office_worker.h"
#include "office/sheet_cells.h"
#include "office/uno_values.h"
#include "office/workbook_files.h"

#include <QFile>
#include <QFileInfo>

#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/uno/RuntimeException.hpp>

#include <cmath>
#include <exception>

using css::uno::Reference;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

namespace {

// Also serves as a marker: addLoaded() compares against this exact text to decide on a retry.
const QString kOfficeStopped = QStringLiteral("LibreOffice stopped unexpectedly; try again.");

QString NotOpen() {
    return QStringLiteral("The workbook is not open: it was closed, or LibreOffice stopped since.");
}

QString Failed(const QString& failure, QString reason) {
    if (!reason.endsWith(u'.'))
        reason += u'.';
    // Both values go in with one arg() call, so a "%1" inside a path or sheet name is left as it
    // is.
    return QStringLiteral("%1: %2").arg(failure, reason);
}

// An empty text when the file can be written as far as the folder goes.
QString FolderProblem(const QString& path) {
    // A relative path is resolved against the current directory first, so a bare file name checks
    // that directory.
    const QFileInfo folder(QFileInfo(path).absolutePath());
    return folder.isDir() ? QString() : QStringLiteral("there is no folder \"%1\"").arg(folder.filePath());
}

} // namespace

LibreOfficeSpreadsheet::LibreOfficeSpreadsheet() : session_(std::make_unique<OfficeSession>()) {
    // The client finds the office's type library through this; without it, its first office call
    // crashes. Set once: other threads may be reading the environment.
    static const QByteArray bootstrap = "vnd.sun.star.pathname:" Q7300_OFFICE_PROGRAM_DIR "/fundamentalrc";
    // Comparing first means that a second instance leaves the environment alone.
    if (qgetenv("URE_BOOTSTRAP") != bootstrap)
        qputenv("URE_BOOTSTRAP", bootstrap);
    worker_ = std::make_unique<OfficeWorker>();
}

LibreOfficeSpreadsheet::~LibreOfficeSpreadsheet() {
    // Needs the worker still alive, since quit() runs there too; hence the worker is destroyed
    // last.
    quit();
    // The office's objects are let go of on the thread that used them.
    worker_->run([this] { session_.reset(); });
    worker_.reset();
}

QString LibreOfficeSpreadsheet::onWorker(const std::function<QString()>& job) {
    QString result;
    // The job writes to a local by reference, so this relies on run() coming back after the job
    // has finished.
    worker_->run([&] { result = job(); });
    return result;
}

QString LibreOfficeSpreadsheet::start() {
    return onWorker([this] {
        if (session_->up() && session_->answers())
            return QString();
        // A session that is up but silent must be dropped first, as its start() returns at once
        // while it counts as up. The text is ignored because a new start follows.
        if (session_->up())
            officeStopped();
        return session_->start();
    });
}

QString LibreOfficeSpreadsheet::openWorkbook(const QString& path, Workbook& workbook) {
    return onWorker([&] {
        const QString failure = QStringLiteral("The workbook \"%1\" could not be opened").arg(path);
        // Checked before addLoaded(), so a wrong path does not cost an office start.
        if (!QFileInfo(path).isFile())
            return Failed(failure, QStringLiteral("there is no such file"));
        // The loader is fetched inside the lambda, so a second attempt asks the restarted office
        // and not the lost one.
        return addLoaded([&] { return LoadWorkbook(session_->loader(), path); }, failure, workbook);
    });
}

QString LibreOfficeSpreadsheet::addWorkbook(Workbook& workbook) {
    return onWorker([&] {
        return addLoaded([&] { return NewWorkbook(session_->loader()); },
                         QStringLiteral("A new workbook could not be made"), workbook);
    });
}

QString LibreOfficeSpreadsheet::findSheet(Workbook workbook, const QString& sheet) {
    // The job is empty because the lookup in onSheet() is the whole test.
    return onWorker([&] {
        return onSheet(workbook, sheet, QStringLiteral("The workbook's sheets could not be read"),
                       [](const auto&, const auto&) {});
    });
}

QString LibreOfficeSpreadsheet::writeRows(Workbook workbook, const QString& sheet, const QString& topLeft,
                                          const QList<SheetRow>& rows) {
    return onWorker([&] {
        return onSheet(workbook, sheet, QStringLiteral("The cells from %1 could not be written").arg(topLeft),
                       [&](const auto&, const auto& cells) { WriteRows(cells, topLeft, rows); });
    });
}

QString LibreOfficeSpreadsheet::readRows(Workbook workbook, const QString& sheet, const QString& range,
                                         QList<SheetRow>& rows) {
    // Cleared up front, so a failed read leaves an empty list and not the caller's old rows.
    rows.clear();
    return onWorker([&] {
        return onSheet(workbook, sheet, QStringLiteral("The cells %1 could not be read").arg(range),
                       [&](const auto&, const auto& cells) { rows = ReadRows(cells, range); });
    });
}

QString LibreOfficeSpreadsheet::setNumberFormat(Workbook workbook, const QString& sheet, const QString& range,
                                                const QString& format) {
    return onWorker([&] {
        return onSheet(workbook, sheet,
                       QStringLiteral("The number format \"%1\" could not be set on %2").arg(format, range),
                       [&](const auto& document, const auto& cells) {
                           SetNumberFormat(document, cells, range, format);
                       });
    });
}

QString LibreOfficeSpreadsheet::centre(Workbook workbook, const QString& sheet, const QString& range) {
    return onWorker([&] {
        return onSheet(workbook, sheet, QStringLiteral("The cells %1 could not be centred").arg(range),
                       [&](const auto&, const auto& cells) { Centre(cells, range); });
    });
}

QString LibreOfficeSpreadsheet::setColumnWidth(Workbook workbook, const QString& sheet, int column,
                                               double characters) {
    const QString failure = QStringLiteral("The width of column %1 could not be set").arg(ColumnName(column));
    // Columns count from zero, so 0 is accepted.
    if (column < 0)
        return Failed(failure, QStringLiteral("there is no column %1").arg(column));
    // NaN would pass a plain "< 0" test, hence isfinite(). A width of 0 is let through.
    if (!std::isfinite(characters) || characters < 0)
        return Failed(failure, QStringLiteral("%1 characters is no width").arg(characters));
    return onWorker([&] {
        return onSheet(workbook, sheet, failure,
                       [&](const auto&, const auto& cells) { SetColumnWidth(cells, column, characters); });
    });
}

QString LibreOfficeSpreadsheet::fitText(Workbook workbook, const QString& sheet, const QString& cell,
                                        double heightLimitMm) {
    const QString failure = QStringLiteral("The text of cell %1 could not be fitted").arg(cell);
    if (!std::isfinite(heightLimitMm) || heightLimitMm <= 0)
        return Failed(failure, QStringLiteral("%1 mm is no height").arg(heightLimitMm));
    return onWorker([&] {
        return onSheet(workbook, sheet, failure, [&](const auto&, const auto& cells) {
            // Millimetres become whole hundredths: 12.5 mm gives 1250. Rounding keeps a product
            // that falls just under a whole number from losing one.
            FitTextInRow(cells, cell, static_cast<sal_Int32>(std::lround(heightLimitMm * 100)));
        });
    });
}

QString LibreOfficeSpreadsheet::saveAs(Workbook workbook, const QString& path) {
    return onWorker([&] {
        const QString failure = QStringLiteral("The workbook \"%1\" could not be written").arg(path);
        const auto found = workbooks_.find(workbook);
        if (found == workbooks_.end())
            return NotOpen();
        if (QString problem = FolderProblem(path); !problem.isEmpty())
            return Failed(failure, problem);
        // A reference of its own: if the office stops during the call, guarded() clears the map
        // and the iterator is no longer valid.
        const Component document = found->second;
        QString error = guarded(failure, [&] { StoreWorkbook(document, path); });
        // A store that raised no exception is still checked against the disk before it counts as
        // success.
        if (error.isEmpty() && !QFileInfo(path).isFile())
            error = Failed(failure, QStringLiteral("LibreOffice made no file"));
        return error;
    });
}

QString LibreOfficeSpreadsheet::exportPdf(Workbook workbook, const QString& sheet, const QString& range,
                                          const QString& path) {
    return onWorker([&] {
        const QString failure = QStringLiteral("The PDF \"%1\" could not be written").arg(path);
        // onSheet() checks the handle again, but testing it here reports a closed workbook ahead
        // of a missing folder.
        if (!workbooks_.count(workbook))
            return NotOpen();
        if (QString problem = FolderProblem(path); !problem.isEmpty())
            return Failed(failure, problem);
        // Noted before the export, so that the cleanup below removes a file this call created and
        // never an earlier PDF.
        const bool existed = QFileInfo::exists(path);
        QString error = onSheet(workbook, sheet, failure, [&](const auto& document, const auto& cells) {
            ExportRangePdf(Reference<css::lang::XComponent>(document, UNO_QUERY_THROW), cells, range, path);
        });
        if (error.isEmpty() && !QFileInfo(path).isFile())
            error = Failed(failure, QStringLiteral("LibreOffice made no file"));
        // What a failed export left behind is no PDF to hand on.
        if (!error.isEmpty() && !existed && QFileInfo(path).isFile())
            QFile::remove(path);
        return error;
    });
}

QString LibreOfficeSpreadsheet::close(Workbook workbook) {
    return onWorker([&] {
        const auto found = workbooks_.find(workbook);
        if (found == workbooks_.end())
            return NotOpen();
        const Component document = found->second;
        // Forgotten before the close is tried, so the handle is spent even when closing fails, and
        // a second close() answers "not open".
        workbooks_.erase(found);
        return guarded(QStringLiteral("The workbook could not be closed"), [&] { CloseWorkbook(document); });
    });
}

void LibreOfficeSpreadsheet::quit() {
    onWorker([this] {
        // Workbooks are closed while the office still runs; ending the session comes after.
        closeAll();
        session_->quit();
        return QString();
    });
}

QString LibreOfficeSpreadsheet::ensureRunning() {
    // Looks at the process alone, without a call to the office. One that runs but no longer
    // answers shows up when the load fails.
    if (session_->up() && !session_->processRunning())
        officeStopped();
    return session_->start();
}

QString LibreOfficeSpreadsheet::addLoaded(const std::function<Component()>& load, const QString& failure,
                                          Workbook& workbook) {
    // At most two passes: a stop on attempt 0 goes round again, a stop on attempt 1 is returned to
    // the caller.
    for (int attempt = 0;; ++attempt) {
        if (QString error = ensureRunning(); !error.isEmpty())
            return error;
        Component loaded;
        bool spreadsheet = false;
        const QString error = guarded(failure, [&] {
            loaded = load();
            // UNO_QUERY gives an empty reference for another kind of document, where
            // UNO_QUERY_THROW would raise an exception.
            spreadsheet = Reference<css::sheet::XSpreadsheetDocument>(loaded, UNO_QUERY).is();
            // A text document, say, loads without error but gets no handle, so it has to be closed
            // here or it would stay open.
            if (loaded.is() && !spreadsheet)
                CloseWorkbook(loaded);
        });
        if (error == kOfficeStopped && attempt == 0)
            continue;
        if (!error.isEmpty())
            return error;
        if (!loaded.is())
            return Failed(failure, QStringLiteral("LibreOffice cannot read it"));
        if (!spreadsheet)
            return Failed(failure, QStringLiteral("it is not a spreadsheet"));
        // The first handle is 1, and numbers are not reused after a restart, so a stale handle
        // cannot reach a newer workbook. The caller's variable changes on success alone.
        workbook = ++lastWorkbook_;
        workbooks_[workbook] = loaded;
        return QString();
    }
}

QString LibreOfficeSpreadsheet::guarded(const QString& failure, const std::function<void()>& calls) {
    // The order of the handlers matters: DisposedException is a RuntimeException, which is itself
    // an Exception, so the narrowest comes first.
    try {
        calls();
        return {};
    } catch (const css::lang::DisposedException&) {
        return officeStopped();
    } catch (const css::uno::RuntimeException& e) {
        const QString reason = ExceptionText(e);
        // A broken line to the office shows as a runtime error too.
        return session_->answers() ? Failed(failure, reason) : officeStopped();
    } catch (const css::uno::Exception& e) {
        // Other UNO exceptions are the office's own answer to a call, so it is taken as alive and
        // the workbooks stay open.
        return Failed(failure, ExceptionText(e));
    } catch (const std::exception& e) {
        return Failed(failure, QString::fromLocal8Bit(e.what()));
    }
}

QString LibreOfficeSpreadsheet::officeStopped() {
    qCWarning(lcOffice) << "LibreOffice stopped unexpectedly;" << workbooks_.size()
                        << "open workbooks are lost; it starts again when next needed";
    // Ends the process before the map lets go of its documents, so releasing them sends nothing to
    // a dead office. The log line above needs the count before the map is cleared.
    session_->abandon();
    workbooks_.clear();
    return kOfficeStopped;
}

QString LibreOfficeSpreadsheet::onSheet(Workbook workbook, const QString& sheet, const QString& failure,
                                        const SheetJob& calls) {
    const auto found = workbooks_.find(workbook);
    if (found == workbooks_.end())
        return NotOpen();
    const Component document = found->second;
    // An unknown sheet is no exception, so guarded() reports success and the text travels out
    // through this variable.
    QString missing;
    const QString error = guarded(failure, [&] {
        const Reference<css::sheet::XSpreadsheetDocument> spreadsheet(document, UNO_QUERY_THROW);
        const Reference<css::sheet::XSpreadsheet> named = SheetNamed(spreadsheet, sheet);
        if (named.is())
            calls(spreadsheet, named);
        else
            missing = NoSuchSheet(sheet);
    });
    return error.isEmpty() ? missing : error;
}

void LibreOfficeSpreadsheet::closeAll() {
    // With the process gone there is nothing to close, and the references are just dropped below.
    if (session_->up() && session_->processRunning()) {
        for (const auto& [handle, document] : workbooks_) {
            try {
                // Not run through guarded(): on a stopped office that would clear the map while
                // this loop walks it.
                CloseWorkbook(document);
            } catch (const css::uno::Exception&) {
                // The office is ended next anyway.
            }
        }
    }
    workbooks_.clear();
}
