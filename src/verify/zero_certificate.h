#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class MeterLink;
class Prompter;
class SpreadsheetHost;

// The zero verification certificate: the meter's latest logged run written into the certificate template
// and exported as a PDF document beside the log. Plain procedures: the window calls them and shows what
// they report.

inline const QString kCertificateTemplateName = QStringLiteral("zero_check_certificate_template.xls");
inline const QString kCertificateSheet = QStringLiteral("Zero DRIFT-SCAN certificate");
inline const QString kCertificateRange = QStringLiteral("A1:H39");
// The comments' cell grows with a long comment up to this height; a longer one is set in smaller print.
inline const QString kCertificateCommentsCell = QStringLiteral("C31");
constexpr double kCertificateCommentsHeightMm = 60;
inline const QString kCertificateExportFailedText =
    QStringLiteral("Error Detected in trying to created PDF, Do you want to view as Excel?");

// The last log line whose serial number field is exactly serial. A serial number that is only a part of
// another (38 of 385) does not match, and an empty one (the meter did not answer) matches no line.
std::optional<QString> ChooseCertificateRecord(const QStringList& logLines, const QString& serial);

struct CertificateCell {
    QString cell;
    QString value;
    friend bool operator==(const CertificateCell&, const CertificateCell&) = default;
};

// The template's cells and their texts, in the order they are written: the record's date and time (or
// "----"), the meter's version and serial number, then the record's fields (empty without a record).
QList<CertificateCell> ZeroCertificateCells(const std::optional<QString>& record, const QString& version,
                                            const QString& serial);

// A text made fit to be part of a file name: folder separators and the characters a file system refuses
// become "_", so a meter's reply can never send a file elsewhere.
QString FileNameSafe(const QString& text);

// The certificate's path: the log's folder, then the serial number made safe, "_Zero_DRIFT_SCAN_Cert_"
// and the date as "yyyy_mm_dd", with ".pdf".
QString ZeroCertificatePdfPath(const QString& logPath, const QString& serial, const QDate& date);

struct ZeroCertificateHooks {
    // Each step as it starts, for a progress display.
    std::function<void(const QString& step)> progress;
    // Shows a finished document in the desktop's program for it (the PDF viewer, the spreadsheet program);
    // false when there is none, which the user is told with the file's place.
    std::function<bool(const QString& path)> openDocument;
};

struct ZeroCertificateResult {
    enum class Outcome {
        PdfWritten,   // the PDF is at pdfPath
        ShownAsSheet, // the export failed; the filled sheet was saved to workbookPath and opened
        ExportFailed, // the export failed and the sheet was not wanted (or could not be saved)
        Abandoned,    // a message told why nothing was made
    };
    Outcome outcome = Outcome::Abandoned;
    QString pdfPath;
    QString workbookPath;
    std::optional<QString> record; // the log line used
    QString serial;                // the meter's, as read for the certificate
};

// Makes the certificate: reads the serial number and version from the meter, fills the template from the
// program's folder with the meter's latest record in the log, replaces any PDF of the same name and
// exports it. Every problem is told through the prompter; a failed export asks whether to look at the
// filled sheet instead.
ZeroCertificateResult MakeZeroCertificate(MeterLink& link, SpreadsheetHost& spreadsheets, Prompter& prompter,
                                          const QString& programDir, const QString& logPath,
                                          const QDate& today, const ZeroCertificateHooks& hooks = {});
