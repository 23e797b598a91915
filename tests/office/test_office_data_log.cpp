// A logging run through the real LibreOffice: the workbook it saves, opened again, holds the headings,
// real date values and the readings, in either file format; the .xlsx carries the date format.
#include "datalog/data_log_run.h"
#include "platform/clock.h"
#include "platform/spreadsheet_host.h"
#include "support/locale_scope.h"
#include "support/scripted_prompter.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// 5 Mar 2024 13:45:30 in the spreadsheet programs' day count.
const double kStartValue = 45356 + (13 * 3600 + 45 * 60 + 30) / 86400.0;

// With -p, unzip sends the named member of the archive to standard output, so nothing is unpacked
// to disk. If it fails the result is an empty text, which the check on the date format then
// rejects.
QString Unzipped(const QString& archive, const QString& member) {
    QProcess process;
    process.start(QStringLiteral("unzip"), {QStringLiteral("-p"), archive, member});
    process.waitForFinished(60'000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

class OfficeDataLogTest : public QObject {
    Q_OBJECT

    SpreadsheetHost host_{OfficeModuleFactory({QStringLiteral(Q7300_OFFICE_MODULE_DIR)})};

private slots:
    void savedLogReadsBack_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("xlsx") << "log.xlsx";
        QTest::newRow("xls") << "log.xls";
    }
    void savedLogReadsBack() {
        QFETCH(QString, name);
        DECIMAL_COMMA_OR_SKIP(comma);
        QTemporaryDir dir;
        const QString fileName = dir.filePath(name);
        ManualClock clock(QDateTime(QDate(2024, 3, 5), QTime(13, 45, 30)));
        ScriptedPrompter prompter;
        DataLogShared shared;
        shared.select({0, 12});
        // The reading function holds this by reference, so each change in the loop reaches the
        // run. Number 0 gives the flow, the other selected number a constant 71.5.
        double flow = 100.25;
        DataLogRun run(shared, {host_, clock, prompter, [&flow](int number) { return number ? 71.5 : flow; },
                                [](int number) { return QStringLiteral("P%1 []").arg(number); }});
        QVERIFY(run.start(fileName, 5));
        // Ten steps of one second with a period of 5 give rows at 0, 5 and 10 seconds. The flow is
        // raised and read before the tick, so the row at second 5 holds 100.25 + 5 = 105.25.
        for (int s = 0; s < 10; ++s) {
            clock.advanceMs(1000);
            flow += 1;
            run.readValues();
            run.tick();
        }
        run.stop();
        // The file is opened again below, so the run has to be done with its workbook first.
        run.waitForWorkbook();
        QCOMPARE(prompter.messageTexts(), QStringList());

        QString error;
        SpreadsheetApp* office = host_.app(error);
        QVERIFY2(office, qPrintable(error));
        SpreadsheetApp::Workbook workbook = 0;
        QCOMPARE(office->openWorkbook(fileName, workbook), QString());
        QList<SheetRow> rows;
        // The headings stand in row 9 and the three readings in rows 10 to 12.
        QCOMPARE(office->readRows(workbook, QString(), "A9:D12", rows), QString());
        office->close(workbook);
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[0], (SheetRow{"Time Stamp", "Time (sec)", "P0 []", "P12 []"}));
        const QList<double> flows{100.25, 105.25, 110.25};
        // Rows lie 5 seconds apart, about 0.000058 of a day. The tolerance of 0.000001 day is
        // about 0.09 seconds, so a row off by even one second fails.
        for (int i = 0; i < 3; ++i) {
            QVERIFY(std::abs(rows[i + 1][0].toDouble() - (kStartValue + 5 * i / 86400.0)) < 1e-6);
            QCOMPARE(rows[i + 1][1].toDouble(), 5.0 * i);
            QCOMPARE(rows[i + 1][2].toDouble(), flows[i]);
            QCOMPARE(rows[i + 1][3].toDouble(), 71.5);
        }
        // Only the .xlsx is a zip archive with a styles member to look into; the .xls ends here.
        if (!name.endsWith("xlsx") || QStandardPaths::findExecutable("unzip").isEmpty())
            return;
        const QString styles = Unzipped(fileName, "xl/styles.xml");
        // The office tags the format with its language and escapes the blank: the same format to Excel.
        QVERIFY2(styles.contains(QRegularExpression(R"(formatCode="(\[\$-409\])?m/d/yy\\? h:mm:ss")")),
                 qPrintable(styles.left(1500)));
    }
};

QTEST_GUILESS_MAIN(OfficeDataLogTest)
#include "test_office_data_log.moc"
