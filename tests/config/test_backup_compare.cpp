// A configuration backup held against the simulated meter and against another backup, and the restore
// that writes only the lines the meter does not already hold.
#include "config/backup_compare.h"
#include "config/save_param_list.h"
#include "config_rig.h"
#include "support/locale_scope.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

const QStringList kAllowed = SplitSaveParamList(BuildSaveParamList());

// The rig's meter saved as a backup and read back as a restore reads it.
QStringList SavedBackup(ConfigRig& rig) {
    QTemporaryDir dir;
    const QString path = dir.filePath("config.txt");
    if (SaveConfigBackup(rig.meter(), path, kAllowed).outcome != BackupSaveResult::Outcome::Saved)
        return {};
    const BackupFileCheck check = CheckBackupFile(path, kAllowed);
    rig.sim.meter->clearTranscript();
    return check.lines;
}

// Each difference as one text: "line|text|parameter|file value|other value".
QStringList Texts(const QList<BackupDifference>& differences) {
    QStringList out;
    for (const BackupDifference& d : differences)
        out << QStringLiteral("%1|%2|%3|%4|%5")
                   .arg(d.lineNumber)
                   .arg(d.line)
                   .arg(d.parameter)
                   .arg(d.fileValue, d.otherValue);
    return out;
}

enum class Fault { DroppedRead, ValuelessReply, SilentFromSecondLine };

// Set again before each procedure: a fault counts the replies it spoils, and silence lasts until lifted.
void Arm(ConfigRig& rig, Fault fault) {
    rig.sim.meter->setSilent(false);
    switch (fault) {
    case Fault::DroppedRead:
        rig.sim.meter->dropReplies(MeterLink::kAttempts, "R 102"); // every attempt of one read
        break;
    case Fault::ValuelessReply:
        rig.sim.meter->valuelessReplies(1, "R 102");
        break;
    case Fault::SilentFromSecondLine:
        rig.sim.meter->goSilentAt("R 102");
        break;
    }
}

} // namespace

class BackupCompareTest : public QObject {
    Q_OBJECT
private slots:
    // A meter that holds the backup: no difference, and the restore of what differs confirms every line
    // by its read and writes nothing.
    void unchangedMeterIsConfirmedByReadsAlone() {
        DECIMAL_COMMA_OR_SKIP(comma);
        ConfigRig rig;
        QVERIFY(rig.start());
        const QStringList lines = SavedBackup(rig);
        QCOMPARE(lines.size(), kAllowed.size());
        RestoreLog compareLog;
        QCOMPARE(Texts(CompareBackupWithMeter(rig.meter(), lines, compareLog.onProgress())), QStringList());
        QCOMPARE(compareLog.progress.size(), lines.size());
        QCOMPARE(compareLog.progress.at(7), "7/95 " + lines.at(7));

        RestoreLog restoreLog;
        const ChangedRestoreResult result =
            RestoreChangedOnly(rig.meter(), lines, restoreLog.onProgress(), restoreLog.onMismatch());
        QCOMPARE(result.skipped, lines);
        QCOMPARE(result.written, QStringList());
        QCOMPARE(result.mismatched, QStringList());
        QCOMPARE(result.done, lines.size());
        QVERIFY(!result.stopped);
        QCOMPARE(rig.writes(), QStringList());
        // Each line's parameter read as the restore reads it back, in file order, once per procedure.
        QStringList reads;
        for (const QString& line : lines)
            reads << line.section(u' ', 0, 1);
        QCOMPARE(rig.sim.distinctCommands(), reads + reads);
    }

