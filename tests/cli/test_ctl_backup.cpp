// The configuration backup from the command line: the window's file, its checks and its verification,
// so a file written by either is restored by the other.
#include "cli/ctl_rig.h"
#include "config/config_backup.h"
#include "config/config_rig.h"
#include "config/save_param_list.h"
#include "records/records_store.h"
#include "support/small_disk.h"
#include "util/text_file.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTest>

#include <cerrno>
#include <charconv>
#include <cstring>

#include <sys/stat.h>

namespace {

QStringList BackupNumbers() {
    return SplitSaveParamList(BuildSaveParamList());
}

// The first lines of a backup (the units) and the line of parameter 29.
QStringList SomeLines(const QStringList& lines) {
    QStringList some = lines.mid(0, 3);
    for (const QString& line : lines)
        if (line.startsWith(QStringLiteral("R 29 ")))
            some << line;
    return some;
}

// The tool run against a meter that the test's own procedures use as well: the test's link is closed
// while the tool has the port.
struct SharedMeter {
    ConfigRig window;
    QTemporaryDir config;

    bool start() { return window.start() && config.isValid(); }
    CtlRun tool(const QStringList& arguments) {
        window.sim.link->closePort();
        const CtlRunner runner{
            window.sim, config, {{QStringLiteral("Q7300_PASSWORD"), QStringLiteral("4093")}}};
        CtlRun run = runner.run(arguments);
        std::ignore = window.sim.link->openPort(SimFixture::kCom);
        return run;
    }
    // A backup of three lines in dir, and the meter holding them but for parameter 29, which holds value29.
    QString holdingThreeLines(const QTemporaryDir& dir, const char* value29) {
        const QString file = dir.filePath(QStringLiteral("b.txt"));
        if (!WriteTextLines(file, {"R 22 0", "R 29 .5", "R 30 1000"}))
            return QString();
        window.set(22, "0");
        window.set(29, value29);
        window.set(30, "1000");
        return file;
    }
};

} // namespace

class CtlBackupTest : public QObject {
    Q_OBJECT

private slots:
    void toolBackupRestoredByTheWindowAndBack() {
        SharedMeter meter;
        QVERIFY(meter.start());
        QTemporaryDir dir;
        const QString toolFile = dir.filePath(QStringLiteral("tool.txt"));
        meter.window.set(29, ".5");
        const CtlRun backup = meter.tool({"backup", toolFile, "--json"});
        QCOMPARE(backup.exitCode, 0);
        QVERIFY(backup.objects().value(0)["complete"].toBool());
        // Each step names the parameter it reads.
        QVERIFY2(backup.err.contains(QStringLiteral("[1/95] 022 FlowUnitCode")), qPrintable(backup.err));

        // The window's own save gives the same file, byte for byte.
        const QString windowFile = dir.filePath(QStringLiteral("window.txt"));
        QVERIFY(SaveConfigBackup(meter.window.meter(), windowFile, BackupNumbers()).written());
        QCOMPARE(ReadTextLines(toolFile), ReadTextLines(windowFile));

        // Changed on the meter, then put back by the window's restore from the tool's file (its units and
        // the changed line: a whole restore settles every line and takes most of a minute).
        const BackupFileCheck check = CheckBackupFile(toolFile, BackupNumbers());
        QVERIFY(check.ok());
        const QStringList some = SomeLines(check.lines);
        QVERIFY(some.contains(QStringLiteral("R 29 .5")));
        meter.window.set(29, "2");
        QVERIFY(RestoreConfigBackup(meter.window.meter(), some, {}, {}).mismatched.isEmpty());
        QCOMPARE(MeterNumber(meter.window.sim.meter->param(29)), 0.5);

        // And the other way: lines of the window's file restored by the tool.
        const QString windowPart = dir.filePath(QStringLiteral("window-part.txt"));
        QVERIFY(WriteTextLines(windowPart, SomeLines(*ReadTextLines(windowFile))));
        meter.window.set(29, "3");
        const CtlRun restore = meter.tool({"restore", windowPart, "--quiet"});
        QCOMPARE(restore.exitCode, 0);
        QVERIFY(restore.err.isEmpty());
        QCOMPARE(MeterNumber(meter.window.sim.meter->param(29)), 0.5);
    }

