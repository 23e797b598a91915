/*
 * Turns the newest log record of the connected meter into a filled spreadsheet template and a PDF
 * beside the log. MakeZeroCertificate runs the steps in order: read the meter, check the template,
 * start the office program, fill the cells, fit the comments, export. A problem before the export
 * ends the run with a message, while a failed export goes to OfferSheet, which can save the filled
 * sheet instead. The opened workbook is shared by the later steps and has to be closed on every
 * way out.
 */
#include "verify/zero_certificate.h"

#include "link/meter_link.h"
#include "link/reply_fields.h"
#include "platform/prompter.h"
#include "platform/spreadsheet_host.h"
#include "util/folder_helpers.h"
#include "util/text_fields.h"
#include "verify/zero_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kTitle = QStringLiteral("Q-7300View");
const QString kNoRecord = QStringLiteral("----");
constexpr qsizetype kValuePos = 6; // where a read reply's value starts

// A failed exchange gives an empty text. The caller goes on with it: an empty serial number finds
// no log record, and an empty version leaves its cell empty.
QString ReadText(MeterLink& link, int parameter) {
    // The reply in a variable of its own: the window's timers run inside the wait.
    QString reply;
    if (!link.MeterTransact(QStringLiteral("R ") + QString::number(parameter) + u'\r', reply))
        return QString();
    return ReplyText(reply, kValuePos).toString();
}

void Abandon(Prompter& prompter, const QString& why) {
    prompter.message(QStringLiteral("The certificate cannot be made: ") + why, kTitle, PromptButtons::Ok,
                     PromptIcon::Critical);
}

void Step(const ZeroCertificateHooks& hooks, const QString& text) {
    if (hooks.progress)
        hooks.progress(text);
}

// Without an openDocument hook nothing is shown or told. The message appears only when the hook
// reports that it could not open the file.
void Open(const ZeroCertificateHooks& hooks, const QString& path, Prompter& prompter) {
    if (!hooks.openDocument || hooks.openDocument(path))
        return;
    const bool pdf = path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive);
    prompter.message(
        QStringLiteral("The certificate was written to %1.\nNo program to show %2 was found on this "
                       "computer; open the file with one.")
            .arg(QDir::toNativeSeparators(path),
                 pdf ? QStringLiteral("PDF files") : QStringLiteral("spreadsheets")),
        kTitle, PromptButtons::Ok, PromptIcon::Information);
}

// Writes every cell; the first that fails is told, and the certificate goes no further.
bool WriteCells(SpreadsheetApp& sheet, SpreadsheetApp::Workbook workbook, const QList<CertificateCell>& cells,
                Prompter& prompter) {
    for (const CertificateCell& c : cells) {
        // An empty text empties the cell, so no blank text cell is left behind.
        const QVariant value = c.value.isEmpty() ? QVariant() : QVariant(c.value);
        // Each cell is written as a block of one row and one column, so an error can name the
        // exact cell.
        const QString error = sheet.writeRows(workbook, kCertificateSheet, c.cell, {SheetRow{value}});
        if (!error.isEmpty()) {
            Abandon(prompter,
                    QStringLiteral("cell %1 of the template could not be written.\n%2").arg(c.cell, error));
            return false;
        }
    }
    return true;
}

