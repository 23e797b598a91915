// Workbooks through the LibreOffice module: what is written comes back from the saved files, formats
// and widths reach the file, a range exports as a PDF of its own, and failures come back as texts.
#include "office/office_rig.h"

#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <cmath>

namespace {

// 5 Mar 2024 is day 45356 in the spreadsheet programs' count; the time of day is the fraction.
const QDateTime kStamp(QDate(2024, 3, 5), QTime(13, 45, 30, 250));
// The time is 49530.25 seconds into the day, a fraction of about 0.57327. The quarter second makes
// the sum a double, so the division by the whole number 86400 keeps its fraction.
const double kStampValue = 45356 + (13 * 3600 + 45 * 60 + 30.25) / 86400;

// A program's standard output, or a null text when it is not installed or fails.
QString Output(const QString& program, const QStringList& arguments) {
    // Looked up first, so that a program that is not installed gives the null text at once,
    // without an attempt to start it.
    if (QStandardPaths::findExecutable(program).isEmpty())
        return {};
    QProcess process;
    process.start(program, arguments);
    // The exit code means something only after a normal exit, so a crash is ruled out before it is
    // read. On a timeout the process is still running; leaving the function destroys the QProcess,
    // which kills it.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A file that cannot be opened gives an empty array and a short file gives fewer bytes, so a
// comparison with the expected signature fails in both cases.
QByteArray FileStart(const QString& path, int bytes) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(bytes) : QByteArray();
}

// Equal values of equal types; numbers to well within the millisecond a date value carries.
bool SameCell(const QVariant& actual, const QVariant& expected) {
    // Types come first: the text "42" must not pass for the number 42, since keeping the two apart
    // is part of what the tests check.
    if (actual.typeId() != expected.typeId())
        return false;
    // Date values are counted in days, where a millisecond is about 0.0000000116. The tolerance of
    // 0.000000001 is less than a tenth of that, yet leaves room for rounding in the last digits.
    if (expected.typeId() == QMetaType::Double)
        return std::abs(actual.toDouble() - expected.toDouble()) < 1e-9;
    return actual == expected;
}

// Puts each cell's type before its value, because a failed comparison may differ in the type
// alone. A row with the text y and an empty cell becomes "QString:y | -".
QString Describe(const QList<SheetRow>& rows) {
    QStringList lines;
    for (const SheetRow& row : rows) {
        QStringList cells;
        for (const QVariant& cell : row)
            cells.append(cell.isValid() ? QStringLiteral("%1:%2").arg(QString::fromLatin1(cell.typeName()),
                                                                      cell.toString())
                                        : QStringLiteral("-"));
        lines.append(cells.join(u" | "));
    }
    return lines.join(u"\n");
}

// Sizes are compared before any element is touched, and both loops stop at the first difference,
// so no index runs past a shorter list. The check at the end returns from this helper only: a
// failure is recorded, and the calling test goes on to close its workbook.
void CompareRows(const QList<SheetRow>& actual, const QList<SheetRow>& expected) {
    bool same = actual.size() == expected.size();
    for (qsizetype r = 0; same && r < actual.size(); ++r) {
        same = actual[r].size() == expected[r].size();
        for (qsizetype c = 0; same && c < actual[r].size(); ++c)
            same = SameCell(actual[r][c], expected[r][c]);
    }
    QVERIFY2(
        same,
        qPrintable(QStringLiteral("read back:\n%1\nwritten:\n%2").arg(Describe(actual), Describe(expected))));
}

// From the sheet XML of an xlsx: each <col> width by column (from 0), and each cell's style index.
QMap<int, double> ColumnWidths(const QString& sheetXml) {
    QMap<int, double> widths;
    QXmlStreamReader xml(sheetXml);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"col") {
            // One <col> element can stand for a run of equal columns, and the file counts them
            // from 1. An element with min 2 and max 4 fills the keys 1, 2 and 3, which match the
            // column numbers passed to setColumnWidth.
            const auto attributes = xml.attributes();
            for (int column = attributes.value(QLatin1String("min")).toInt();
                 column <= attributes.value(QLatin1String("max")).toInt(); ++column)
                widths[column - 1] = attributes.value(QLatin1String("width")).toDouble();
        }
    }
    return widths;
}