    // A line the meter does not keep is named with its place in the file, and the rest still goes on.
    void mismatchNamesTheLine() {
        SharedMeter meter;
        QVERIFY(meter.start());
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("b.txt"));
        QVERIFY(WriteTextLines(file, {"R 22 3", "R 29 .7", "R 36 1"}));
        meter.window.sim.meter->setReadOnly(29, true);
        const CtlRun run = meter.tool({"restore", file, "--json"});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("line 2 did not read back: R 29 .7")), qPrintable(run.err));
        QCOMPARE(run.objects().value(0)["mismatched"].toVariant().toStringList(), QStringList{"R 29 .7"});
        QVERIFY(meter.window.sim.writes().contains(QStringLiteral("S 36 1")));

        // On record: the configuration as found, each write (the refused line's three attempts each) with
        // what it found and whether it held, the restore, and the configuration as left, which names the one
        // found.
        RecordsLocation location;
        location.path = meter.config.filePath(QStringLiteral("data/Q7300View/records.sqlite"));
        RecordsStore store;
        QCOMPARE(store.open(location), QString());
        const QList<MeterRecord> records = *store.records(QString(), nullptr);
        QStringList kinds;
        QStringList writes;
        for (const MeterRecord& record : records) {
            kinds << record.kind;
            const QJsonObject content = record.content();
            if (record.kind == RecordKind::Write)
                writes << QStringLiteral("%1=%2 %3 %4")
                              .arg(content["parameter"].toInt())
                              .arg(content["sent"].toString(),
                                   content["held"].toBool() ? QStringLiteral("held")
                                                            : QStringLiteral("refused"),
                                   content["from"].toString());
        }
        QCOMPARE(kinds, (QStringList{RecordKind::ConfigurationFound, RecordKind::Write, RecordKind::Write,
                                     RecordKind::Write, RecordKind::Write, RecordKind::Write,
                                     RecordKind::Restore, RecordKind::ConfigurationLeft}));
        QCOMPARE(writes,
                 (QStringList{"22=3 held q7300ctl", "29=.7 refused q7300ctl", "29=.7 refused q7300ctl",
                              "29=.7 refused q7300ctl", "36=1 held q7300ctl"}));
        QCOMPARE(records[6].content()["result"].toString(), QString("restored with mismatches"));
        QCOMPARE(records[7].linkUid, records[0].uid);
        QCOMPARE(records[7].content()["parameters"].toObject()["036"].toString(), QString("1"));
        QCOMPARE(records[0].content()["parameters"].toObject().size(), BackupNumbers().size());
    }

    // A file is checked whole before anything is written: a refused line names itself and writes nothing.
    // A file that is not a backup file is a file error (3), as one that is not there: never a difference
    // found or a meter that failed (1).
    void refusedFiles_data() {
        QTest::addColumn<QByteArray>("content"); // "<none>": no file; "<fifo>": a named pipe; "<folder>"
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said");
        QTest::newRow("reset hidden in a backup")
            << QByteArray("R 22 3\r\nR 57 2\r\n") << 3 << "Line 2: R 57 2";
        QTest::newRow("log-in hidden in a backup") << QByteArray("R 24 4093\r\n") << 3 << "Line 1: R 24 4093";
        QTest::newRow("damaged line")
            << QByteArray("R 22 3\r\nR 29 .5\r\ngarbage\r\n") << 3 << "Line 3: garbage";
        QTest::newRow("decimal comma") << QByteArray("R 22 3\r\nR 29 0,7\r\n") << 3 << "Line 2: R 29 0,7";
        QTest::newRow("escape sequence in a value")
            << QByteArray("R 29 0.5\x1b]0;x\x07\r\n") << 3 << "Line 1: R 29 0.5\\x1B]0;x\\x07";
        QTest::newRow("cut short") << QByteArray("R 22 3\r\nR 32 4.0") << 3 << "may have been cut short";
        QTest::newRow("lost line end") << QByteArray("R 38 0R 26 0\r\n") << 3 << "Line 1: R 38 0R 26 0";
        QTest::newRow("repeated parameter") << QByteArray("R 29 .5\r\nR 29 .7\r\n") << 3 << "a second time";
        QTest::newRow("one huge line")
            << QByteArray(200000, '7') << 3 << "more than any configuration backup";
        QTest::newRow("a pipe") << QByteArray("<fifo>") << 3 << "is not a regular file";
        QTest::newRow("missing file") << QByteArray("<none>") << 3 << "File Not Found";
        QTest::newRow("empty file") << QByteArray("") << 3 << "is empty";
        QTest::newRow("a folder") << QByteArray("<folder>") << 3 << "is a folder";
    }
    void refusedFiles() {
        QFETCH(QByteArray, content);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        SharedMeter meter;
        QVERIFY(meter.start());
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("b.txt"));
        if (content == "<fifo>") {
            QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        } else if (content == "<folder>") {
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("b.txt")));
        } else if (content != "<none>") {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            QCOMPARE(out.write(content), content.size());
        }
        for (const char* command : {"restore", "diff"}) {
            const CtlRun run = meter.tool({QString::fromLatin1(command), file});
            QCOMPARE(run.exitCode, exitCode);
            QVERIFY2(run.err.contains(said), qPrintable(run.err));
            // A refused line is shown cut and with its control characters made visible.
            QVERIFY2(run.err.size() < 1000 && !run.err.contains(QChar(0x1b)), qPrintable(run.err));
            // With --json the outcome is one object on standard output, the error's.
            const CtlRun json = meter.tool({QString::fromLatin1(command), file, "--json"});
            QCOMPARE(json.exitCode, exitCode);
            QCOMPARE(json.objects().size(), 1);
            QCOMPARE(json.objects()[0]["exit"].toInt(), exitCode);
            QVERIFY2(json.objects()[0]["error"].toString().contains(said), qPrintable(json.out));
        }
        if (content == "<folder>")
            QCOMPARE(meter.tool({"backup", file}).exitCode, 3);
        QVERIFY(meter.window.sim.writes().isEmpty());
    }

    // On a full disk the backup it was to replace stays whole, and the tool says what failed.
    void fullDiskKeepsTheEarlierBackup() {
        SmallDisk disk;
        if (!disk.mounted())
            QSKIP("mounting a small tmpfs needs root");
        SharedMeter meter;
        QVERIFY(meter.start());
        const QString file = disk.path("good.txt");
        QVERIFY(meter.tool({"backup", file}).exitCode == 0);
        const std::optional<QStringList> good = ReadTextLines(file);
        QCOMPARE(good->size(), 95);
        QVERIFY(disk.fill());
        const CtlRun run = meter.tool({"backup", file});
        QCOMPARE(run.exitCode, 3);
        // The system's reason in the user's language: the tool runs in the test's locale.
        const QString noSpace = QString::fromLocal8Bit(std::strerror(ENOSPC));
        QVERIFY2(run.err.contains(noSpace) && run.err.contains("unchanged"), qPrintable(run.err));
        QVERIFY(!run.out.contains("Saved"));
        QCOMPARE(ReadTextLines(file), good);
        QCOMPARE(QDir(disk.path(QString())).entryList(QDir::Files), (QStringList{"filler", "good.txt"}));
    }

    // A backup with unread parameters never replaces a good one.
    void unreadParameterKeepsTheEarlierBackup() {
        SharedMeter meter;
        QVERIFY(meter.start());
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("b.txt"));
        QVERIFY(WriteTextLines(file, {"R 22 3"}));
        // Every attempt at one parameter goes unanswered.
        meter.window.sim.meter->dropReplies(4, "R 29");
        const CtlRun run = meter.tool({"backup", file});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("029")), qPrintable(run.err));
        QCOMPARE(ReadTextLines(file), std::optional<QStringList>(QStringList{"R 22 3"}));
        const CtlRun noFolder = meter.tool({"backup", dir.filePath(QStringLiteral("none/b.txt"))});
        QCOMPARE(noFolder.exitCode, 3);
    }

    // Differences by the restore's own rule, named with the catalogue's name; the meter is only read.
    void diffWithTheMeterAndBetweenFiles() {
        SharedMeter meter;
        QVERIFY(meter.start());
        QTemporaryDir dir;
        const QString file = meter.holdingThreeLines(dir, ".502"); // within 1 % of the file's .5: the same
        const CtlRun same = meter.tool({"diff", file, "--json"});
        QCOMPARE(same.exitCode, 0);
        QCOMPARE(same.objects().size(), 1);
        QCOMPARE(same.objects()[0]["count"].toInt(), 0);
        QCOMPARE(same.objects()[0]["port"].toString(), QStringLiteral("COM%1").arg(SimFixture::kCom));

        meter.window.set(30, "1100");
        const CtlRun differs = meter.tool({"diff", file, "--json"});
        QCOMPARE(differs.exitCode, 1);
        QCOMPARE(differs.objects().size(), 1); // the whole comparison, one object
        QCOMPARE(differs.objects()[0]["count"].toInt(), 1);
        const QJsonArray found = differs.objects()[0]["differences"].toArray();
        QCOMPARE(found.size(), 1);
        QCOMPARE(found[0]["line"].toInt(), 3);
        QCOMPARE(found[0]["parameter"].toInt(), 30);
        QCOMPARE(found[0]["file"].toString(), QStringLiteral("1000"));
        QCOMPARE(found[0]["other"].toString(), QStringLiteral("1100"));
        QVERIFY(!found[0]["name"].toString().isEmpty());
        QVERIFY(meter.window.sim.writes().isEmpty());
        const CtlRun differsText = meter.tool({"diff", file});
        QVERIFY2(differsText.out.endsWith("\n1 difference\n"), qPrintable(differsText.out));

        const QString other = dir.filePath(QStringLiteral("c.txt"));
        QVERIFY(WriteTextLines(other, {"R 22 0", "R 29 .5", "R 30 999.5", "R 36 1"}));
        const CtlRun files = meter.tool({"diff", file, other, "--json"});
        QCOMPARE(files.exitCode, 1);
        const QJsonArray onlyOne = files.objects().value(0)["differences"].toArray();
        QCOMPARE(onlyOne.size(), 1); // only 36; 999.5 is within 1 % of 1000
        QCOMPARE(onlyOne[0].toObject()["parameter"].toInt(), 36);
        QCOMPARE(meter.tool({"diff", file, file}).exitCode, 0);
    }

    // An unchanged configuration is confirmed by reads alone, without even a log-in; a changed line is
    // the only one written.
    void restoreOnlyChanged() {
        SharedMeter meter;
        QVERIFY(meter.start());
        QTemporaryDir dir;
        const QString file = meter.holdingThreeLines(dir, ".5");
        const auto readsOf29 = [&meter] {
            return meter.window.sim.commands().filter(QRegularExpression(QStringLiteral("^R 0*29$"))).size();
        };
        meter.window.sim.meter->clearTranscript();
        const CtlRun unchanged = meter.tool({"restore", "--only-changed", file, "--json"});
        QCOMPARE(unchanged.exitCode, 0);
        QCOMPARE(unchanged.objects().value(0)["written"].toArray().size(), 0);
        QVERIFY(meter.window.sim.writes().isEmpty());
        // The configuration read as found for the records is the one compared: each parameter read once.
        QCOMPARE(readsOf29(), 1);

        meter.window.set(29, "3");
        meter.window.sim.meter->clearTranscript();
        const CtlRun changed = meter.tool({"restore", "--only-changed", file, "--json"});
        QCOMPARE(changed.exitCode, 0);
        QCOMPARE(changed.objects().value(0)["written"].toVariant().toStringList(), QStringList{"R 29 .5"});
        QCOMPARE(MeterNumber(meter.window.sim.meter->param(29)), 0.5);
        // As found, the write's read-back, as left.
        QCOMPARE(readsOf29(), 3);
        const QStringList writes = meter.window.sim.distinctWrites();
        QVERIFY2(writes.size() == 3 && writes[1] == QStringLiteral("S 29 .5"), qPrintable(writes.join(u',')));
    }
};

QTEST_GUILESS_MAIN(CtlBackupTest)
#include "test_ctl_backup.moc"