// The export failed: the filled sheet can still be looked at. A headless office cannot show it, so it is
// saved to a file of its own that the user's spreadsheet program opens.
ZeroCertificateResult OfferSheet(SpreadsheetApp& sheet, SpreadsheetApp::Workbook workbook,
                                 ZeroCertificateResult result, Prompter& prompter,
                                 const ZeroCertificateHooks& hooks) {
    // Set first, so answering No or failing to save leaves it standing; only a successful save
    // changes it to ShownAsSheet.
    result.outcome = ZeroCertificateResult::Outcome::ExportFailed;
    if (prompter.message(kCertificateExportFailedText, kTitle, PromptButtons::YesNo, PromptIcon::Question) ==
        PromptAnswer::Yes) {
        // Only the last suffix is dropped, so a point in the serial number survives:
        // "12.5_Zero_DRIFT_SCAN_Cert_2024_03_05.pdf" becomes the same name with ".xls", in the
        // temporary folder.
        const QString path =
            QDir(QDir::tempPath())
                .filePath(QFileInfo(result.pdfPath).completeBaseName() + QStringLiteral(".xls"));
        const QString error = sheet.saveAs(workbook, path);
        if (error.isEmpty()) {
            result.outcome = ZeroCertificateResult::Outcome::ShownAsSheet;
            result.workbookPath = path;
        } else {
            prompter.message(
                QStringLiteral("The filled certificate could not be saved to %1.\n%2").arg(path, error),
                kTitle, PromptButtons::Ok, PromptIcon::Critical);
        }
    }
    // Closed on every answer, and before the saved file is handed to another program.
    sheet.close(workbook);
    if (result.outcome == ZeroCertificateResult::Outcome::ShownAsSheet)
        Open(hooks, result.workbookPath, prompter);
    return result;
}

} // namespace

std::optional<QString> ChooseCertificateRecord(const QStringList& logLines, const QString& serial) {
    if (serial.isEmpty())
        return std::nullopt;
    // Records are appended to the log, so going backwards makes the first match the latest run.
    for (auto line = logLines.crbegin(); line != logLines.crend(); ++line) {
        if (TabField(*line, 1) == serial)
            return *line;
    }
    return std::nullopt;
}

QList<CertificateCell> ZeroCertificateCells(const std::optional<QString>& record, const QString& version,
                                            const QString& serial) {
    // Fields count from 1 and field 1 is the serial number, so the record's own entries start at
    // 2. Without a record this gives an empty text, which WriteCells turns into an emptied cell,
    // so nothing left in the template shows through. Only the date and time get the "----" mark.
    const auto field = [&record](int n) { return record ? TabField(*record, n) : QString(); };
    return {
        {QStringLiteral("C9"), record ? field(2) : kNoRecord},
        {QStringLiteral("E9"), record ? field(3) : kNoRecord},
        {QStringLiteral("C11"), version},
        {QStringLiteral("C13"), serial},
        {QStringLiteral("C23"), field(4)},
        {QStringLiteral("C17"), field(5)},
        {QStringLiteral("C25"), field(6)},
        {QStringLiteral("C29"), field(7)},
        {QStringLiteral("C27"), field(8)},
        {kCertificateCommentsCell, field(9)},
    };
}

// Replaces one character by one, so the length stays the same: "12/34" becomes "12_34". An empty
// text stays empty.
QString FileNameSafe(const QString& text) {
    QString safe = text;
    for (QChar& c : safe) {
        if (c.unicode() < 0x20 || c == u'/' || c == u'\\' || QStringView(u"<>:\"|?*").contains(c))
            c = u'_';
    }
    return safe;
}

// The folder and the name are joined without a separator, so FolderOf's result has to end with
// one. Serial number 385 on 5 March 2024 gives "385_Zero_DRIFT_SCAN_Cert_2024_03_05.pdf". A second
// certificate on the same day has the same path and replaces the first.
QString ZeroCertificatePdfPath(const QString& logPath, const QString& serial, const QDate& date) {
    return FolderOf(logPath) + FileNameSafe(serial) + QStringLiteral("_Zero_DRIFT_SCAN_Cert_") +
           date.toString(QStringLiteral("yyyy_MM_dd")) + QStringLiteral(".pdf");
}

