// The certificate's choices (which record, which cells, which file) and the procedure against the
// simulated meter with a spreadsheet program in memory: the PDF written and replaced, the failed export's
// question, and every reason to abandon it told.
#include "support/fake_spreadsheet.h"
#include "support/locale_scope.h"
#include "support/scripted_prompter.h"
#include "support/sim_fixture.h"
#include "verify/zero_certificate.h"
#include "verify/zero_log.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kSerial = QStringLiteral("73041872"); // the simulated meter's

// Only the arguments differ between records; the fixed fields let the tests name the expected cell
// texts. The trailing blank of the result word is deliberate data: it must reach the certificate
// untrimmed.
ZeroLogRecord Record(const QString& serial, const QDateTime& when, double drift, const QString& tag) {
    ZeroLogRecord r;
    r.serial = serial;
    r.when = when;
    r.drift = drift;
    r.resultWord = QStringLiteral("ZRO DRIFT-SKAN PASS ");
    r.temperature = QStringLiteral("72.41 F");
    r.performedBy = QStringLiteral("J. Smith");
    r.tag = tag;
    r.comments = QStringLiteral("after cleaning");
    return r;
}

QString Line(const QStringList& fields) {
    return fields.join(u'\t');
}

// Holds all that one certificate needs: meter, folders, log, prompter and spreadsheet program.
// Declaration order matters, since logPath is built from logDir and host from office. Tests set
// faults on the members first, then call make(), then look at the result, the calls and the files.
struct CertificateRig {
    SimFixture sim;
    QTemporaryDir programDir;
    QTemporaryDir logDir;
    QString logPath = logDir.filePath("Zero_DRIFT_SCAN_log.txt");
    ScriptedPrompter prompter;
    FakeSpreadsheet office;
    // The host works on the rig's own office object, so a test can set its faults beforehand and
    // read its calls and cells afterwards.
    SpreadsheetHost host{FakeSpreadsheet::factoryFor(office)};
    QStringList opened;
    bool viewerThere = true; // whether the desktop has a program to show the document
    // A fixed day keeps the date in the file name, 2024_03_05, the same on every run.
    QDate today{2024, 3, 5};

    // The template is an empty file: it has to exist under the right name, while its content plays
    // no part with the spreadsheet in memory. Passing false leaves it out for the missing-template
    // case.
    explicit CertificateRig(bool withTemplate = true) {
        // QVERIFY would only return from this constructor and let the test go on with a dead
        // meter; qFatal ends the program.
        if (!sim.start())
            qFatal("simulated meter did not start");
        if (withTemplate) {
            QFile file(programDir.filePath(kCertificateTemplateName));
            file.open(QIODevice::WriteOnly);
        }
    }
    // The expected name is spelled out here instead of being taken from ZeroCertificatePdfPath, so
    // an error in that function cannot hide itself.
    QString pdfPath() const { return logDir.filePath(kSerial + "_Zero_DRIFT_SCAN_Cert_2024_03_05.pdf"); }
    // Writes through the program's own log function, so the certificate is made from lines in the
    // format the log really has.
    void log(const ZeroLogRecord& record) {
        if (!AppendZeroLogRecord(logPath, record))
            qFatal("log not written");
    }
    ZeroCertificateResult make() {
        ZeroCertificateHooks hooks;
        // Stands in for the desktop: it notes each path it is asked to open and answers with
        // viewerThere.
        hooks.openDocument = [this](const QString& path) {
            opened << path;
            return viewerThere;
        };
        return MakeZeroCertificate(*sim.link, host, prompter, programDir.path(), logPath, today, hooks);
    }
    // A cell never written and a cell written as empty both come back as an empty string here.
    // Where the difference matters, ask writtenCells directly.
    QString cell(const QString& name) const {
        return office.writtenCells(kCertificateSheet).value(name).toString();
    }
};

} // namespace

