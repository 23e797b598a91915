// The meter records from the command line, on the program's own SQLite store and on a team's PostgreSQL
// server: listed, shown, compared, exported, and a changed record found.
#include "cli/ctl_rig.h"
#include "platform/settings_store.h"
#include "records/records_store.h"
#include "records/verification_due.h"
#include "support/postgres_server.h"
#include "util/scrambler.h"
#include "util/text_file.h"
#include "verify/zero_log.h"
#include "verify/zero_records.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

// Runs the tool's records commands on stores that the tests fill and inspect themselves. A test
// writes records through RecordsStore, or lets a verification of the simulated meter write them,
// and then runs the tool on the same store and checks its lines, JSON and exit code.
// Q7300_RECORDS_URL in rig.env chooses between a PostgreSQL server and the SQLite file, and
// StoreOf follows the same variable, so it must be set before StoreOf is called. The rig is
// started just where a meter is needed; the other tests are content with a valid configuration
// folder.
class CtlRecordsTest : public QObject {
    Q_OBJECT

    // The store the tool finds: the SQLite file in the program's data folder, or the server the
    // environment names.
    static RecordsLocation StoreOf(const CtlRig& rig) {
        // Reads the environment the tool will be given and not the test's own, so that both sides
        // open the same store.
        const QString url = rig.env.value("Q7300_RECORDS_URL");
        if (!url.isEmpty())
            return *ParseRecordsUrl(url, true, nullptr);
        RecordsLocation location;
        location.path = rig.config.filePath("data/Q7300View/records.sqlite");
        return location;
    }