ZeroCertificateResult MakeZeroCertificate(MeterLink& link, SpreadsheetHost& spreadsheets, Prompter& prompter,
                                          const QString& programDir, const QString& logPath,
                                          const QDate& today, const ZeroCertificateHooks& hooks) {
    // Starts as Abandoned, so the early returns below need not set the outcome; each comes after a
    // message to the user.
    ZeroCertificateResult result;
    Step(hooks, QStringLiteral("Reading the meter"));
    const QString serial = ReadText(link, 34);
    const QString version = ReadText(link, 23);
    result.serial = serial;

    // Checked before the office program is started, so a missing template is told without that
    // wait.
    const QString templatePath = QDir(programDir).filePath(kCertificateTemplateName);
    if (!QFileInfo(templatePath).isFile()) {
        Abandon(prompter, QStringLiteral("the template %1 was not found.").arg(templatePath));
        return result;
    }

    Step(hooks, QStringLiteral("Starting LibreOffice"));
    QString error;
    SpreadsheetApp* sheet = spreadsheets.app(error);
    if (!sheet) {
        Abandon(prompter, error + QStringLiteral("\nIt needs LibreOffice Calc (Debian package "
                                                 "libreoffice-calc-nogui)."));
        return result;
    }
    error = sheet->start();
    if (!error.isEmpty()) {
        Abandon(prompter, error);
        return result;
    }

    Step(hooks, QStringLiteral("Filling the certificate"));
    SpreadsheetApp::Workbook workbook = 0;
    error = sheet->openWorkbook(templatePath, workbook);
    // Nothing is open yet if this fails. From here on each return has to close the workbook first,
    // or leave that to OfferSheet.
    if (!error.isEmpty()) {
        Abandon(prompter, QStringLiteral("the template could not be opened.\n") + error);
        return result;
    }
    error = sheet->findSheet(workbook, kCertificateSheet);
    if (!error.isEmpty()) {
        sheet->close(workbook);
        Abandon(prompter, QStringLiteral("the template %1 has no sheet named \"%2\".")
                              .arg(templatePath, kCertificateSheet));
        return result;
    }

    // A log that is absent or unreadable gives no lines, so no record is chosen and the
    // certificate carries "----" for date and time.
    const ZeroLogRead log = ReadZeroLog(logPath);
    result.record = ChooseCertificateRecord(log.lines, serial);
    // WriteCells has already told the user which cell failed, so no second message is given here.
    if (!WriteCells(*sheet, workbook, ZeroCertificateCells(result.record, version, serial), prompter)) {
        sheet->close(workbook);
        return result;
    }
    // Has to follow the writing of the cells, since the height depends on the comments' text.
    error =
        sheet->fitText(workbook, kCertificateSheet, kCertificateCommentsCell, kCertificateCommentsHeightMm);
    if (!error.isEmpty()) {
        sheet->close(workbook);
        Abandon(prompter, QStringLiteral("the comments could not be fitted into their cell.\n") + error);
        return result;
    }

    Step(hooks, QStringLiteral("Writing the PDF"));
    // Set before the export because OfferSheet derives the sheet's file name from it. It stays set
    // when the export fails, so the outcome, not this path, tells whether a PDF was made.
    result.pdfPath = ZeroCertificatePdfPath(logPath, serial, today);
    // A stale certificate of the same name must not pass for the new one.
    const bool cleared = !QFileInfo::exists(result.pdfPath) || QFile::remove(result.pdfPath);
    // An old file that cannot be removed is handled like a failed export, so the user is still
    // offered the filled sheet.
    error = cleared ? sheet->exportPdf(workbook, kCertificateSheet, kCertificateRange, result.pdfPath)
                    : QStringLiteral("the old certificate could not be replaced");
    // The file itself is looked for as well, so an export that reports no error but leaves no file
    // counts as failed.
    if (!error.isEmpty() || !QFileInfo(result.pdfPath).isFile())
        return OfferSheet(*sheet, workbook, result, prompter, hooks);

    sheet->close(workbook);
    result.outcome = ZeroCertificateResult::Outcome::PdfWritten;
    // The outcome stays PdfWritten even when no viewer opens the file.
    Open(hooks, result.pdfPath, prompter);
    return result;
}