// The first tests call the choosing and naming functions alone, without a meter. The rest run the
// whole procedure through CertificateRig and check the outcome together with its traces: prompts,
// opened documents, files on disk and workbooks still open.
class ZeroCertificateTest : public QObject {
    Q_OBJECT
private slots:
    // The serial must match the whole first field. 38 begins 385, and 385 ends 1385, so neither a
    // prefix nor a suffix comparison would pass these rows.
    void recordChoice_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("chosen"); // empty: none
        const QString header = ZeroLogHeaderText().trimmed();
        const QString a1 = Line({"38", "March 01 2024", "10:00:00", "0.10"});
        const QString a2 = Line({"38", "March 02 2024", "11:00:00", "0.20%"});
        const QString b = Line({"385", "March 03 2024", "12:00:00", "0.30%"});
        const QString c = Line({"1385", "March 04 2024", "13:00:00", "0.40%"});
        // Both lines belong to meter 38; the one of March 02, which stands later in the log, is
        // chosen.
        QTest::newRow("the later run of one meter") << QStringList{header, "", "", a1, a2} << "38" << a2;
        QTest::newRow("38 is not 385") << QStringList{header, "", "", a1, a2, b, c} << "38" << a2;
        QTest::newRow("385 is not 1385") << QStringList{header, "", "", a1, b, c} << "385" << b;
        QTest::newRow("no record of the meter") << QStringList{header, "", "", b} << "38"
                                                << "";
        // An empty serial is contained in every line, so it needs a rule of its own: it selects no
        // record.
        QTest::newRow("no answer matches nothing") << QStringList{header, "", "", a1, b} << ""
                                                   << "";
        QTest::newRow("no log") << QStringList{} << "38"
                                << "";
    }
    void recordChoice() {
        QFETCH(QStringList, lines);
        QFETCH(QString, serial);
        QFETCH(QString, chosen);
        const std::optional<QString> record = ChooseCertificateRecord(lines, serial);
        QCOMPARE(record.value_or(QString()), chosen);
        // value_or alone would let an empty string pass for no record; this tells the two apart.
        QCOMPARE(record.has_value(), !chosen.isEmpty());
    }

    // The list's order is part of the contract. Date and time come first, then version and serial,
    // then the remaining log fields, so the record's fourth field, the drift 0.30%, lands fifth,
    // in C23.
    void cellsOfARecordAndOfNone() {
        const QString record = Line({"385", "March 03 2024", "12:00:00", "0.30%", "ZRO DRIFT-SKAN PASS ",
                                     "72.41 F", "J. Smith", "FT-101", "after cleaning"});
        QCOMPARE(ZeroCertificateCells(record, "V 2.31", "385"),
                 (QList<CertificateCell>{{"C9", "March 03 2024"},
                                         {"E9", "12:00:00"},
                                         {"C11", "V 2.31"},
                                         {"C13", "385"},
                                         {"C23", "0.30%"},
                                         {"C17", "ZRO DRIFT-SKAN PASS "},
                                         {"C25", "72.41 F"},
                                         {"C29", "J. Smith"},
                                         {"C27", "FT-101"},
                                         {"C31", "after cleaning"}}));
        const QList<CertificateCell> none = ZeroCertificateCells(std::nullopt, "V 2.31", "");
        QCOMPARE(none[0], (CertificateCell{"C9", "----"}));
        QCOMPARE(none[1], (CertificateCell{"E9", "----"}));
        // Starts at 4 because entries 0 and 1 hold dashes, and 2 and 3 hold version and serial,
        // which do not come from the log.
        for (qsizetype i = 4; i < none.size(); ++i)
            QCOMPARE(none[i].value, QString());
    }

    void pdfPath_data() {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "SN5"
                               << "SN5_Zero_DRIFT_SCAN_Cert_2024_03_05.pdf";
        QTest::newRow("no answer") << ""
                                   << "_Zero_DRIFT_SCAN_Cert_2024_03_05.pdf";
        // Each slash becomes an underscore while the dots stay, so the serial remains one file
        // name inside the log's folder and cannot climb out of it.
        QTest::newRow("up and out") << "../../etc/x"
                                    << ".._.._etc_x_Zero_DRIFT_SCAN_Cert_2024_03_05.pdf";
        // Each refused character gives one underscore, with no merging. After the f come three of
        // them, and the name's own separator makes the fourth.
        QTest::newRow("refused characters") << "a\\b:c*d?\"e<f>|\x01"
                                            << "a_b_c_d__e_f____Zero_DRIFT_SCAN_Cert_2024_03_05.pdf";
        QTest::newRow("blanks stay") << "SN 5"
                                     << "SN 5_Zero_DRIFT_SCAN_Cert_2024_03_05.pdf";
    }
    void pdfPath() {
        QFETCH(QString, serial);
        QFETCH(QString, name);
        const QString folder = QDir::tempPath() + "/logs/";
        // Only the folder of the log path is used; the log's file name is replaced by the
        // certificate's.
        QCOMPARE(ZeroCertificatePdfPath(folder + "Zero_DRIFT_SCAN_log.txt", serial, QDate(2024, 3, 5)),
                 folder + name);
    }

    void certificateOfTheLatestRunReplacesTheOldPdf() {
        // Runs under a decimal-comma locale, where the drift must still appear with a point, as
        // -0.25%.
        DECIMAL_COMMA_OR_SKIP(comma);
        CertificateRig rig;
        // Two runs of this meter are mixed with two whose serials merely contain its own, one with
        // a digit added behind and one in front. The last line of the log belongs to another
        // meter, so taking the last line would fail.
        rig.log(Record(kSerial, QDateTime(QDate(2024, 3, 4), QTime(9, 15, 0)), 0.12, "FT-100"));
        rig.log(Record(kSerial + "5", QDateTime(QDate(2024, 3, 4), QTime(9, 30, 0)), 0.7, "other"));
        rig.log(Record(kSerial, QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)), -0.25, "FT-101"));
        rig.log(Record("9" + kSerial, QDateTime(QDate(2024, 3, 5), QTime(15, 0, 0)), 0.9, "other"));
        {
            // The inner block closes the old PDF before the certificate is made, so no open handle
            // stands in the way of replacing it.
            QFile stale(rig.pdfPath());
            QVERIFY(stale.open(QIODevice::WriteOnly));
            stale.write("yesterday's certificate");
        }

        const ZeroCertificateResult result = rig.make();

        QCOMPARE(rig.prompter.strictViolations(), QString());
        QCOMPARE(result.outcome, ZeroCertificateResult::Outcome::PdfWritten);
        QCOMPARE(result.pdfPath, rig.pdfPath());
        QCOMPARE(rig.cell("C9"), QString("March 05 2024"));
        QCOMPARE(rig.cell("E9"), QString("14:07:09"));
        QCOMPARE(rig.cell("C13"), kSerial);
        // The version is compared with what the meter holds in parameter 23, not with a fixed
        // text.
        QCOMPARE(rig.cell("C11"), QString::fromStdString(rig.sim.meter->param(23)));
        QCOMPARE(rig.cell("C23"), QString("-0.25%"));
        QCOMPARE(rig.cell("C17"), QString("ZRO DRIFT-SKAN PASS "));
        QCOMPARE(rig.cell("C25"), QString("72.41 F"));
        QCOMPARE(rig.cell("C27"), QString("FT-101"));
        QCOMPARE(rig.cell("C29"), QString("J. Smith"));
        QCOMPARE(rig.cell("C31"), QString("after cleaning"));
        QVERIFY(rig.office.calls.contains("export " + kCertificateSheet + " A1:H39 " + rig.pdfPath()));
        QFile pdf(rig.pdfPath());
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        // The exported file lists cells as name=value, so this shows both that the old content is
        // gone and that the cells were filled before the export.
        QVERIFY(pdf.readAll().contains("C23=-0.25%"));
        QCOMPARE(rig.opened, QStringList{rig.pdfPath()});
        QCOMPARE(rig.office.openBooks(), 0);
        QVERIFY(!rig.office.quitCalled); // the office stays for the next certificate
        QVERIFY(rig.prompter.messageTexts().isEmpty());

        // Without a PDF viewer the user learns where the certificate is, instead of seeing nothing.
        rig.viewerThere = false;
        rig.prompter.messageAnswers << PromptAnswer::Ok;
        // The second run replaces the PDF just made. A missing viewer only adds a message; the
        // outcome remains PdfWritten because the file exists.
        QCOMPARE(rig.make().outcome, ZeroCertificateResult::Outcome::PdfWritten);
        QCOMPARE(rig.prompter.messageTexts().size(), 1);
        QVERIFY2(rig.prompter.messageTexts()[0].contains(QDir::toNativeSeparators(rig.pdfPath())) &&
                     rig.prompter.messageTexts()[0].contains("No program to show PDF files"),
                 qPrintable(rig.prompter.messageTexts()[0]));
    }

    // Three ways to have no record: no log at all, a log with only another meter's run, and a
    // meter that gives no serial while the log does hold a line.
    void withoutARecordTheDashesShow_data() {
        QTest::addColumn<bool>("silent");
        QTest::addColumn<bool>("withLog");
        QTest::newRow("no log") << false << false;
        QTest::newRow("no run of this meter") << false << true;
        QTest::newRow("a silent meter") << true << true;
    }
    void withoutARecordTheDashesShow() {
        QFETCH(bool, silent);
        QFETCH(bool, withLog);
        CertificateRig rig;
        if (withLog)
            rig.log(Record(kSerial + "5", QDateTime(QDate(2024, 3, 4), QTime(9, 30, 0)), 0.7, "other"));
        rig.sim.meter->setSilent(silent);

        const ZeroCertificateResult result = rig.make();

        QCOMPARE(result.outcome, ZeroCertificateResult::Outcome::PdfWritten);
        // Having no record is no failure: the PDF is still written, and the result merely carries
        // no record.
        QVERIFY(!result.record);
        QCOMPARE(rig.cell("C9"), QString("----"));
        QCOMPARE(rig.cell("E9"), QString("----"));
        const QMap<QString, QVariant> cells = rig.office.writtenCells(kCertificateSheet);
        for (const char* name : {"C17", "C23", "C25", "C27", "C29", "C31"}) {
            // Looks at the raw values because cell() cannot tell an emptied cell from one never
            // touched. The cell must be among those written and hold an invalid QVariant.
            QVERIFY2(cells.contains(name), name);
            QVERIFY2(!cells.value(name).isValid(), name); // emptied, not left as the template had it
        }
        // The serial comes from the meter, not from the log, so it shows even without a record.
        // Only a silent meter leaves it empty, and then the file name begins with the underscore.
        QCOMPARE(rig.cell("C13"), silent ? QString() : kSerial);
        QCOMPARE(QFileInfo(result.pdfPath).fileName(),
                 (silent ? QString() : kSerial) + "_Zero_DRIFT_SCAN_Cert_2024_03_05.pdf");
    }

    void failedExportOffersTheSheet_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    // The same failed export is answered both ways. Yes saves the filled sheet as a workbook and
    // opens it; No ends with ExportFailed and opens nothing. Neither answer may leave a PDF or an
    // open workbook behind.
    void failedExportOffersTheSheet() {
        QFETCH(bool, yes);
        const PromptAnswer answer = yes ? PromptAnswer::Yes : PromptAnswer::No;
        CertificateRig rig;
        rig.log(Record(kSerial, QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)), 0.12, "FT-101"));
        rig.office.exportError = "the folder is read-only";
        rig.prompter.messageAnswers = {answer};
        rig.prompter.expect(kCertificateExportFailedText);

        const ZeroCertificateResult result = rig.make();

        QCOMPARE(rig.prompter.strictViolations(), QString());
        QCOMPARE(rig.prompter.shown[0].title, QString("Q-7300View"));
        QCOMPARE(rig.prompter.shown[0].buttons, PromptButtons::YesNo);
        QVERIFY(!QFileInfo::exists(rig.pdfPath()));
        // The book is closed even when the sheet is shown, because what gets opened is the saved
        // copy at workbookPath.
        QCOMPARE(rig.office.openBooks(), 0);
        if (answer == PromptAnswer::Yes) {
            QCOMPARE(result.outcome, ZeroCertificateResult::Outcome::ShownAsSheet);
            QCOMPARE(QFileInfo(result.workbookPath).fileName(),
                     kSerial + "_Zero_DRIFT_SCAN_Cert_2024_03_05.xls");
            QCOMPARE(rig.opened, QStringList{result.workbookPath});
            QFile sheet(result.workbookPath);
            QVERIFY(sheet.open(QIODevice::ReadOnly));
            QVERIFY(sheet.readAll().contains("C27=FT-101")); // filled, not the bare template
            // Deletes the workbook the procedure saved; QFile::remove closes the file first.
            sheet.remove();
        } else {
            QCOMPARE(result.outcome, ZeroCertificateResult::Outcome::ExportFailed);
            QVERIFY(rig.opened.isEmpty());
        }
    }

    // A PDF that cannot be replaced must not pass for the new certificate.
    void stalePdfThatCannotGoIsAFailedExport() {
        CertificateRig rig;
        QVERIFY(QDir().mkpath(rig.pdfPath())); // a folder of that name cannot be removed as a file
        rig.prompter.messageAnswers = {PromptAnswer::No};
        const ZeroCertificateResult result = rig.make();
        QCOMPARE(result.outcome, ZeroCertificateResult::Outcome::ExportFailed);
        QCOMPARE(rig.prompter.messageTexts(), QStringList{kCertificateExportFailedText});
        // The attempt stops at the old file: the spreadsheet program is never asked to export, and
        // the user gets the same question as for a failed export.
        QVERIFY(!rig.office.calls.join('\n').contains("export"));
    }

    // Each row names one fault and a piece of the message that must explain it.
    void problemsAbandonTheCertificate_data() {
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QString>("told");
        QTest::newRow("no LibreOffice") << "missing"
                                        << "LibreOffice is not installed";
        QTest::newRow("office does not start") << "start"
                                               << "LibreOffice could not be started";
        QTest::newRow("no template") << "template" << kCertificateTemplateName + " was not found";
        QTest::newRow("template unreadable") << "open"
                                             << "the template could not be opened";
        QTest::newRow("no sheet") << "sheet"
                                  << "has no sheet named \"Zero DRIFT-SCAN certificate\"";
        QTest::newRow("cell not written") << "cell"
                                          << "cell C17 of the template could not be written";
    }
    void problemsAbandonTheCertificate() {
        QFETCH(QString, problem);
        QFETCH(QString, told);
        // One fault is set for each run, all before make(). The template is the only one fixed at
        // construction, since the rig writes that file itself.
        CertificateRig rig(problem != "template");
        if (problem == "missing")
            rig.host.setFactory(
                FakeSpreadsheet::missing("LibreOffice is not installed (no libuno_cppu.so.3)."));
        rig.office.startError = problem == "start" ? "LibreOffice could not be started: no soffice.bin" : "";
        rig.office.openError = problem == "open" ? "not a spreadsheet" : "";
        // The opened file then offers only a sheet of another name, so the procedure gets past
        // opening and fails at finding its sheet.
        if (problem == "sheet")
            rig.office.sheetsOfOpenedFiles = {"Sheet1"};
        // C17 is not the first cell in the list, and the workbook is already open when it fails,
        // so this row also tests the closing after a half-done job.
        rig.office.failingCell = problem == "cell" ? "C17" : "";
        rig.prompter.messageAnswers << PromptAnswer::Ok;

        const ZeroCertificateResult result = rig.make();

        QCOMPARE(result.outcome, ZeroCertificateResult::Outcome::Abandoned);
        const QStringList texts = rig.prompter.messageTexts();
        // Exactly one message: the reason is told once, with no second prompt such as the failed
        // export's question.
        QCOMPARE(texts.size(), 1);
        QVERIFY2(texts[0].startsWith("The certificate cannot be made: ") && texts[0].contains(told),
                 qPrintable(texts[0]));
        QCOMPARE(rig.prompter.shown[0].icon, PromptIcon::Critical);
        QVERIFY(!QFileInfo::exists(rig.pdfPath()));
        QVERIFY(rig.opened.isEmpty());
        // Whatever step failed, a workbook opened on the way must be closed again, and no export
        // may have been tried.
        QCOMPARE(rig.office.openBooks(), 0);
        QVERIFY(!rig.office.calls.join('\n').contains("export"));
    }
};

QTEST_GUILESS_MAIN(ZeroCertificateTest)
#include "test_zero_certificate.moc"
