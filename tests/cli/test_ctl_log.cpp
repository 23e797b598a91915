// The data log from the command line: a CSV file a spreadsheet or a script reads, complete whenever the
// run ends, and a workbook written as the data logger's window writes it.
#include "cli/ctl_rig.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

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
        QVERIFY2(QDateTime::fromString(QString::fromLatin1(first[0]), Qt::ISODate).isValid(),
                 first[0].constData());
        QCOMPARE(first[1], QByteArray("0"));
        QCOMPARE(first[2], QByteArray("123456789.125"));
        QCOMPARE(first[3], QByteArray("-40.5"));
        QCOMPARE(records[3].split(',')[1], QByteArray("1"));

        rig.sim.meter->setParam(12, "");
        const CtlRun failed = rig.run({"log", "--params", "12", "--count", "1", "--out", path, "--yes"});
        QCOMPARE(failed.exitCode, 1);
        const QList<QByteArray> withGap = Records(path);
        QCOMPARE(withGap.size(), 2);
        QVERIFY2(withGap[1].endsWith(",0,"), withGap[1].constData());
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
        QCOMPARE(run.exitCode, 0);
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