    // One parameter changed on the meter after the save: the comparison names its line, and only that line
    // is written and verified. Within 1 % the meter still holds the value and nothing is written.
    void changedParameterIsFoundAndWrittenAlone_data() {
        QTest::addColumn<int>("parameter");
        QTest::addColumn<QString>("meterValue");
        QTest::addColumn<QString>("difference"); // empty when the meter still holds the line
        QTest::newRow("2 % off") << 29 << "0.51"
                                 << "8|R 29 0.5|29|0.5|0.51";
        QTest::newRow("within 1 %") << 29 << "0.504"
                                    << "";
        QTest::newRow("negative, sign lost") << 105 << "40"
                                             << "26|R 105 -40|105|-40|40";
        QTest::newRow("0 against a trace") << 26 << "0.0001"
                                           << "5|R 26 0|26|0|0.0001";
        QTest::newRow("a text for a number") << 29 << "off"
                                             << "8|R 29 0.5|29|0.5|off";
    }
    void changedParameterIsFoundAndWrittenAlone() {
        QFETCH(int, parameter);
        QFETCH(QString, meterValue);
        QFETCH(QString, difference);
        DECIMAL_COMMA_OR_SKIP(comma);
        ConfigRig rig;
        QVERIFY(rig.start());
        const QStringList lines = SavedBackup(rig);
        QVERIFY(!lines.isEmpty());
        rig.set(parameter, meterValue.toLatin1().constData());
        const QStringList expected = difference.isEmpty() ? QStringList() : QStringList{difference};
        QCOMPARE(Texts(CompareBackupWithMeter(rig.meter(), lines)), expected);

        RestoreLog log;
        const ChangedRestoreResult result =
            RestoreChangedOnly(rig.meter(), lines, log.onProgress(), log.onMismatch());
        const QStringList changed =
            difference.isEmpty() ? QStringList() : QStringList{difference.section(u'|', 1, 1)};
        QCOMPARE(result.written, changed);
        QCOMPARE(result.skipped.size() + result.written.size(), lines.size());
        QCOMPARE(result.mismatched, QStringList());
        QCOMPARE(log.mismatches, QStringList());
        QStringList writes;
        for (const QString& line : changed)
            writes << "S" + line.mid(1);
        QCOMPARE(rig.sim.distinctWrites(), writes);
        // The written line was read back after its write.
        const QStringList commands = rig.sim.distinctCommands();
        for (const QString& write : writes)
            QCOMPARE(commands.value(commands.indexOf(write) + 1), "R " + write.section(u' ', 1, 1));
        QCOMPARE(Texts(CompareBackupWithMeter(rig.meter(), lines)), QStringList());
    }

    // Values the meter was read to hold a moment before stand in for its reads, until a line of their
    // parameter is written: a file naming a parameter twice has its second line compared with the meter as
    // the first line's write left it, so the file's last value is the one the meter keeps.
    void heldValuesSpareTheReadsUntilAWrite() {
        ConfigRig rig;
        QVERIFY(rig.start());
        rig.set(29, "0.5");
        rig.set(102, "450");
        ConfigurationRead found;
        found.lines = {"R 029 0.5", "R 102 450", ""};
        found.unread = {"105"};
        const QHash<int, QString> held = HeldValues(found);
        QCOMPARE(held, (QHash<int, QString>{{29, "0.5"}, {102, "450"}}));

        RestoreLog log;
        const QStringList lines = {"R 29 0.5", "R 102 500", "R 102 450", "R 105 -40"};
        const ChangedRestoreResult result =
            RestoreChangedOnly(rig.meter(), lines, log.onProgress(), log.onMismatch(), {}, held);
        QCOMPARE(result.skipped, (QStringList{"R 29 0.5", "R 105 -40"}));
        QCOMPARE(result.written, (QStringList{"R 102 500", "R 102 450"}));
        QCOMPARE(result.mismatched, QStringList());
        QCOMPARE(rig.sim.meter->param(102), std::string("450"));
        // 29 was held; 102 was read again after its first write; 105 was never held.
        QCOMPARE(rig.sim.distinctCommands(),
                 (QStringList{"S 102 500", "R 102", "S 102 450", "R 102", "R 105"}));
    }