// Maps a cell name such as "B2" to its index into the list that CellFormatAlignments returns. A
// cell without a style attribute gets 0, the default format in an xlsx. A cell that is not in the
// XML has no entry, so callers must ask with contains first.
QMap<QString, int> CellStyles(const QString& sheetXml) {
    QMap<QString, int> styles;
    QXmlStreamReader xml(sheetXml);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"c")
            styles[xml.attributes().value(QLatin1String("r")).toString()] =
                xml.attributes().value(QLatin1String("s")).toInt();
    }
    return styles;
}

// The horizontal alignment of each cell format in an xlsx's styles, by index; "" where none is set.
QStringList CellFormatAlignments(const QString& stylesXml) {
    QStringList alignments;
    QXmlStreamReader xml(stylesXml);
    // Other lists in the styles also hold <xf> elements, but the cells' indexes count only those
    // inside cellXfs. Counting the others as well would shift every index.
    bool inCellFormats = false;
    // Each <xf> adds an empty entry, and an <alignment> nested in it then fills that last entry.
    // Three formats of which only the second is centred give "", "center", "". Formats without an
    // alignment keep their place, so position and style index stay equal.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"cellXfs")
            inCellFormats = true;
        else if (xml.isEndElement() && xml.name() == u"cellXfs")
            inCellFormats = false;
        else if (inCellFormats && xml.isStartElement() && xml.name() == u"xf")
            alignments.append(QString());
        else if (inCellFormats && xml.isStartElement() && xml.name() == u"alignment" && !alignments.isEmpty())
            alignments.last() = xml.attributes().value(QLatin1String("horizontal")).toString();
    }
    return alignments;
}

} // namespace

