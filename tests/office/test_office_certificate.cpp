// The certificate through the real LibreOffice and the program's own template: the PDF read back as text
// holds this meter's later run and nothing of another meter's, fits one page without the office's header
// or footer, and lands in the log's folder whatever the meter calls itself.
#include "platform/spreadsheet_host.h"
#include "support/locale_scope.h"
#include "support/scripted_prompter.h"
#include "support/sim_fixture.h"
#include "verify/zero_certificate.h"
#include "verify/zero_log.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The program's folder in the build: the module and the templates sit beside the executables.
const QString kProgramDir = QStringLiteral(Q7300_OFFICE_MODULE_DIR);

ZeroLogRecord Record(const QString& serial, const QDateTime& when, double drift, const QString& word,
                     const QString& tag, const QString& by) {
    ZeroLogRecord r;
    r.serial = serial;
    r.when = when;
    r.drift = drift;
    r.resultWord = word;
    r.temperature = QStringLiteral("72.41 F");
    r.performedBy = by;
    r.tag = tag;
    r.comments = QStringLiteral("after cleaning the sensor");
    return r;
}

QString Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60'000) || process.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>")
            .arg(program, QString::fromLocal8Bit(process.readAllStandardError()));
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Words that can be told apart in a PDF's text: "w0001 w0002 ...".
QStringList NumberedWords(int count) {
    QStringList words;
    for (int i = 1; i <= count; ++i)
        words << QStringLiteral("w%1").arg(i, 4, 10, QChar(u'0'));
    return words;
}

// What is wrong with the PDF for text that must show whole on one page; empty when nothing is.
QString CutText(const QString& pdf, const QStringList& words) {
    const QStringList shown = Run("pdftotext", {pdf, "-"}).split(QRegularExpression("\\s+"));
    QStringList missing;
    for (const QString& word : words)
        if (!shown.contains(word))
            missing << word;
    if (!missing.isEmpty())
        return QStringLiteral("%1 of %2 words cut, from %3")
            .arg(missing.size())
            .arg(words.size())
            .arg(missing[0]);
    if (!Run("pdfinfo", {pdf}).contains(QRegularExpression("Pages:\\s+1\\n")))
        return QStringLiteral("the text takes more than one page");
    return QString();
}

} // namespace

class OfficeCertificateTest : public QObject {
    Q_OBJECT

    // One office for the whole test, as in the program.
    SpreadsheetHost host_{OfficeModuleFactory({kProgramDir})};

private slots:
    void certificateOfMeter38AmongMeter385() {
        DECIMAL_COMMA_OR_SKIP(comma);
        SimFixture sim;
        QVERIFY(sim.start());
        sim.meter->setParam(34, "38");
        QTemporaryDir logDir;
        const QString logPath = logDir.filePath("Zero_DRIFT_SCAN_log.txt");
        const QDate day(2024, 3, 5);
        for (const ZeroLogRecord& r :
             {Record("38", QDateTime(day, QTime(9, 0, 0)), 0.31, "ZRO DRIFT-SKAN PASS ", "EARLY-TAG", "Ann"),
              Record("38", QDateTime(day, QTime(10, 30, 5)), -0.62, "ZRO DRIFT-SKAN WARNING ", "LATER-TAG",
                     "Bob"),
              Record("385", QDateTime(day, QTime(11, 0, 0)), 1.5, "ZRO DRIFT-SKAN FAIL ", "OTHER-TAG", "Cy")})
            QVERIFY(AppendZeroLogRecord(logPath, r));
        ScriptedPrompter prompter;
        QStringList opened;
        ZeroCertificateHooks hooks;
        hooks.openDocument = [&opened](const QString& path) {
            opened << path;
            return true;
        };

        const ZeroCertificateResult result =
            MakeZeroCertificate(*sim.link, host_, prompter, kProgramDir, logPath, day, hooks);

        QCOMPARE(prompter.strictViolations(), QString());
        QCOMPARE(result.outcome, ZeroCertificateResult::Outcome::PdfWritten);
        QCOMPARE(result.pdfPath, logDir.filePath("38_Zero_DRIFT_SCAN_Cert_2024_03_05.pdf"));
        QCOMPARE(opened, QStringList{result.pdfPath});
        const QString text = Run("pdftotext", {"-layout", result.pdfPath, "-"});
        for (const char* expected :
             {"Zero DRIFT-SCAN Certificate", "March 05 2024", "10:30:05", "-0.62%", "ZRO DRIFT-SKAN WARNING",
              "72.41 F", "LATER-TAG", "Bob", "after cleaning the sensor"})
            QVERIFY2(text.contains(expected), qPrintable(QString(expected) + " missing from:\n" + text));
        QVERIFY2(text.contains(QString::fromStdString(sim.meter->param(23))), qPrintable(text));
        for (const char* unexpected :
             {"EARLY-TAG", "OTHER-TAG", "385", "1.50", "Page 1", "Zero DRIFT-SCAN certificate"})
            QVERIFY2(!text.contains(unexpected), qPrintable(QString(unexpected) + " in:\n" + text));
        QVERIFY(Run("pdfinfo", {result.pdfPath}).contains(QRegularExpression("Pages:\\s+1\\n")));
    }

