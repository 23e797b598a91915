// The data log from the command line: a CSV file a spreadsheet or a script reads, complete whenever the
// run ends, and a workbook written as the data logger's window writes it.
#include "cli/ctl_rig.h"
#include "support/small_disk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <cerrno>
#include <cmath>
#include <cstring>

namespace {

QList<QByteArray> Records(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = file.readAll();
    QList<QByteArray> records = all.split('\n');
    // Every record ends with CR LF, so the text after the last line end is empty.
    if (records.isEmpty() || !records.last().isEmpty())
        return {};
    records.removeLast();
    for (QByteArray& record : records) {
        if (!record.endsWith('\r'))
            return {};
        record.chop(1);
    }
    return records;
}

} // namespace

class CtlLogTest : public QObject {
    Q_OBJECT

private slots:
    // Large and jumping values keep every digit and their point whatever the locale; a reading the meter
    // could not give is an empty field, not a number.
    void csvHoldsEachSample() {
        CtlRig rig;
        QVERIFY(rig.start());
        rig.sim.meter->setParam(0, "123456789.125");
        rig.sim.meter->setParam(12, "-40.5");
        const QString path = rig.config.filePath(QStringLiteral("flow.csv"));
        const CtlRun run = rig.run(
            {"log", "--params", "0,12,20", "--interval", "0.5", "--count", "3", "--out", path, "--json"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.objects().size(), 3);
        const QList<QByteArray> records = Records(path);
        QCOMPARE(records.size(), 4);
        QCOMPARE(records[0], QByteArray("Time,Elapsed (s),Flow [SCFM],Gas_temp [Deg F],Total [SCF]"));
        const QList<QByteArray> first = records[1].split(',');
        QCOMPARE(first.size(), 5);
        QVERIFY2(kIsoTimeStamp.match(QString::fromLatin1(first[0])).hasMatch(), first[0].constData());
        // The terminal's record and the file's are the same moment in the same form.
        QCOMPARE(run.objects()[0]["time"].toString(), QString::fromLatin1(first[0]));
        QVERIFY(first[1].toDouble() < 0.1);
        QCOMPARE(first[2], QByteArray("123456789.125"));
        QCOMPARE(first[3], QByteArray("-40.5"));
        QVERIFY2(std::abs(records[3].split(',')[1].toDouble() - 1.0) < 0.2, records[3].constData());

        rig.sim.meter->setParam(12, "");
        const CtlRun failed = rig.run({"log", "--params", "12", "--count", "1", "--out", path, "--yes"});
        QCOMPARE(failed.exitCode, 1);
        const QList<QByteArray> withGap = Records(path);
        QCOMPARE(withGap.size(), 2);
        QVERIFY2(withGap[1].endsWith(",0,"), withGap[1].constData());
    }

    // Across a silent spell the elapsed column is the time measured, as the time stamps tell it, and the
    // samples the spell swallowed are skipped rather than taken back to back. The terminal shows each
    // record as the file holds it, a failed reading an empty field in both.
    void silentSpellSkipsTheMissedSamples() {
        CtlRig rig;
        QVERIFY(rig.start());
        const QString path = rig.config.filePath(QStringLiteral("spell.csv"));
        // The third sample finds the meter silent for its first three reads (four attempts each): the
        // sample takes more than twice the interval.
        int samples = 0;
        bool silent = false; // the link's repeats of a read find the meter silent still
        rig.sim.meter->onCommand("R", [&](const std::string& command) {
            if (command == "R 0" && !silent && ++samples == 3)
                rig.sim.meter->setSilent(silent = true);
            else if (command == "R 15" && silent)
                rig.sim.meter->setSilent(silent = false);
        });
        const CtlRun run =
            rig.run({"log", "--params", "0,12,20,15", "--interval", "0.5", "--count", "6", "--out", path});
        rig.sim.meter->onCommand("R", {});
        QCOMPARE(run.exitCode, 1); // readings failed
        const QList<QByteArray> records = Records(path);
        QCOMPARE(records.size(), 7);
        QList<double> elapsed;
        QList<QDateTime> stamps;
        for (const QByteArray& record : records.mid(1)) {
            const QList<QByteArray> fields = record.split(',');
            stamps << QDateTime::fromString(QString::fromLatin1(fields[0]), Qt::ISODateWithMs);
            elapsed << fields[1].toDouble();
        }
        bool gapSeen = false;
        for (qsizetype i = 1; i < elapsed.size(); ++i) {
            const double step = elapsed[i] - elapsed[i - 1];
            QVERIFY2(step > 0.4, qPrintable(QString::number(step))); // never two rows back to back
            const double stamped = static_cast<double>(stamps[i - 1].msecsTo(stamps[i])) / 1000.0;
            QVERIFY2(std::abs(step - stamped) < 0.05, qPrintable(QString("%1 %2").arg(step).arg(stamped)));
            gapSeen = gapSeen || step > 0.9;
        }
        QVERIFY(gapSeen); // the spell shows as a gap, not as rows on paper
        QCOMPARE(records[3].split(',').mid(2, 3), (QList<QByteArray>{"", "", ""})); // the failed readings
        QVERIFY(!records[3].split(',').value(5).isEmpty());
        QStringList shown = run.lines();
        QCOMPARE(shown.size(), 6);
        for (int i = 0; i < 6; ++i)
            QCOMPARE(shown[i], QString::fromLatin1(records[i + 1]));
    }

    // Ctrl+C ends the run as a normal end, with every record it printed in the file, whole.
    void interruptLeavesACompleteFile() {
        CtlRig rig;
        QVERIFY(rig.start());
        const QString path = rig.config.filePath(QStringLiteral("until.csv"));
        const CtlRun run =
            rig.runUntilInterrupted({"log", "--params", "0,15", "--interval", "0.5", "--out", path}, 2);
        QCOMPARE(run.exitCode, 0);
        const QList<QByteArray> records = Records(path);
        QVERIFY(records.size() >= 3);
        QCOMPARE(records.size() - 1, run.lines().size());
    }

    void refusedBeforeTheMeterIsAsked_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said");
        QTest::newRow("no file") << QStringList{"log", "--params", "0"} << 2 << "--out";
        QTest::newRow("other extension")
            << QStringList{"log", "--params", "0", "--out", "x.txt"} << 2 << ".csv";
        QTest::newRow("not loggable")
            << QStringList{"log", "--params", "34", "--out", "x.csv"} << 2 << "cannot be logged";
        QTest::newRow("twice") << QStringList{"log", "--params", "0,0", "--out", "x.csv"} << 2 << "twice";
        QTest::newRow("fraction for a workbook")
            << QStringList{"log", "--params", "0", "--interval", "1.5", "--out", "x.xlsx"} << 2
            << "whole seconds";
    }
    void refusedBeforeTheMeterIsAsked() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        CtlRig rig;
        QVERIFY(rig.start());
        const CtlRun run = rig.run(arguments);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.err.contains(said), qPrintable(run.err));
        QVERIFY(!QFileInfo::exists(QStringLiteral("x.csv")) && !QFileInfo::exists(QStringLiteral("x.xlsx")));
    }

    void existingFileNeedsYes() {
        CtlRig rig;
        QVERIFY(rig.start());
        const QString path = rig.config.filePath(QStringLiteral("kept.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("earlier\r\n");
        file.close();
        const CtlRun run = rig.run({"log", "--params", "0", "--count", "1", "--out", path});
        QCOMPARE(run.exitCode, 3);
        QCOMPARE(Records(path), QList<QByteArray>{"earlier"});
    }

    // A run that replaces a log and meets a full disk keeps the earlier log whole, says so, and keeps the
    // records it made, whole, where it says.
    void fullDiskKeepsTheEarlierLog() {
        SmallDisk disk;
        if (!disk.mounted())
            QSKIP("mounting a small tmpfs needs root");
        CtlRig rig;
        QVERIFY(rig.start());
        const QString path = disk.path(QStringLiteral("flow.csv"));
        QCOMPARE(rig.run({"log", "--params", "0", "--count", "2", "--out", path}).exitCode, 0);
        const QList<QByteArray> earlier = Records(path);
        QCOMPARE(earlier.size(), 3);
        // Records of near a thousand characters (numbers this large are written out in full) and room for
        // one page of them: the disk fills a few records in.
        for (const int number : {0, 12, 20, 15})
            rig.sim.meter->setParam(number, "1e300");
        QVERIFY(disk.fill());
        const QString filler = disk.path(QStringLiteral("filler"));
        QVERIFY(QFile::resize(filler, QFileInfo(filler).size() - 4096));
        const CtlRun run = rig.run(
            {"log", "--params", "0,12,20,15", "--interval", "0.5", "--count", "20", "--out", path, "--yes"});
        QCOMPARE(run.exitCode, 3);
        const QString noSpace = QString::fromLocal8Bit(std::strerror(ENOSPC));
        QVERIFY2(run.err.contains(noSpace) && run.err.contains("The earlier flow.csv is kept"),
                 qPrintable(run.err));
        QCOMPARE(Records(path), earlier);
        const QStringList others = QDir(disk.path(QString())).entryList({"flow.csv.*"}, QDir::Files);
        QCOMPARE(others.size(), 1);
        const QString kept = disk.path(others[0]);
        QVERIFY2(run.err.contains(kept), qPrintable(run.err));
        const QList<QByteArray> records = Records(kept);
        QVERIFY2(records.size() > 1 && records.size() < 21, qPrintable(QString::number(records.size())));
        QCOMPARE(records.size() - 1, run.lines().size()); // every record shown is in the file, whole
        QVERIFY2(records.last().size() > 900, records.last().constData());
    }

    // The workbook through the real office, where the module is built.
    void workbookThroughTheLoggingRun() {
        if (!QFileInfo::exists(QFileInfo(QStringLiteral(Q7300CTL_EXECUTABLE)).absolutePath() +
                               QStringLiteral("/libq7300_office.so")))
            QSKIP("the office module is not built");
        CtlRig rig;
        QVERIFY(rig.start());
        const QString path = rig.config.filePath(QStringLiteral("log.xlsx"));
        const CtlRun run =
            rig.run({"log", "--params", "0,12", "--count", "2", "--out", path, "--json"}, {}, 180000);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        const QList<QJsonObject> samples = run.objects();
        QCOMPARE(samples.size(), 2);
        QCOMPARE(samples[0]["elapsed"].toDouble(), 0.0);
        QCOMPARE(samples[1]["elapsed"].toDouble(), 1.0);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.read(2), QByteArray("PK")); // a workbook of the Excel 2007 form is a zip archive
    }
};

QTEST_GUILESS_MAIN(CtlLogTest)
#include "test_ctl_log.moc"
