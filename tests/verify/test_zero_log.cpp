// The verification log as a file: its header and records byte for byte, the "%" rule, the free texts kept
// to one line, the viewer's columns, and the choice of the log's path.
#include "platform/settings_store.h"
#include "support/locale_scope.h"
#include "support/memory_settings.h"
#include "support/scripted_prompter.h"
#include "util/scrambler.h"
#include "verify/zero_log.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Baseline record that the tests copy and change field by field. The result word ends in a space
// and the temperature begins with one, and the expected texts below count on both being kept.
ZeroLogRecord SampleRecord() {
    ZeroLogRecord r;
    r.serial = QStringLiteral("SN5");
    r.when = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
    r.drift = 0.1276;
    r.resultWord = QStringLiteral("ZRO DRIFT-SKAN PASS ");
    r.temperature = QStringLiteral(" 71.4 F");
    r.performedBy = QStringLiteral("J. Smith");
    r.tag = QStringLiteral("FT-101");
    r.comments = QStringLiteral("after service");
    return r;
}

// Reads without text mode, so CR LF pairs arrive unchanged and can be checked. A file that cannot
// be opened gives the same empty array as an empty file.
QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Checks the log from the inside out: first the text of one record, then the scrambled file built
// from such records, then the columns made from reading it back, and last the texts and paths a
// user may enter. Tests that write use their own temporary folder, so they share no state and can
// run in any order.
class ZeroLogTest : public QObject {
    Q_OBJECT
private slots:
    void recordFields_data() {
        QTest::addColumn<double>("drift");
        QTest::addColumn<bool>("percent");
        QTest::addColumn<QString>("comments");
        QTest::addColumn<QString>("expected");
        // Only the drift and the comment vary between rows, so the fields before and between them
        // are fixed here.
        const QString head = QStringLiteral("SN5\tMarch 05 2024\t14:07:09\t");
        const QString middle = QStringLiteral("\tZRO DRIFT-SKAN PASS \t 71.4 F\tJ. Smith\tFT-101\t");
        QTest::newRow("second record")
            << 0.1276 << true << "after service" << head + "0.13%" + middle + "after service";
        QTest::newRow("first record")
            << 0.1276 << false << "after service" << head + "0.13" + middle + "after service";
        QTest::newRow("negative") << -0.62 << true << "x" << head + "-0.62%" + middle + "x";
        // Plain two-decimal formatting of -0.004 would give "-0.00"; the expected text has no
        // sign.
        QTest::newRow("rounds to zero") << -0.004 << true << "x" << head + "0.00%" + middle + "x";
        QTest::newRow("large") << 12345.678 << true << "x" << head + "12345.68%" + middle + "x";
        // An empty comment becomes a single space, so the last field is never blank.
        QTest::newRow("empty comment") << 0.5 << true << "" << head + "0.50%" + middle + " ";
        // Tab, CR and LF each turn into one space, hence two spaces between b and c. Kept as
        // typed, the tab would add a field and the line break would split the record in two.
        QTest::newRow("tab and line breaks")
            << 0.5 << true << "a\tb\r\nc" << head + "0.50%" + middle + "a b  c";
    }
    void recordFields() {
        QFETCH(double, drift);
        QFETCH(bool, percent);
        QFETCH(QString, comments);
        // English month names and a point, whatever the user's locale.
        DECIMAL_COMMA_OR_SKIP(german);
        ZeroLogRecord record = SampleRecord();
        record.drift = drift;
        record.comments = comments;
        QTEST(ZeroLogRecordText(record, percent), "expected");
    }