    // Returns the records as stored, in the order added, so that callers can use their ids and
    // hashes. A store that does not open gives an empty list, which the caller's size check turns
    // into a failure.
    static QList<MeterRecord> Fill(const RecordsLocation& location) {
        RecordsStore store;
        if (!store.open(location).isEmpty())
            return {};
        const QDateTime at = QDateTime::currentDateTime();
        QList<MeterRecord> added;
        // The two configurations differ in parameter 029 alone, 1.5 against 1.25. Parameter 054 is
        // the same in both and must not show up in a comparison.
        const QJsonObject found{{"parameters", QJsonObject{{"029", "1.5"}, {"054", "Air"}}}};
        const QJsonObject left{{"parameters", QJsonObject{{"029", "1.25"}, {"054", "Air"}}}};
        // Two records for one meter and one for another, with rising times. The result of append
        // is used unchecked, so the records given here must be valid.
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
        // Declared before the rig, so the server outlives it, and created just for the row that
        // needs it.
        std::unique_ptr<PostgresServer> server;
        CtlRig rig;
        QVERIFY(rig.config.isValid());
        if (postgres) {
            server = std::make_unique<PostgresServer>();
            QVERIFY2(server->started(), qPrintable(server->reason()));
            QVERIFY(server->createDatabase("team"));
            rig.env.insert("Q7300_RECORDS_URL", server->url("team"));
        }
        // The address has to be in the environment by now, or the records would go to the SQLite
        // file.
        const QList<MeterRecord> added = Fill(StoreOf(rig));
        QCOMPARE(added.size(), 3);

        const CtlRun list =
            rig.run({"--json", "records", "list", "--serial", "Q7300-0042"}, {}, 60000, false);
        QCOMPARE(list.exitCode, 0);
        // Two of the three records belong to this serial number. The second is the one added
        // later, so the list runs from old to new.
        QCOMPARE(list.objects().size(), 2);
        QCOMPARE(list.objects()[1]["kind"].toString(), RecordKind::ConfigurationLeft);

        // What one visit changed is one comparison.
        const CtlRun diff =
            rig.run({"records", "diff", QString::number(added[0].id), QString::number(added[1].id)}, {},
                    60000, false);
        // Exit code 1 means that differences were found, not that the command failed.
        QCOMPARE(diff.exitCode, 1);
        QCOMPARE(diff.lines(), (QStringList{"parameters/029: 1.5 -> 1.25", "1 difference"}));

        const CtlRun csv =
            rig.run({"records", "export", "--serial", "Q7300-0077", "--format", "csv"}, {}, 60000, false);
        QCOMPARE(csv.exitCode, 0);
        // One heading line and the one record of Q7300-0077.
        QCOMPARE(csv.lines().size(), 2);
        // The CSV lines end in a carriage return and a line feed, and splitting at the line feed
        // leaves the "\r". The hash is the last column.
        QVERIFY2(csv.lines()[1].contains(",verification,") && csv.lines()[1].endsWith(added[2].hash + "\r"),
                 qPrintable(csv.lines()[1]));

        CtlRun verify = rig.run({"records", "verify"}, {}, 60000, false);
        QCOMPARE(verify.exitCode, 0);
        // Three records of two meters: Q7300-0042 has a chain of two and Q7300-0077 a chain of
        // one.
        QCOMPARE(verify.lines(), QStringList{"3 records of 2 meters checked: every chain is whole."});

        // Edited behind the program's back, by someone who could take the guard away.
        {
            const RecordsLocation location = StoreOf(rig);
            // A named connection, so that Qt's default one is left alone.
            QSqlDatabase db = QSqlDatabase::addDatabase(postgres ? "QPSQL" : "QSQLITE", "tamper");
            db.setDatabaseName(postgres ? location.database : location.path);
            db.setHostName(location.host);
            db.setPort(location.port);
            db.setUserName(location.user);
            QVERIFY(db.open());
            QSqlQuery query(db);
            // The trigger has to go before the update, which it is there to refuse. PostgreSQL
            // needs the table named in the statement; SQLite does not.
            QVERIFY(query.exec(postgres ? "DROP TRIGGER records_append_only ON records"
                                        : "DROP TRIGGER records_not_changed"));
            // Changes the content from 1.25 to 1.5 and leaves the stored hash as it was, so the
            // two no longer agree.
            QVERIFY(query.exec(QStringLiteral("UPDATE records SET content = replace(content, '1.25', '1.5') "
                                              "WHERE id = %1")
                                   .arg(added[1].id)));
            db.close();
        }
        // Stands outside the block because the database and query objects must be gone first; Qt
        // warns about a connection that is still in use.
        QSqlDatabase::removeDatabase("tamper");
        verify = rig.run({"--json", "records", "verify"}, {}, 60000, false);
        QCOMPARE(verify.exitCode, 1);
        const QJsonObject mismatch = verify.objects().value(0)["first_mismatch"].toObject();
        // The edited record itself must be named, not the whole one before it. toInteger keeps the
        // full 64 bits of the id.
        QCOMPARE(mismatch["id"].toInteger(), added[1].id);
        QCOMPARE(mismatch["serial"].toString(), QString("Q7300-0042"));
    }

    // A team's server out of reach during a verification: the work succeeds, its record waits in the queue,
    // and the next run that reaches the server sends it, once.
    void recordWaitsWhileTheServerIsAway() {
        PostgresServer server;
        QVERIFY2(server.started(), qPrintable(server.reason()));
        QVERIFY(server.createDatabase("team"));
        // The database is created before the server stops, so that it is there when the server
        // comes back under the same address.
        server.stop();
        sim::SimOptions options;
        // Shortens the simulated countdown so that the test does not have to wait for a full one.
        options.zeroCountdownSeconds = 1.5;
        CtlRig rig(options);
        QVERIFY(rig.start());
        rig.env.insert("Q7300_PASSWORD", "4093");
        rig.env.insert("Q7300_RECORDS_URL", server.url("team"));
        const CtlRun run = rig.run({"zero-verify", "--log", rig.config.filePath("zero.txt")});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.err.contains("records: 1 waiting"), qPrintable(run.err));