// One office serves all the tests, and each test works on a workbook of its own. A failed check
// leaves its test at once, so the workbook may stay open then, until the office is quit at the
// end.
class OfficeWorkbooksTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QString error;
        office_ = MakeOffice(error);
        QVERIFY2(office_, qPrintable(error));
        QCOMPARE(office_->start(), QString());
    }
    void cleanupTestCase() {
        // The pointer is null when the office could not be made.
        if (office_)
            office_->quit();
        office_.reset();
    }

    // The first four bytes tell which format was really written, whatever the name says. The rows
    // fix the rule for choosing it: .xls in small or capital letters gives the compound file, and
    // any other extension gives the zip-based xlsx.
    void savedWorkbookReadsBack_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("magic");
        const QByteArray zip("PK\x03\x04", 4);
        const QByteArray compoundFile("\xD0\xCF\x11\xE0", 4);
        QTest::newRow("xlsx") << "book.xlsx" << zip;
        QTest::newRow("xls") << "book.xls" << compoundFile;
        QTest::newRow("XLS in capitals") << "BOOK.XLS" << compoundFile;
        QTest::newRow("any other name is xlsx") << "book.dat" << zip;
    }
    void savedWorkbookReadsBack() {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, magic);
        QTemporaryDir folder;
        const QString path = folder.filePath(fileName);
        SpreadsheetApp::Workbook workbook = 0;
        QCOMPARE(office_->addWorkbook(workbook), QString());
        QVERIFY(workbook > 0);
        // Texts that look like numbers or a formula stay texts.
        const QList<SheetRow> rows{{"0.12", "007", "=1+1", "-5", 3.25, 42, kStamp, QVariant(), "end"},
                                   {"short"}};
        // Nine values from B2 on fill B2 to J2, which puts the date into H2, the cell formatted
        // next. I2 is left empty between two filled cells to show that a gap keeps its place.
        QCOMPARE(office_->writeRows(workbook, QString(), QStringLiteral("B2"), rows), QString());
        QCOMPARE(office_->setNumberFormat(workbook, QString(), QStringLiteral("H2"),
                                          QStringLiteral("m/d/yy h:mm:ss")),
                 QString());
        QCOMPARE(office_->saveAs(workbook, path), QString());
        QCOMPARE(FileStart(path, magic.size()), magic);
        // LibreOffice puts a lock file beside a document it has open. The folder is searched while
        // the workbook is still open, so saving must not leave one there. The name starts with a
        // dot, hence the Hidden filter.
        QCOMPARE(QDir(folder.path()).entryList({QStringLiteral(".~lock*")}, QDir::Files | QDir::Hidden),
                 QStringList());
        QCOMPARE(office_->close(workbook), QString());

        SpreadsheetApp::Workbook reopened = 0;
        QCOMPARE(office_->openWorkbook(path, reopened), QString());
        // The handle of the closed workbook is not given out again.
        QVERIFY(reopened > 0 && reopened != workbook);
        QList<SheetRow> back;
        QCOMPARE(office_->readRows(reopened, QString(), QStringLiteral("A1:J3"), back), QString());
        const QVariant none;
        // The range starts one row and one column before the data, so the first row and column A
        // come back empty and prove the offset. Every row has the full ten cells, even the one
        // written with a single text. The whole number 42 returns as a double, and the date as its
        // day count.
        CompareRows(back, {SheetRow(10),
                           {none, "0.12", "007", "=1+1", "-5", 3.25, 42.0, kStampValue, none, "end"},
                           {none, "short", none, none, none, none, none, none, none, none}});
        QCOMPARE(office_->close(reopened), QString());
    }

    // The block is filled with "x" first, so that a cell that was emptied can be told from one
    // that was not touched. A write covers a rectangle as wide as its longest row: an empty value
    // or a missing one inside it clears the cell, while column C and row 3 keep their "x".
    void writingEmptiesAndPadsCells() {
        SpreadsheetApp::Workbook workbook = 0;
        QCOMPARE(office_->addWorkbook(workbook), QString());
        const SheetRow full{"x", "x", "x"};
        QCOMPARE(office_->writeRows(workbook, QString(), QStringLiteral("A1"), {full, full, full}),
                 QString());
        // Two columns wide: the short second row empties its second cell, column C is left alone.
        QCOMPARE(office_->writeRows(workbook, QString(), QStringLiteral("A1"), {{QVariant(), "y"}, {"z"}}),
                 QString());
        QList<SheetRow> back;
        QCOMPARE(office_->readRows(workbook, QString(), QStringLiteral("A1:C3"), back), QString());
        CompareRows(back, {{QVariant(), "y", "x"}, {"z", QVariant(), "x"}, full});
        QCOMPARE(office_->close(workbook), QString());
    }

    void widthsAndCentringReachTheFile() {
        if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
            QSKIP("unzip is not installed: the saved file's XML cannot be read");
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("widths.xlsx"));
        SpreadsheetApp::Workbook workbook = 0;
        QCOMPARE(office_->addWorkbook(workbook), QString());
        const QList<double> widths{5, 8.43, 18, 30.5};
        for (int column = 0; column < widths.size(); ++column)
            QCOMPARE(office_->setColumnWidth(workbook, QString(), column, widths[column]), QString());
        // D2 gets no centring and serves as the control for B2 and C2.
        QCOMPARE(
            office_->writeRows(workbook, QString(), QStringLiteral("B2"), {{"centred", "centred", "plain"}}),
            QString());
        QCOMPARE(office_->centre(workbook, QString(), QStringLiteral("B2:C2")), QString());
        QCOMPARE(office_->saveAs(workbook, path), QString());
        QCOMPARE(office_->close(workbook), QString());

        const QString sheetXml =
            Output(QStringLiteral("unzip"),
                   {QStringLiteral("-p"), path, QStringLiteral("xl/worksheets/sheet1.xml")});
        const QString stylesXml =
            Output(QStringLiteral("unzip"), {QStringLiteral("-p"), path, QStringLiteral("xl/styles.xml")});
        // Output gives a null text on failure. Caught here, it is not mistaken for a sheet without
        // widths or styles.
        QVERIFY(!sheetXml.isEmpty() && !stylesXml.isEmpty());
        const QMap<int, double> saved = ColumnWidths(sheetXml);
        for (int column = 0; column < widths.size(); ++column) {
            QVERIFY2(saved.contains(column),
                     qPrintable(QStringLiteral("no width for column %1").arg(column)));
            // Widths may shift a little when converted for the file, so they need only agree
            // within 0.02 characters: 17.99 passes for 18, 17.97 does not.
            QVERIFY2(std::abs(saved[column] - widths[column]) < 0.02,
                     qPrintable(QStringLiteral("column %1: %2 characters saved for %3")
                                    .arg(column)
                                    .arg(saved[column])
                                    .arg(widths[column])));
        }
        // The alignment is found in two steps: the sheet gives the cell's style index, and the
        // styles give the alignment at that index.
        const QMap<QString, int> styles = CellStyles(sheetXml);
        const QStringList alignments = CellFormatAlignments(stylesXml);
        for (const QString& cell : {QStringLiteral("B2"), QStringLiteral("C2"), QStringLiteral("D2")}) {
            // Looking up a missing cell would give 0 and so quietly test the default format. The
            // second check keeps the index inside the list, which does not check it itself.
            QVERIFY2(styles.contains(cell), qPrintable(cell));
            QVERIFY(styles[cell] < alignments.size());
        }
        QCOMPARE(alignments[styles[QStringLiteral("B2")]], QStringLiteral("center"));
        QCOMPARE(alignments[styles[QStringLiteral("C2")]], QStringLiteral("center"));
        QVERIFY(alignments[styles[QStringLiteral("D2")]] != QStringLiteral("center"));
    }

    void rangeExportsAsPdfOfItsOwn() {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed: the PDF's text cannot be read");
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("range.pdf"));
        SpreadsheetApp::Workbook workbook = 0;
        QCOMPARE(office_->addWorkbook(workbook), QString());
        QCOMPARE(office_->writeRows(workbook, QString(), QStringLiteral("B2"),
                                    {{"Inside", kStamp}, {"0.12", "=1+1"}}),
                 QString());
        QCOMPARE(office_->writeRows(workbook, QString(), QStringLiteral("E9"), {{"Outside"}}), QString());
        // Columns count from 0, so 2 is column C. It is made wide enough for date and time, since
        // a spreadsheet shows ### in place of a number that does not fit.
        QCOMPARE(office_->setColumnWidth(workbook, QString(), 2, 20), QString());
        // US notation whatever the office's language: month first, 24-hour clock without AM/PM.
        QCOMPARE(office_->setNumberFormat(workbook, QString(), QStringLiteral("C2"),
                                          QStringLiteral("m/d/yy h:mm:ss")),
                 QString());
        QCOMPARE(office_->exportPdf(workbook, QString(), QStringLiteral("B2:C3"), path), QString());
        QCOMPARE(FileStart(path, 5), QByteArray("%PDF-"));
        // The dash makes pdftotext write to standard output in place of a file.
        const QString text = Output(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
        for (const QString& shown : {QStringLiteral("Inside"), QStringLiteral("3/5/24 13:45:30"),
                                     QStringLiteral("0.12"), QStringLiteral("=1+1")})
            QVERIFY2(text.contains(shown), qPrintable(shown + QStringLiteral(" not in:\n") + text));
        // This comes after the texts that must be there. On its own it would also pass on an empty
        // text, such as Output gives when pdftotext fails.
        QVERIFY2(!text.contains(QStringLiteral("Outside")), qPrintable(text));
        QCOMPARE(office_->close(workbook), QString());
    }

    void openingFailsNamingTheFile_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("content"); // none: no file
        QByteArray binary;
        // Fills the file with a fixed pattern, the same in each run. The factor is odd, so every
        // 256 bytes hold each byte value once: 0, 239, 222 and so on.
        for (int i = 0; i < 4096; ++i)
            binary.append(static_cast<char>((i * 7919) & 0xFF));
        QTest::newRow("missing") << "missing.xlsx" << QByteArray();
        QTest::newRow("not a spreadsheet") << "noise.xlsx" << binary;
    }
    void openingFailsNamingTheFile() {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, content);
        QTemporaryDir folder;
        const QString path = folder.filePath(fileName);
        // Empty content means that no file is made, which is the "missing" case.
        if (!content.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
        }
        // Starts at -1, a value the test can recognise afterwards: a failed open must leave the
        // caller's handle as it was.
        SpreadsheetApp::Workbook workbook = -1;
        const QString error = office_->openWorkbook(path, workbook);
        QVERIFY2(error.contains(path), qPrintable(error));
        QCOMPARE(workbook, -1);
    }

    void missingSheetIsNamed() {
        SpreadsheetApp::Workbook workbook = 0;
        QCOMPARE(office_->addWorkbook(workbook), QString());
        const QString missing = QStringLiteral("The workbook has no sheet named \"Nope\".");
        QCOMPARE(office_->findSheet(workbook, QStringLiteral("Nope")), missing);
        QCOMPARE(office_->writeRows(workbook, QStringLiteral("Nope"), QStringLiteral("A1"), {{"x"}}),
                 missing);
        // Starts with old content to show that a failed read empties the list, so a caller never
        // takes earlier rows for new ones.
        QList<SheetRow> rows{{"stale"}};
        QCOMPARE(office_->readRows(workbook, QStringLiteral("Nope"), QStringLiteral("A1"), rows), missing);
        QVERIFY(rows.isEmpty());
        // An empty name is not a missing sheet: it is accepted in a new workbook, and the other
        // tests rely on that.
        QCOMPARE(office_->findSheet(workbook, QString()), QString());
        QCOMPARE(office_->close(workbook), QString());
    }

    // Each error must quote the text that was refused, so that the user can find it. For the two
    // widths, a column far past the sheet's edge and a negative width, it is enough that an error
    // comes back.
    void badCellNamesAreReported() {
        SpreadsheetApp::Workbook workbook = 0;
        QCOMPARE(office_->addWorkbook(workbook), QString());
        QList<SheetRow> rows;
        const QString readError = office_->readRows(workbook, QString(), QStringLiteral("ZZZZZ"), rows);
        QVERIFY2(readError.contains(QStringLiteral("ZZZZZ")), qPrintable(readError));
        const QString writeError = office_->writeRows(workbook, QString(), QStringLiteral("1A"), {{"x"}});
        QVERIFY2(writeError.contains(QStringLiteral("1A")), qPrintable(writeError));
        const QString formatError =
            office_->setNumberFormat(workbook, QString(), QStringLiteral("A1"), QStringLiteral("m/d/yy [[["));
        QVERIFY2(formatError.contains(QStringLiteral("m/d/yy [[[")), qPrintable(formatError));
        QVERIFY(!office_->setColumnWidth(workbook, QString(), 100000, 8).isEmpty());
        QVERIFY(!office_->setColumnWidth(workbook, QString(), 0, -1).isEmpty());
        QCOMPARE(office_->close(workbook), QString());
    }

    void pdfExportFailureIsReported_data() {
        QTest::addColumn<QString>("relativePath");
        QTest::newRow("no such folder") << "none/out.pdf";
        QTest::newRow("folder is a file") << "file.txt/out.pdf";
        QTest::newRow("target is a folder") << "folder.pdf";
    }
    void pdfExportFailureIsReported() {
        QFETCH(QString, relativePath);
        QTemporaryDir folder;
        // The obstacles are made for every row, though each row runs into at most one: file.txt
        // stands where a folder is needed, and folder.pdf is a folder where the file should go.
        // The folder "none" is never made.
        QFile file(folder.filePath(QStringLiteral("file.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("folder.pdf")));
        const QString path = folder.filePath(relativePath);
        SpreadsheetApp::Workbook workbook = 0;
        QCOMPARE(office_->addWorkbook(workbook), QString());
        QCOMPARE(office_->writeRows(workbook, QString(), QStringLiteral("A1"), {{"x"}}), QString());
        const QString error = office_->exportPdf(workbook, QString(), QStringLiteral("A1:B2"), path);
        QVERIFY2(error.contains(path), qPrintable(error));
        // Asks for a file and not just for existence, because in the last case the path does
        // exist, as a folder.
        QVERIFY(!QFileInfo(path).isFile());
        QCOMPARE(office_->close(workbook), QString());
    }

    // A handle is dead once its workbook is closed. Every later call with it must come back with
    // an error text, a second close included, and saveAs must not create a file.
    void closedWorkbookIsGone() {
        SpreadsheetApp::Workbook workbook = 0;
        QCOMPARE(office_->addWorkbook(workbook), QString());
        QCOMPARE(office_->close(workbook), QString());
        QVERIFY(!office_->writeRows(workbook, QString(), QStringLiteral("A1"), {{"x"}}).isEmpty());
        QVERIFY(!office_->findSheet(workbook, QString()).isEmpty());
        QVERIFY(!office_->close(workbook).isEmpty());
        QTemporaryDir folder;
        QVERIFY(!office_->saveAs(workbook, folder.filePath(QStringLiteral("gone.xlsx"))).isEmpty());
        QVERIFY(!QFileInfo::exists(folder.filePath(QStringLiteral("gone.xlsx"))));
    }

private:
    std::unique_ptr<SpreadsheetApp> office_;
};

// Runs on a core application without windows, so the test program itself needs no display.
QTEST_GUILESS_MAIN(OfficeWorkbooksTest)
#include "test_office_workbooks.moc"
