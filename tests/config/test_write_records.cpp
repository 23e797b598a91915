// Each write to the meter on record: the value before (the last read), the value sent, the value read back
// and whether it held, from which window; a secret never with its value; nothing more asked of the meter
// where no records are kept.
#include "config/service_list_reads.h"
#include "config/write_records_rig.h"

#include <QTest>

class WriteRecordsTest : public QObject {
    Q_OBJECT

private slots:
    void writesGoOnRecord_data() {
        QTest::addColumn<QString>("keptByTheMeter"); // what the read-back finds
        QTest::addColumn<bool>("held");
        QTest::newRow("kept") << "0.5" << true;
        QTest::newRow("kept within 1 %") << "0.503" << true;
        QTest::newRow("not kept") << "0.75" << false;
    }
    void writesGoOnRecord() {
        QFETCH(QString, keptByTheMeter);
        QFETCH(bool, held);
        WriteRecordsRig w;
        QVERIFY(w.start());
        w.rig.set(29, "1.25");
        const ConfigMeter meter = w.meter();
        meter.read("R 029");
        meter.write("S 29 .5");
        w.rig.set(29, keptByTheMeter.toLatin1().constData());
        meter.read("R 029");
        const QList<MeterRecord> records = w.records();
        QCOMPARE(records.size(), 1);
        QCOMPARE(records[0].serial, QString::fromStdString(w.rig.sim.meter->param(34)).trimmed());
        QCOMPARE(records[0].kind, RecordKind::Write);
        const QJsonObject content = records[0].content();
        QCOMPARE(content["parameter"].toInt(), 29);
        QCOMPARE(content["before"].toString(), QString("1.25"));
        QCOMPARE(content["sent"].toString(), QString(".5"));
        QCOMPARE(content["read_back"].toString(), keptByTheMeter);
        QCOMPARE(content["held"].toBool(), held);
        QCOMPARE(content["from"].toString(), QString("configuration window"));
    }

    // A write never read back goes on record when the window finishes, without a read-back; the meter
    // password and the log-in code never with their values.
    void unreadWritesAndSecrets() {
        WriteRecordsRig w;
        QVERIFY(w.start());
        const ConfigMeter meter = w.meter();
        meter.read("R 042");
        meter.write("S 042 7300");
        meter.write("S 28 3");
        meter.write("S 28 4"); // the first write to 28 goes on record, unread
        meter.finishWrites();
        const QList<MeterRecord> records = w.records();
        QCOMPARE(records.size(), 3);
        QStringList seen;
        for (const MeterRecord& record : records) {
            const QJsonObject content = record.content();
            QVERIFY(!content.contains("read_back") && !content.contains("held"));
            seen << QStringLiteral("%1=%2 before %3")
                        .arg(content["parameter"].toInt())
                        .arg(content["sent"].toString(), content["before"].toString());
            QVERIFY2(!record.contentText.contains("7300\""), qPrintable(record.contentText));
        }
        QCOMPARE(seen, (QStringList{"28=3 before ", "42=(hidden) before (hidden)", "28=4 before "}));
    }

    // Commands to the meter and the parameter list's writes: on record as sent, from where they came;
    // a command with whether the meter answered it (nothing reads it back), a write with its read-back.
    void everyWriteGoesOnRecord() {
        const ServiceLists lists = BuildServiceLists();
        const ParamDef* cutoff = nullptr; // a parameter the meter keeps as written
        for (const ParamDef& param : lists.ServiceParamList)
            if (param.Number == 29)
                cutoff = &param;
        QVERIFY(cutoff);
        const struct {
            const char* name;
            std::function<void(WriteRecordsRig&)> work;
            QString expected; // parameter=sent, and its read-back when one came
        } cases[] = {
            {"reset total",
             [](WriteRecordsRig& w) { QVERIFY(ResetTotal(w.meter().link, w.meter().recording())); },
             "57=2 answered"},
            {"reset total, the meter silent",
             [](WriteRecordsRig& w) {
                 w.state.serial = QString::fromStdString(w.rig.sim.meter->param(34)); // known from before
                 w.rig.sim.meter->setSilent(true);
                 QVERIFY(!ResetTotal(w.meter().link, w.meter().recording()));
             },
             "57=2 unanswered"},
            {"reset CRC", [](WriteRecordsRig& w) { QVERIFY(ResetCrc(w.meter())); }, "57=159 answered"},
            {"parameter list",
             [cutoff](WriteRecordsRig& w) {
                 WriteServiceParam(w.meter(), cutoff->Number, "0.5");
                 std::ignore = ReadServiceParam(w.meter(), *cutoff);
             },
             "29=0.5 read back 0.5 held"},
        };
        for (const auto& c : cases) {
            WriteRecordsRig w;
            QVERIFY(w.start());
            c.work(w);
            const QList<MeterRecord> records = w.records();
            QCOMPARE(records.size(), 1);
            QCOMPARE(WrittenText(records[0]), c.expected);
            QCOMPARE(records[0].content()["from"].toString(), QString("configuration window"));
        }
    }

    // Where no records are kept, the meter hears nothing more than the work itself.
    void nothingMoreWithoutRecords() {
        ConfigRig rig;
        QVERIFY(rig.start());
        MeterWriteState state;
        RecordKeeper unused;
        ManualClock clock;
        ConfigMeter meter = rig.meter();
        meter.writes = &state;
        meter.records = &unused;
        meter.clock = &clock;
        meter.write("S 29 .5");
        meter.read("R 029");
        meter.finishWrites();
        QCOMPARE(rig.sim.distinctCommands(), (QStringList{"S 29 .5", "R 029"}));
    }
};

QTEST_GUILESS_MAIN(WriteRecordsTest)
#include "test_write_records.moc"
