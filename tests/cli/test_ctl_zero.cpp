// The zero verification run from the command line: the verdict as output and exit code, the record in
// the log the window reads, and the certificate.
#include "cli/ctl_rig.h"
#include "verify/zero_log.h"
#include "verify/zero_records.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

sim::SimOptions ShortRun() {
    sim::SimOptions options;
    options.zeroCountdownSeconds = 1.5;
    return options;
}

} // namespace

class CtlZeroTest : public QObject {
    Q_OBJECT

private slots:
    void verdictSetsTheExitCode_data() {
        QTest::addColumn<QString>("drift");
        QTest::addColumn<bool>("sensorFailed");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("verdict");
        QTest::newRow("pass") << "0.12" << false << 0 << "pass";
        QTest::newRow("warning") << "-0.75" << false << 0 << "warning";
        QTest::newRow("fail") << "1.5" << false << 1 << "fail";
        QTest::newRow("sensor failed") << "0.1" << true << 1 << "sensor failure";
    }
    void verdictSetsTheExitCode() {
        QFETCH(QString, drift);
        QFETCH(bool, sensorFailed);
        QFETCH(int, exitCode);
        QFETCH(QString, verdict);
        CtlRig rig(ShortRun());
        QVERIFY(rig.start());
        rig.sim.meter->setParam(266, drift.toStdString());
        rig.sim.meter->failSensor(sensorFailed);
        rig.env.insert(QStringLiteral("Q7300_PASSWORD"), QStringLiteral("4093"));
        const QString logPath = rig.config.filePath(QStringLiteral("logs/zero.txt"));
        const CtlRun run = rig.run({"zero-verify", "--json", "--log", logPath, "--performed-by", "J. Smith",
                                    "--tag", "FT-101", "--comment", "after\tservice"});
        QCOMPARE(run.exitCode, exitCode);
        const QJsonObject result = run.objects().value(0);
        QCOMPARE(result["verdict"].toString(), verdict);
        QVERIFY(result["logWritten"].toBool());
        // The record is the one the window's log viewer reads, free texts made fit for their fields.
        const QStringList lines = ReadZeroLog(logPath).lines;
        QVERIFY(!lines.isEmpty());
        const QString record = lines.last();
        QVERIFY2(record.contains(QStringLiteral("J. Smith\tFT-101\tafter service")), qPrintable(record));
        QVERIFY2(record.startsWith(QString::fromStdString(rig.sim.meter->param(34)).trimmed()),
                 qPrintable(record));
        QVERIFY(run.err.contains(QStringLiteral("Countdown")));

        // And in the meter's records, without a step of its own: the record of that very log line.
        const QString serial = QString::fromStdString(rig.sim.meter->param(34)).trimmed();
        const QList<MeterRecord> records = rig.records(serial);
        QCOMPARE(records.size(), 1);
        QCOMPARE(records[0].kind, RecordKind::Verification);
        QCOMPARE(records[0].uid, ZeroLogLineUid(record));
        const QJsonObject kept = records[0].content();
        QCOMPARE(kept["verdict"].toString(), verdict);
        QCOMPARE(kept["drift"].toDouble(), drift.toDouble());
        QCOMPARE(kept["performed_by"].toString(), QString("J. Smith"));
        QCOMPARE(kept["tag"].toString(), QString("FT-101"));
        QVERIFY(!kept["model"].toString().isEmpty() && !kept["firmware"].toString().isEmpty());
        QVERIFY(kept["program"].toString().contains("Version"));
        QVERIFY(!kept["computer_user"].toString().isEmpty());
        QCOMPARE(kept["log"].toString(), logPath);
    }

