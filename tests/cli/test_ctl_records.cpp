// The meter records from the command line, on the program's own SQLite store and on a team's PostgreSQL
// server: listed, shown, compared, exported, and a changed record found.
#include "cli/ctl_rig.h"
#include "records/records_store.h"
#include "support/postgres_server.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

class CtlRecordsTest : public QObject {
    Q_OBJECT

    // The store the tool finds: the SQLite file in the program's data folder, or the server the
    // environment names.
    static RecordsLocation StoreOf(const CtlRig& rig) {
        const QString url = rig.env.value("Q7300_RECORDS_URL");
        if (!url.isEmpty())
            return *ParseRecordsUrl(url, true, nullptr);
        RecordsLocation location;
        location.path = rig.config.filePath("data/Q7300View/records.sqlite");
        return location;
    }

    static QList<MeterRecord> Fill(const RecordsLocation& location) {
        RecordsStore store;
        if (!store.open(location).isEmpty())
            return {};
        const QDateTime at = QDateTime::currentDateTime();
        QList<MeterRecord> added;
        const QJsonObject found{{"parameters", QJsonObject{{"029", "1.5"}, {"054", "Air"}}}};
        const QJsonObject left{{"parameters", QJsonObject{{"029", "1.25"}, {"054", "Air"}}}};
        for (const NewRecord& record :
             {NewRecord::make("Q7300-0042", RecordKind::ConfigurationFound, at, found),
              NewRecord::make("Q7300-0042", RecordKind::ConfigurationLeft, at.addSecs(60), left),
              NewRecord::make("Q7300-0077", RecordKind::Verification, at.addSecs(90), {{"verdict", "Pass"}})})
            added << *store.append(record).record;
        return added;
    }

private slots:
    void recordsOfBothEngines_data() {
        QTest::addColumn<bool>("postgres");
        QTest::newRow("the program's own file") << false;
        QTest::newRow("a team's server") << true;
    }
    void recordsOfBothEngines() {
        QFETCH(bool, postgres);
        std::unique_ptr<PostgresServer> server;
        CtlRig rig;
        QVERIFY(rig.config.isValid());
        if (postgres) {
            server = std::make_unique<PostgresServer>();
            QVERIFY2(server->started(), qPrintable(server->reason()));
            QVERIFY(server->createDatabase("team"));
            rig.env.insert("Q7300_RECORDS_URL", server->url("team"));
        }
        const QList<MeterRecord> added = Fill(StoreOf(rig));
        QCOMPARE(added.size(), 3);

        const CtlRun list =
            rig.run({"--json", "records", "list", "--serial", "Q7300-0042"}, {}, 60000, false);
        QCOMPARE(list.exitCode, 0);
        QCOMPARE(list.objects().size(), 2);
        QCOMPARE(list.objects()[1]["kind"].toString(), RecordKind::ConfigurationLeft);

        // What one visit changed is one comparison.
        const CtlRun diff =
            rig.run({"records", "diff", QString::number(added[0].id), QString::number(added[1].id)}, {},
                    60000, false);
        QCOMPARE(diff.exitCode, 1);
        QCOMPARE(diff.lines(), (QStringList{"parameters/029: 1.5 -> 1.25", "1 difference"}));

        const CtlRun csv =
            rig.run({"records", "export", "--serial", "Q7300-0077", "--format", "csv"}, {}, 60000, false);
        QCOMPARE(csv.exitCode, 0);
        QCOMPARE(csv.lines().size(), 2);
        QVERIFY2(csv.lines()[1].contains(",verification,") && csv.lines()[1].endsWith(added[2].hash + "\r"),
                 qPrintable(csv.lines()[1]));

        CtlRun verify = rig.run({"records", "verify"}, {}, 60000, false);
        QCOMPARE(verify.exitCode, 0);
        QCOMPARE(verify.lines(), QStringList{"3 records of 2 meters checked: every chain is whole."});

        // Edited behind the program's back, by someone who could take the guard away.
        {
            const RecordsLocation location = StoreOf(rig);
            QSqlDatabase db = QSqlDatabase::addDatabase(postgres ? "QPSQL" : "QSQLITE", "tamper");
            db.setDatabaseName(postgres ? location.database : location.path);
            db.setHostName(location.host);
            db.setPort(location.port);
            db.setUserName(location.user);
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(query.exec(postgres ? "DROP TRIGGER records_append_only ON records"
                                        : "DROP TRIGGER records_not_changed"));
            QVERIFY(query.exec(QStringLiteral("UPDATE records SET content = replace(content, '1.25', '1.5') "
                                              "WHERE id = %1")
                                   .arg(added[1].id)));
            db.close();
        }
        QSqlDatabase::removeDatabase("tamper");
        verify = rig.run({"--json", "records", "verify"}, {}, 60000, false);
        QCOMPARE(verify.exitCode, 1);
        const QJsonObject mismatch = verify.objects().value(0)["first_mismatch"].toObject();
        QCOMPARE(mismatch["id"].toInteger(), added[1].id);
        QCOMPARE(mismatch["serial"].toString(), QString("Q7300-0042"));
    }

    void refusedAsked_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said");
        QTest::newRow("no action") << QStringList{"records"} << "" << 2
                                   << "list, show, diff, export or verify";
        QTest::newRow("not a number")
            << QStringList{"records", "show", "x7"} << "" << 2 << "not a record number";
        QTest::newRow("missing record") << QStringList{"records", "show", "7"} << "" << 3 << "no record 7";
        QTest::newRow("export without a meter") << QStringList{"records", "export"} << "" << 2 << "--serial";
        QTest::newRow("not a store address")
            << QStringList{"records", "list"} << "mysql://x/y" << 3 << "postgresql://user@host";
        QTest::newRow("a server that does not answer")
            << QStringList{"records", "list"} << "postgresql://q7300@/records?host=/nonexistent" << 3
            << "cannot be opened";
    }
    void refusedAsked() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, url);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        CtlRig rig;
        QVERIFY(rig.config.isValid());
        if (!url.isEmpty())
            rig.env.insert("Q7300_RECORDS_URL", url);
        const CtlRun run = rig.run(arguments, {}, 60000, false);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.err.contains(said), qPrintable(run.err));
    }
};

QTEST_GUILESS_MAIN(CtlRecordsTest)
#include "test_ctl_records.moc"