    void newLogHoldsHeaderThenRecordsAppended() {
        QTemporaryDir dir;
        const QString path = dir.filePath("log.txt");
        ZeroLogRecord first = SampleRecord();
        first.comments = QStringLiteral("Prüfung"); // outside ASCII: one Windows-1252 byte
        QVERIFY(AppendZeroLogRecord(path, first));
        ZeroLogRecord second = SampleRecord();
        second.drift = -0.62;
        second.resultWord = QStringLiteral("ZRO DRIFT-SKAN WARNING ");
        // An empty name is written as a single space, seen between the tabs in the last record
        // below.
        second.performedBy.clear();
        QVERIFY(AppendZeroLogRecord(path, second));

        const QByteArray bytes = FileBytes(path);
        // The header and result words must not be readable in the raw file, since its lines are
        // stored scrambled.
        QVERIFY(!bytes.contains("Ser.Nb"));
        QVERIFY(!bytes.contains("SKAN"));
        // UTF-8 would store this letter as the two bytes C3 BC instead.
        QVERIFY(bytes.contains('\xFC'));
        const QList<QByteArray> lines = bytes.split('\n');
        QCOMPARE(lines.size(), 6); // header, two empty lines, two records, and nothing after the last CR LF
        for (int i = 0; i < 5; ++i)
            QVERIFY2(lines[i].endsWith('\r'), qPrintable(QString::number(i)));
        QCOMPARE(lines[5], QByteArray());
        // Splitting at LF leaves the CR on the line, so it is cut off before unscrambling. Latin-1
        // decoding serves here because ü has the same byte in Windows-1252; a euro sign, byte 80
        // there, would not survive it.
        auto clear = [&lines](int i) { return UnscrambleLine(QString::fromLatin1(lines[i].chopped(1))); };
        QCOMPARE(clear(0),
                 QString("Ser.Nb\tDate\tTime\tVerify\tPASS/FAIL\tTemp\tPerform by:\tTAG\tComments"));
        QCOMPARE(clear(1), QString());
        QCOMPARE(clear(2), QString());
        // The record that creates the file has no percent sign after its drift, while the one
        // appended next has.
        QCOMPARE(clear(3), QString("SN5\tMarch 05 2024\t14:07:09\t0.13\tZRO DRIFT-SKAN PASS \t 71.4 F\tJ. "
                                   "Smith\tFT-101\tPrüfung"));
        QCOMPARE(clear(4), QString("SN5\tMarch 05 2024\t14:07:09\t-0.62%\tZRO DRIFT-SKAN WARNING \t 71.4 "
                                   "F\t \tFT-101\tafter service"));

        // Appending leaves every byte already there as it was.
        QVERIFY(AppendZeroLogRecord(path, first));
        QVERIFY(FileBytes(path).startsWith(bytes));
    }

    void failedWriteIsReported() {
        QTemporaryDir dir;
        // Appending does not create a missing folder; it reports failure.
        QVERIFY(!AppendZeroLogRecord(dir.filePath("missing/log.txt"), SampleRecord()));
        QVERIFY(!AppendZeroLogRecord(dir.path(), SampleRecord())); // a folder stands where the log should be
    }

    void viewerColumnsOfAWrittenLog() {
        QTemporaryDir dir;
        const QString path = dir.filePath("log.txt");
        QVERIFY(!ReadZeroLog(path).found);
        ZeroLogRecord record = SampleRecord();
        QVERIFY(AppendZeroLogRecord(path, record));
        record.performedBy = QStringLiteral("A name far longer than its column");
        QVERIFY(AppendZeroLogRecord(path, record));

        const ZeroLogRead log = ReadZeroLog(path);
        QVERIFY(log.found && log.readable);
        const QStringList rows = ZeroLogColumns(log.lines);
        QCOMPARE(rows.size(), 5);
        QCOMPARE(rows[0],
                 QString("Ser.Nb   Date             Time      Verify    PASS/FAIL Temp    Perform by:     "
                         "TAG     Comments            "));
        // An empty log line is padded like nine empty fields: 9+17+10+10+10+8+16+8+20 = 108
        // spaces.
        QCOMPARE(rows[1], QString(108, u' '));
        QCOMPARE(rows[2], QString(108, u' '));
        // The result word has 20 characters in a column of 10, so the row grows from 108 to 118
        // and its later fields stand 10 places right of their headings.
        QCOMPARE(rows[3], QString("SN5      March 05 2024    14:07:09  0.13      ZRO DRIFT-SKAN PASS  71.4 F "
                                  "J. Smith        FT-101  after service       "));
        // A field longer than its column stays whole and pushes the rest along.
        QCOMPARE(rows[4], QString("SN5      March 05 2024    14:07:09  0.13%     ZRO DRIFT-SKAN PASS  71.4 F "
                                  "A name far longer than its columnFT-101  after service       "));
    }