        QVERIFY2(server.start(), qPrintable(server.reason()));
        // The first pass sends the waiting record. The second shows that it was not sent again:
        // the list still holds one.
        for (int pass = 0; pass < 2; ++pass) {
            const CtlRun list = rig.run({"--json", "records", "list"}, {}, 60000, false);
            QCOMPARE(list.exitCode, 0);
            QCOMPARE(list.objects().size(), 1);
            QCOMPARE(list.objects()[0]["kind"].toString(), RecordKind::Verification);
            QVERIFY2(!list.err.contains("waiting"), qPrintable(list.err));
        }
    }

    // A log of earlier runs read into the records: each run once, whether it was recorded when it ran or
    // imported before, and a damaged line left out and said.
    void importLogAddsEachRunOnce() {
        sim::SimOptions options;
        options.zeroCountdownSeconds = 1.5;
        CtlRig rig(options);
        QVERIFY(rig.start());
        rig.env.insert("Q7300_PASSWORD", "4093");
        const QString logPath = rig.config.filePath("zero.txt");
        // This run is in both places, the log and the records, so the import must recognise it and
        // not add it again.
        QCOMPARE(rig.run({"zero-verify", "--log", logPath}).exitCode, 0); // recorded as it ran
        // A run for another meter that is in the log alone, so it is the one the import has to
        // add.
        ZeroLogRecord earlier;
        earlier.serial = "Q7300-0099";
        earlier.when = QDateTime(QDate(2025, 3, 5), QTime(14, 7, 9));
        earlier.drift = -0.62;
        earlier.resultWord = "ZRO DRIFT-SKAN WARNING ";
        earlier.temperature = "21.50 C";
        earlier.performedBy = "Zoë";
        QVERIFY(AppendZeroLogRecord(logPath, earlier).ok());
        // The line is scrambled as the log's lines are, so it can be read back but does not
        // describe a run.
        QVERIFY(AppendTextLine(logPath, ScrambleLine("not a run")).ok());

        const CtlRun first = rig.run({"--json", "records", "import-log", logPath}, {}, 60000, false);
        QCOMPARE(first.exitCode, 0);
        // The log has three lines: the earlier run is added, the recorded one is present and the
        // damaged one is skipped.
        QCOMPARE(first.objects()[0]["added"].toInt(), 1);
        QCOMPARE(first.objects()[0]["present"].toInt(), 1);
        QCOMPARE(first.objects()[0]["skipped"].toInt(), 1);
        QVERIFY2(first.err.contains(" of " + logPath + " is no record of a run"), qPrintable(first.err));
        const CtlRun second = rig.run({"--json", "records", "import-log", logPath}, {}, 60000, false);
        // On the second import the earlier run has moved from added to present, which makes 0 and
        // 2.
        QCOMPARE(second.objects()[0]["added"].toInt(), 0);
        QCOMPARE(second.objects()[0]["present"].toInt(), 2);

        const QList<MeterRecord> imported = rig.records("Q7300-0099");
        QCOMPARE(imported.size(), 1);
        // The id comes from the text of the log line, so the same line gives the same id at each
        // import. That is how a repeat is recognised.
        QCOMPARE(imported[0].uid, ZeroLogLineUid(ZeroLogRecordText(earlier, true)));
        QCOMPARE(imported[0].localTime(), earlier.when);
        const QJsonObject content = imported[0].content();
        // The longer result text of the log becomes the short verdict used in the records.
        QCOMPARE(content["verdict"].toString(), QString("warning"));
        QCOMPARE(content["drift"].toDouble(), -0.62);
        // The letter outside ASCII has to survive the log, the scrambling and the store.
        QCOMPARE(content["performed_by"].toString(), QString("Zoë"));
        QCOMPARE(rig.run({"records", "verify"}, {}, 60000, false).exitCode, 0);
    }

    // The meters due for a verification within the days asked, the most urgent first, with the interval the
    // settings give; exit 1 while one is overdue, so a daily job can say so.
    void dueListsTheMetersToVerify() {
        CtlRig rig;
        QVERIFY(rig.config.isValid());
        {
            // The store lives in its own block, so it is closed before the tool opens the same
            // file.
            RecordsStore store;
            QCOMPARE(store.open(StoreOf(rig)), QString());
            const QDateTime now = QDateTime::currentDateTime();
            const QJsonObject completed{{"result", "completed"}, {"verdict", "pass"}};
            // Added in an order other than the expected one, so the list has to be sorted by the
            // tool. The run of NEVER was aborted and does not count as a verification.
            for (const NewRecord& record :
                 {NewRecord::make("SOON", RecordKind::Verification, now.addDays(-350), completed),
                  NewRecord::make("LATE", RecordKind::Verification, now.addDays(-400), completed),
                  NewRecord::make("FRESH", RecordKind::Verification, now.addDays(-100), completed),
                  NewRecord::make("NEVER", RecordKind::Verification, now.addDays(-5),
                                  {{"result", "aborted"}})})
                QVERIFY(store.append(record).ok());
        }
        // Makes one text per meter with "!" after an overdue one, so a single comparison covers
        // order and state.
        const auto serials = [](const CtlRun& run) {
            QStringList found;
            for (const QJsonObject& object : run.objects())
                found << object["serial"].toString() + (object["overdue"].toBool() ? "!" : "");
            return found;
        };
        const CtlRun due = rig.run({"--json", "records", "due"}, {}, 60000, false);
        QCOMPARE(due.exitCode, 1);
        // LATE is overdue at 400 days and SOON is not at 350, so the preset interval lies between
        // the two. FRESH, at 100 days, is not yet near enough to be listed.
        QCOMPARE(serials(due), (QStringList{"LATE!", "SOON", "NEVER"}));
        // A window of 300 days takes in FRESH too, so all four meters are listed.
        QCOMPARE(rig.run({"--json", "records", "due", "--within", "300"}, {}, 60000, false).objects().size(),
                 4);

        FileSettingsStore settings(rig.config.filePath("Q7300View/Q7300View.conf"));
        // With 500 days LATE has 100 left and SOON 150, so neither is listed and the exit code
        // falls to 0. The settings object still exists during the next run, so the value has to be
        // in the file by then.
        settings.setValue(kRecordsSection, kVerificationIntervalKey, "500");
        const CtlRun longer = rig.run({"--json", "records", "due"}, {}, 60000, false);
        QCOMPARE(longer.exitCode, 0);
        QCOMPARE(serials(longer), QStringList{"NEVER"});
        QCOMPARE(rig.run({"records", "due", "--within", "soon"}, {}, 60000, false).exitCode, 2);
    }

    void refusedAsked_data() {
        // Two kinds of refusal: 2 for a command line that cannot be used, 3 for a store that
        // cannot be opened or a record that is not there.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said");
        QTest::newRow("no action") << QStringList{"records"} << "" << 2 << "list, show, diff, export, verify";
        QTest::newRow("not a number")
            << QStringList{"records", "show", "x7"} << "" << 2 << "not a record number";
        // The number is well formed, but the store of a new rig is empty, so this is a missing
        // record and not a usage error.
        QTest::newRow("missing record") << QStringList{"records", "show", "7"} << "" << 3 << "no record 7";
        QTest::newRow("export without a meter") << QStringList{"records", "export"} << "" << 2 << "--serial";
        QTest::newRow("not a store address")
            << QStringList{"records", "list"} << "mysql://x/y" << 3 << "postgresql://user@host";
        // For PostgreSQL a host that begins with a slash is the folder of a local socket, so the
        // connection fails without any network.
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
        // An empty address leaves the variable out, and the tool uses the SQLite file.
        if (!url.isEmpty())
            rig.env.insert("Q7300_RECORDS_URL", url);
        const CtlRun run = rig.run(arguments, {}, 60000, false);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.err.contains(said), qPrintable(run.err));
    }
};

QTEST_GUILESS_MAIN(CtlRecordsTest)
#include "test_ctl_records.moc"