    // A read the meter leaves unanswered, or answers without a value, is a difference: the comparison lists
    // it with no meter value, and the restore writes the line and lets the write's read-back tell. Stopped
    // at a mismatch, the restore reads nothing after the line.
    void unansweredReadsCountAsDiffering_data() {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QStringList>("differences");
        QTest::addColumn<QStringList>("written");
        QTest::addColumn<QStringList>("skipped");
        QTest::addColumn<QStringList>("writes");
        QTest::addColumn<QStringList>("mismatches");
        QTest::addColumn<int>("done");
        QTest::newRow("read dropped")
            << Fault::DroppedRead << QStringList{"2|R 102 500|102|500|"} << QStringList{"R 102 500"}
            << QStringList{"R 29 0.5", "R 105 -40"} << QStringList{"S 102 500"} << QStringList{} << 3;
        QTest::newRow("reply without a value")
            << Fault::ValuelessReply << QStringList{"2|R 102 500|102|500|"} << QStringList{"R 102 500"}
            << QStringList{"R 29 0.5", "R 105 -40"} << QStringList{"S 102 500"} << QStringList{} << 3;
        QTest::newRow("silent from the second line, stopped")
            << Fault::SilentFromSecondLine << QStringList{"2|R 102 500|102|500|", "3|R 105 -40|105|-40|"}
            << QStringList{"R 102 500"} << QStringList{"R 29 0.5"}
            << QStringList{"S 102 500", "S 102 500", "S 102 500"} << QStringList{"R 102 500 | "} << 2;
    }
    void unansweredReadsCountAsDiffering() {
        QFETCH(Fault, fault);
        QFETCH(QStringList, mismatches);
        ConfigRig rig;
        QVERIFY(rig.start());
        const QStringList lines = {"R 29 0.5", "R 102 500", "R 105 -40"};
        Arm(rig, fault);
        QTEST(Texts(CompareBackupWithMeter(rig.meter(), lines)), "differences");

        Arm(rig, fault);
        rig.sim.meter->clearTranscript();
        RestoreLog log;
        log.answer = MismatchChoice::Stop;
        const ChangedRestoreResult result =
            RestoreChangedOnly(rig.meter(), lines, log.onProgress(), log.onMismatch());
        QTEST(result.written, "written");
        QTEST(result.skipped, "skipped");
        QTEST(rig.sim.distinctWrites(), "writes");
        QCOMPARE(log.mismatches, mismatches);
        QStringList mismatched;
        for (const QString& mismatch : mismatches)
            mismatched << mismatch.section(QStringLiteral(" | "), 0, 0);
        QCOMPARE(result.mismatched, mismatched);
        QCOMPARE(result.stopped, !mismatches.isEmpty());
        QTEST(result.done, "done");
        QCOMPARE(log.progress.size(), result.done);
    }

    // Two backups matched by parameter number, the second standing in for the meter.
    void comparesTwoFiles_data() {
        QTest::addColumn<QStringList>("lines1");
        QTest::addColumn<QStringList>("lines2");
        QTest::addColumn<QStringList>("differences");
        QTest::newRow("the same") << QStringList{"R 22 0", "R 29 0.5"} << QStringList{"R 22 0", "R 29 0.5"}
                                  << QStringList{};
        QTest::newRow("in another order")
            << QStringList{"R 22 0", "R 29 0.5"} << QStringList{"R 29 0.5", "R 22 0"} << QStringList{};
        QTest::newRow("within 1 %, written otherwise")
            << QStringList{"R 29 0.5"} << QStringList{"R 29 .504"} << QStringList{};
        QTest::newRow("2 % off") << QStringList{"R 22 0", "R 29 0.5"} << QStringList{"R 22 0", "R 29 0.51"}
                                 << QStringList{"2|R 29 0.5|29|0.5|0.51"};
        QTest::newRow("0 and 0.0") << QStringList{"R 26 0"} << QStringList{"R 26 0.0"} << QStringList{};
        QTest::newRow("0 against a trace")
            << QStringList{"R 26 0"} << QStringList{"R 26 0.0001"} << QStringList{"1|R 26 0|26|0|0.0001"};
        QTest::newRow("a trace against 0") << QStringList{"R 26 0.0001"} << QStringList{"R 26 0"}
                                           << QStringList{"1|R 26 0.0001|26|0.0001|0"};
        QTest::newRow("the same text")
            << QStringList{"R 13 None"} << QStringList{"R 13 None"} << QStringList{};
        QTest::newRow("a text in another case") << QStringList{"R 13 None"} << QStringList{"R 13 none"}
                                                << QStringList{"1|R 13 None|13|None|none"};
        QTest::newRow("0 against a text")
            << QStringList{"R 29 0"} << QStringList{"R 29 off"} << QStringList{"1|R 29 0|29|0|off"};
        QTest::newRow("the last line of a parameter counts")
            << QStringList{"R 29 0.5"} << QStringList{"R 29 0.7", "R 29 0.5"} << QStringList{};
        QTest::newRow("missing from the second")
            << QStringList{"R 22 0", "R 29 0.5", "R 36 1"} << QStringList{"R 22 0", "R 36 1"}
            << QStringList{"2|R 29 0.5|29|0.5|"};
        QTest::newRow("only in the second")
            << QStringList{"R 22 0"} << QStringList{"R 38 2", "R 22 0", "R 36 1"}
            << QStringList{"0||38||2", "0||36||1"};
    }
    void comparesTwoFiles() {
        QFETCH(QStringList, lines1);
        QFETCH(QStringList, lines2);
        DECIMAL_COMMA_OR_SKIP(comma);
        QTEST(Texts(CompareBackupFiles(lines1, lines2)), "differences");
    }
};

QTEST_MAIN(BackupCompareTest)
#include "test_backup_compare.moc"