    // A comment of a dozen lines (as long as the log keeps a line whole) is never cut: its cell grows with
    // it. Every word of it is in the PDF, which stays one page.
    void longCommentsShowWhole() {
        SimFixture sim;
        QVERIFY(sim.start());
        sim.meter->setParam(34, "38");
        QTemporaryDir logDir;
        const QString logPath = logDir.filePath("Zero_DRIFT_SCAN_log.txt");
        const QDate day(2024, 3, 5);
        ZeroLogRecord record =
            Record("38", QDateTime(day, QTime(9, 0, 0)), 0.31, "ZRO DRIFT-SKAN PASS ", "TAG", "Ann");
        const QStringList comment = NumberedWords(150);
        record.comments = comment.join(u' ');
        QVERIFY(AppendZeroLogRecord(logPath, record));
        ScriptedPrompter prompter;
        ZeroCertificateHooks hooks;
        hooks.openDocument = [](const QString&) { return true; };

        const ZeroCertificateResult result =
            MakeZeroCertificate(*sim.link, host_, prompter, kProgramDir, logPath, day, hooks);

        QCOMPARE(prompter.strictViolations(), QString());
        QCOMPARE(result.outcome, ZeroCertificateResult::Outcome::PdfWritten);
        QCOMPARE(CutText(result.pdfPath, comment), QString());
    }

    // Text that needs more than the room allowed is set smaller, and what needs more even then takes the
    // room it needs: nothing is cut.
    void fitTextNeverCuts_data() {
        QTest::addColumn<int>("words");
        QTest::newRow("set smaller") << 260;
        QTest::newRow("beyond the smallest print") << 1200;
    }
    void fitTextNeverCuts() {
        QFETCH(int, words);
        QString error;
        SpreadsheetApp* office = host_.app(error);
        QVERIFY2(office, qPrintable(error));
        QCOMPARE(office->start(), QString());
        SpreadsheetApp::Workbook workbook = 0;
        QCOMPARE(office->openWorkbook(QDir(kProgramDir).filePath(kCertificateTemplateName), workbook),
                 QString());
        const QStringList comment = NumberedWords(words);
        QCOMPARE(
            office->writeRows(workbook, kCertificateSheet, kCertificateCommentsCell, {{comment.join(u' ')}}),
            QString());
        QCOMPARE(office->fitText(workbook, kCertificateSheet, kCertificateCommentsCell,
                                 kCertificateCommentsHeightMm),
                 QString());
        QTemporaryDir dir;
        const QString pdf = dir.filePath("fitted.pdf");
        QCOMPARE(office->exportPdf(workbook, kCertificateSheet, kCertificateRange, pdf), QString());
        office->close(workbook);
        QCOMPARE(CutText(pdf, comment), QString());
        QVERIFY(!office->fitText(workbook, kCertificateSheet, kCertificateCommentsCell, 0).isEmpty());
    }

    void serialNumberCannotLeaveTheLogFolder() {
        SimFixture sim;
        QVERIFY(sim.start());
        sim.meter->setParam(34, "../../escaped");
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath("a/logs"));
        const QString logPath = root.filePath("a/logs/Zero_DRIFT_SCAN_log.txt");
        ScriptedPrompter prompter;

        const ZeroCertificateResult result =
            MakeZeroCertificate(*sim.link, host_, prompter, kProgramDir, logPath, QDate(2024, 3, 5));

        QCOMPARE(result.outcome, ZeroCertificateResult::Outcome::PdfWritten);
        QCOMPARE(QDir(root.filePath("a/logs")).entryList({"*.pdf"}, QDir::Files | QDir::Hidden),
                 QStringList{".._.._escaped_Zero_DRIFT_SCAN_Cert_2024_03_05.pdf"});
        QCOMPARE(QDir(root.path()).entryList({"*.pdf"}, QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(QDir(root.filePath("a")).entryList({"*.pdf"}, QDir::Files | QDir::Hidden), QStringList());
        QVERIFY(Run("pdftotext", {result.pdfPath, "-"}).contains("----")); // no record of such a meter
    }

    // An office killed while it held the template leaves its lock file behind; the next certificate must
    // not be refused for it.
    void staleLockBesideTheTemplate() {
        SimFixture sim;
        QVERIFY(sim.start());
        QTemporaryDir programDir;
        QVERIFY(QFile::copy(QDir(kProgramDir).filePath(kCertificateTemplateName),
                            programDir.filePath(kCertificateTemplateName)));
        QFile lock(programDir.filePath(".~lock." + kCertificateTemplateName + "#"));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write(",root,vm,15.12.2026 18:06,file:///tmp/q7300-office-gone;");
        lock.close();
        QTemporaryDir logDir;
        ScriptedPrompter prompter;

        const ZeroCertificateResult result =
            MakeZeroCertificate(*sim.link, host_, prompter, programDir.path(),
                                logDir.filePath("Zero_DRIFT_SCAN_log.txt"), QDate(2024, 3, 5));

        QCOMPARE(prompter.strictViolations(), QString());
        QCOMPARE(result.outcome, ZeroCertificateResult::Outcome::PdfWritten);
    }
};

QTEST_GUILESS_MAIN(OfficeCertificateTest)
#include "test_office_certificate.moc"