    void textsTheLogCannotHold_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal");
        // An empty refusal means the text can be logged.
        QTest::newRow("Latin-1 and the euro") << "Zoë Ørsted, 5 €" << QString();
        // Ł occurs twice in the name but is listed once, and characters follow the order in which
        // they first appear.
        QTest::newRow("Polish") << "Łukasz Łoś"
                                << "The verification log cannot hold \"Ł\" (U+0141), \"ś\" (U+015B) in "
                                   "Performed By. Type the text without them.";
        // The emoji takes two UTF-16 units yet must be reported as one character with its full
        // code point, and the closing sentence turns singular.
        QTest::newRow("beyond 16 bits")
            << "ok 😀"
            << "The verification log cannot hold \"😀\" (U+1F600) in Performed By. "
               "Type the text without it.";
    }
    void textsTheLogCannotHold() {
        QFETCH(QString, typed);
        QTEST(ZeroLogTextRefusal("Performed By", typed), "refusal");
    }

    void storedPathOrDocuments() {
        MemorySettings settings;
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // With nothing stored yet, the path falls back to the documents folder, in native
        // separators.
        QCOMPARE(StoredZeroLogPath(settings),
                 QDir::toNativeSeparators(QDir(documents).filePath("Zero_DRIFT_SCAN_log.txt")));
        StoreZeroLogPath(settings, "/data/zero.txt");
        QCOMPARE(settings.value("ZRO", "Filename", QString()), QString("/data/zero.txt"));
        QCOMPARE(StoredZeroLogPath(settings), QString("/data/zero.txt"));
    }

    void choosingTheLogPath() {
        QTemporaryDir dir;
        const QString current = dir.filePath("log.txt");
        {
            ScriptedPrompter prompter; // cancelled
            prompter.expect(current);
            prompter.expect("Invalid or Write Protected Path Selected, Try Again");
            // An empty optional lets the caller tell a cancelled choice from a chosen path.
            QCOMPARE(ChooseZeroLogPath(current, prompter), std::nullopt);
            QVERIFY2(prompter.strictViolations().isEmpty(), qPrintable(prompter.strictViolations()));
        }
        {
            ScriptedPrompter prompter; // an existing, empty folder: no question
            QVERIFY(QDir(dir.path()).mkdir("empty"));
            prompter.fileAnswers << dir.filePath("empty/zero.txt");
            prompter.expect(current);
            QCOMPARE(ChooseZeroLogPath(current, prompter), dir.filePath("empty/zero.txt"));
            QVERIFY2(prompter.strictViolations().isEmpty(), qPrintable(prompter.strictViolations()));
        }
        for (const PromptAnswer answer : {PromptAnswer::Yes, PromptAnswer::No}) {
            ScriptedPrompter prompter; // a folder that is not there yet
            // The two rounds use different folders, so the one made after Yes cannot suppress the
            // question in the No round. The Yes path lacks two levels, and both have to be
            // created.
            const QString chosen =
                dir.filePath(answer == PromptAnswer::Yes ? "new/a/zero.txt" : "no/zero.txt");
            prompter.fileAnswers << chosen;
            prompter.messageAnswers << answer;
            prompter.expect(current);
            prompter.expect("Directory Does Dot Exist, Create a new one?");
            // The path holds whether or not its folder was made.
            QCOMPARE(ChooseZeroLogPath(current, prompter), chosen);
            QVERIFY2(prompter.strictViolations().isEmpty(), qPrintable(prompter.strictViolations()));
            // The parent folder must exist after Yes and must still be missing after No.
            QCOMPARE(QFileInfo(QFileInfo(chosen).path()).isDir(), answer == PromptAnswer::Yes);
        }
    }
};

// Runs the tests on a core application without a GUI. The moc output is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(ZeroLogTest)
#include "test_zero_log.moc"