    // Ctrl+C during the run: the meter is told to stop, and the run is neither a pass nor logged.
    void abortedRunIsNoPass() {
        sim::SimOptions options;
        options.zeroCountdownSeconds = 30;
        CtlRig rig(options);
        QVERIFY(rig.start());
        rig.sim.meter->setParam(266, "0.12"); // a drift that would pass
        rig.env.insert(QStringLiteral("Q7300_PASSWORD"), QStringLiteral("4093"));
        const QString logPath = rig.config.filePath(QStringLiteral("zero.txt"));
        const CtlRun run = rig.runInterruptedAt({"zero-verify", "--json", "--log", logPath}, "R 268");
        QCOMPARE(run.exitCode, 1);
        const QJsonObject result = run.objects().value(0);
        QCOMPARE(result["verdict"].toString(), QString("aborted"));
        QVERIFY(result["aborted"].toBool());
        QVERIFY2(run.err.contains("aborted"), qPrintable(run.err));
        QVERIFY(rig.sim.distinctWrites().contains("S 57 174"));
        QVERIFY(!QFile::exists(logPath));
        // Recorded as aborted, never with a verdict.
        const QList<MeterRecord> records =
            rig.records(QString::fromStdString(rig.sim.meter->param(34)).trimmed());
        QCOMPARE(records.size(), 1);
        QCOMPARE(records[0].content()["result"].toString(), QString("aborted"));
        QVERIFY(!records[0].content().contains("verdict"));
    }

    // A name the log cannot hold is refused before anything reaches the meter.
    void nameTheLogCannotHold() {
        CtlRig rig(ShortRun());
        QVERIFY(rig.start());
        rig.env.insert(QStringLiteral("Q7300_PASSWORD"), QStringLiteral("4093"));
        const QString logPath = rig.config.filePath(QStringLiteral("zero.txt"));
        const CtlRun run = rig.run({"zero-verify", "--log", logPath, "--performed-by", "Łukasz"});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains("\"Ł\" (U+0141) in Performed By"), qPrintable(run.err));
        QVERIFY(rig.sim.commands().isEmpty());
        QVERIFY(!QFile::exists(logPath));
    }

    void logThatCannotBeWrittenIsAFileError() {
        CtlRig rig(ShortRun());
        QVERIFY(rig.start());
        rig.env.insert(QStringLiteral("Q7300_PASSWORD"), QStringLiteral("4093"));
        // The log's folder is a file: neither it nor the log can be made.
        const QString blocker = rig.config.filePath(QStringLiteral("blocker"));
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const CtlRun run = rig.run({"zero-verify", "--log", blocker + QStringLiteral("/zero.txt")});
        QCOMPARE(run.exitCode, 3);
    }

    // The PDF from the record just written, with the real office where the module is built.
    void certificateAfterTheRun() {
        if (!QFileInfo::exists(QFileInfo(QStringLiteral(Q7300CTL_EXECUTABLE)).absolutePath() +
                               QStringLiteral("/libq7300_office.so")))
            QSKIP("the office module is not built");
        CtlRig rig(ShortRun());
        QVERIFY(rig.start());
        rig.env.insert(QStringLiteral("Q7300_PASSWORD"), QStringLiteral("4093"));
        const QString logPath = rig.config.filePath(QStringLiteral("zero.txt"));
        const CtlRun run = rig.run({"zero-verify", "--json", "--log", logPath, "--certificate"}, {}, 180000);
        QCOMPARE(run.exitCode, 0);
        const QString pdf = run.objects().value(0)["certificate"].toString();
        QVERIFY2(pdf.endsWith(QStringLiteral(".pdf")) && QFileInfo(pdf).size() > 0, qPrintable(run.err));
        QCOMPARE(QFileInfo(pdf).absolutePath(), QFileInfo(logPath).absolutePath());
        // The certificate's record names the PDF by its hash and belongs to the verification it shows.
        const QList<MeterRecord> records =
            rig.records(QString::fromStdString(rig.sim.meter->param(34)).trimmed());
        QCOMPARE(records.size(), 2);
        QCOMPARE(records[1].kind, RecordKind::Certificate);
        QCOMPARE(records[1].linkUid, records[0].uid);
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(records[1].content()["sha256"].toString(),
                 QString::fromLatin1(
                     QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex()));
    }
};

QTEST_GUILESS_MAIN(CtlZeroTest)
#include "test_ctl_zero.moc"
