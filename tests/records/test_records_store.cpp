// The records store on both engines: records chained per meter, refused changes, tampering found, one chain
// however many write at once, and a schema from a newer program left alone.
#include "records/records_store.h"
#include "support/postgres_server.h"

#include <QJsonArray>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <memory>
#include <thread>

namespace {

// Runs the records store against a SQLite file and a PostgreSQL database and checks that both keep
// the same promises. Most tests are fed by a table of engine names: freshStore turns the name into
// an empty location, a RecordsStore is opened there, and records from Made are appended. The
// results are then read back through the store's own queries and its verify walk. Where the
// database itself is under test, RawConnection runs plain SQL on the same location, after the
// store has made the schema. The PostgreSQL server is started once for the whole run and shared,
// while each row gets a store of its own.
const QDateTime kAt(QDate(2026, 12, 16), QTime(9, 30, 5, 250), QTimeZone(3600));

// n goes into both the time and the content, so a record can be recognised by either, and the note
// carries characters outside ASCII to test the text's way through each database. Two calls with
// equal arguments must still count as two records: twoWritersKeepOneChain relies on that.
NewRecord Made(const QString& serial, const QString& kind, int n) {
    return NewRecord::make(serial, kind, kAt.addSecs(n),
                           {{QStringLiteral("n"), n}, {QStringLiteral("note"), "Zürich ✓"}});
}

// A raw connection to the same store, as a database tool (or someone tampering) would use it.
class RawConnection {
public:
    // Needs a store that has already been opened at the location, since nothing here makes folders
    // or tables. The result of the open is not returned; a connection that failed shows up as
    // error text from exec.
    explicit RawConnection(const RecordsLocation& location) {
        const bool postgres = location.engine == RecordsLocation::Engine::PostgreSQL;
        QSqlDatabase db = QSqlDatabase::addDatabase(postgres ? "QPSQL" : "QSQLITE", name_);
        if (postgres) {
            db.setHostName(location.host);
            db.setPort(location.port);
            db.setDatabaseName(location.database);
            db.setUserName(location.user);
        } else {
            db.setDatabaseName(location.path);
        }
        db.open();
    }
    // Qt wants no handle or query left on a connection when it is removed. That holds here because
    // the constructor's handle and the query in exec are both locals.
    ~RawConnection() { QSqlDatabase::removeDatabase(name_); }
    // The error text, empty when the statement ran.
    QString exec(const QString& statement) {
        // The connection is looked up by name each time rather than kept as a member, which would
        // still be alive when the destructor removes it.
        QSqlQuery query(QSqlDatabase::database(name_));
        return query.exec(statement) ? QString() : query.lastError().text();
    }

private:
    // A fixed name means one RawConnection at a time: adding a second under the same name would
    // replace the first.
    QString name_ = QStringLiteral("raw");
};

} // namespace

class RecordsStoreTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PostgresServer> server_;
    // Holds the SQLite stores and the fake database file; the folder is deleted with the test
    // object.
    QTemporaryDir dir_;
    // Counted up before use, so the names run store1, store2 and so on over all tests and both
    // engines, and no row meets another's records.
    int stores_ = 0;

    // A fresh, empty store on the engine.
    RecordsLocation freshStore(const QString& engine) {
        const QString name = QStringLiteral("store%1").arg(++stores_);
        if (engine == QLatin1String("sqlite")) {
            // Only the path is set. The engine stays at its default, which must not be PostgreSQL,
            // or RawConnection would pick the wrong driver.
            RecordsLocation location;
            // The storeN folder does not exist yet, so opening the store has to make it as well as
            // the file.
            location.path = dir_.filePath(name + "/records.sqlite");
            return location;
        }
        // A failure is only logged here; the location is still returned, and the test then stops
        // at its own check of open.
        if (!server_->createDatabase(name))
            qWarning() << server_->reason();
        return server_->location(name);
    }

    // The column name must match the QFETCH in each test. Any value other than "sqlite" is taken
    // by freshStore as PostgreSQL.
    static void addEngines() {
        QTest::addColumn<QString>("engine");
        QTest::newRow("sqlite") << "sqlite";
        QTest::newRow("postgresql") << "postgresql";
    }

private slots:
    // Qt Test runs this before all other slots and runs none of them if it fails, so without a
    // PostgreSQL server the SQLite rows do not run either.
    void initTestCase() {
        server_ = std::make_unique<PostgresServer>();
        QVERIFY2(server_->started(), qPrintable(server_->reason()));
    }

    void recordsAreChainedPerMeter_data() { addEngines(); }
    void recordsAreChainedPerMeter() {
        QFETCH(QString, engine);
        RecordsStore store;
        QCOMPARE(store.open(freshStore(engine)), QString());
        QList<MeterRecord> added;
        // Even n go to A-1 and odd n to B-2, so A-1 gets n = 0, 2, 4 and B-2 gets n = 1, 3. The
        // two chains are interleaved on purpose: a link to the record added just before, whatever
        // its meter, would fail below.
        for (int n = 0; n < 5; ++n) {
            const RecordsStore::Appended appended =
                store.append(Made(n % 2 ? "B-2" : "A-1", RecordKind::Verification, n));
            QVERIFY2(appended.ok(), qPrintable(appended.error));
            added << *appended.record;
        }
        // A's records are 1, 2, 3 of its chain; B's 1 and 2, each naming the hash before it.
        QCOMPARE(added[4].seq, 3);
        QCOMPARE(added[3].seq, 2);
        QCOMPARE(added[0].previousHash, kNoPreviousHash);
        QCOMPARE(added[2].previousHash, added[0].hash);
        QCOMPARE(added[3].previousHash, added[1].hash);
        // The hash is worked out again from the returned record, so the record handed back must
        // hold just what was hashed.
        QCOMPARE(added[2].hash, RecordHash(added[2]));

        // The same record sent again (a queue sent twice) is kept once.
        NewRecord again = Made("A-1", RecordKind::Backup, 9);
        const RecordsStore::Appended first = store.append(again);
        const RecordsStore::Appended second = store.append(again);
        QVERIFY(first.ok() && second.ok());
        // Sending it again is a success, not an error, and hands back the record already kept.
        QCOMPARE(second.record->id, first.record->id);

        QString error;
        const auto history = store.records("A-1", &error);
        QVERIFY2(history, qPrintable(error));
        // Three verifications and one backup; the repeated backup adds nothing.
        QCOMPARE(history->size(), 4);
        // Index 1 is A-1's second record, made with n = 2, so the list comes in chain order.
        QCOMPARE(history->at(1).content()["note"].toString(), QString("Zürich ✓"));
        QCOMPARE(history->at(1).localTime(), kAt.addSecs(2));
        // Checked apart from the time itself, because QDateTime compares moments: 09:30 at UTC+1
        // equals 08:30 UTC, and a lost offset would pass the line above.
        QCOMPARE(history->at(1).localTime().offsetFromUtc(), 3600);
        // An empty serial asks for all meters: four records of A-1 and two of B-2.
        QCOMPARE(store.records(QString(), &error)->size(), 6);
        QVERIFY(!store.record(999, &error));
        QVERIFY2(error.contains("no record 999"), qPrintable(error));

        const ChainCheck check = store.verify();
        QVERIFY2(check.ok(), qPrintable(check.error));
        QCOMPARE(check.checked, 6);
        QCOMPARE(check.meters, 2);
    }

    // The database itself refuses to change or remove a record, whoever asks.
    void changesAreRefusedByTheDatabase_data() { addEngines(); }
    void changesAreRefusedByTheDatabase() {
        QFETCH(QString, engine);
        const RecordsLocation location = freshStore(engine);
        RecordsStore store;
        QCOMPARE(store.open(location), QString());
        // One record must be there first: SQLite triggers fire per row, so on an empty table the
        // statements would touch nothing and succeed.
        QVERIFY(store.append(Made("A-1", RecordKind::Write, 1)).ok());
        RawConnection raw(location);
        QStringList statements{"UPDATE records SET content = '{}'", "DELETE FROM records"};
        // TRUNCATE does not fire PostgreSQL's DELETE triggers, so it needs a refusal of its own.
        // SQLite has no such statement.
        if (engine == QLatin1String("postgresql"))
            statements << "TRUNCATE records";
        for (const QString& statement : statements) {
            const QString error = raw.exec(statement);
            QVERIFY2(error.contains("records are only ever added"), qPrintable(statement + ": " + error));
        }
        QVERIFY(store.verify().ok());
        QCOMPARE(store.verify().checked, 1);
    }

    // Someone with the database's own rights takes the triggers away and edits: the walk names the first
    // record that does not match.
    void tamperingIsFound_data() {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("tampering");
        QTest::addColumn<int>("namedSeq"); // the record named, by its place in the chain
        QTest::addColumn<QString>("why");
        for (const char* engine : {"sqlite", "postgresql"}) {
            // Only the content changes, so the stored hash no longer fits it.
            QTest::addRow("%s: a value edited", engine)
                << engine << "UPDATE records SET content = '{\"n\":99}' WHERE seq = 2" << 2 << "changed";
            // "rehash" is a marker, not SQL: the statement needs a hash that is only known once
            // the records exist. Record 2 then agrees with itself, and what still disagrees is the
            // old hash that record 3 names. Record 2 is still the one to be reported.
            QTest::addRow("%s: edited with its hash made again", engine)
                << engine << "rehash" << 2 << "changed";
            // The removed record has no row left to point at, so the one after it, 3, is named.
            QTest::addRow("%s: a record removed", engine)
                << engine << "DELETE FROM records WHERE seq = 2" << 3 << "#2 before it is missing";
        }
    }
    void tamperingIsFound() {
        QFETCH(QString, engine);
        QFETCH(QString, tampering);
        QFETCH(int, namedSeq);
        QFETCH(QString, why);
        const RecordsLocation location = freshStore(engine);
        RecordsStore store;
        QCOMPARE(store.open(location), QString());
        QList<MeterRecord> added;
        // Counting from 1 makes n equal to the place in the chain: added[0] is record 1.
        for (int n = 1; n <= 4; ++n)
            added << *store.append(Made("A-1", RecordKind::Verification, n)).record;
        // B-2 gets a single record, so "WHERE seq = 2" in the tampering statements can only hit
        // A-1.
        QVERIFY(store.append(Made("B-2", RecordKind::Verification, 5)).ok());
        RawConnection raw(location);
        // The guards have to go first, or the edits would be refused as in the test above.
        // PostgreSQL has one trigger, named together with its table; SQLite has one for changes
        // and one for removals.
        if (engine == QLatin1String("postgresql")) {
            QCOMPARE(raw.exec("DROP TRIGGER records_append_only ON records"), QString());
        } else {
            QCOMPARE(raw.exec("DROP TRIGGER records_not_changed"), QString());
            QCOMPARE(raw.exec("DROP TRIGGER records_not_removed"), QString());
        }
        if (tampering == QLatin1String("rehash")) {
            // A copy of record 2 with its place, time and previous hash kept, so RecordHash gives
            // the value that fits the new text.
            MeterRecord edited = added[1];
            edited.contentText = "{\"n\":99}";
            QCOMPARE(raw.exec(QStringLiteral("UPDATE records SET content = '%1', hash = '%2' WHERE id = %3")
                                  .arg(edited.contentText, RecordHash(edited))
                                  .arg(edited.id)),
                     QString());
        } else {
            QCOMPARE(raw.exec(tampering), QString());
        }
        const ChainCheck check = store.verify();
        // A broken chain is a finding, not a failed check: error stays empty and firstBreak says
        // where.
        QVERIFY(check.error.isEmpty());
        QVERIFY(check.firstBreak);
        QCOMPARE(check.firstBreak->serial, QString("A-1"));
        QCOMPARE(check.firstBreak->seq, namedSeq);
        // The place in the chain counts from 1 and the list from 0.
        QCOMPARE(check.firstBreak->id, added[namedSeq - 1].id);
        QVERIFY2(check.firstBreak->why.contains(why), qPrintable(check.firstBreak->why));
    }

    // Two programs adding to one meter's chain at once still make one line of it.
    void twoWritersKeepOneChain_data() { addEngines(); }
    void twoWritersKeepOneChain() {
        QFETCH(QString, engine);
        const RecordsLocation location = freshStore(engine);
        {
            RecordsStore first;
            QCOMPARE(first.open(location), QString()); // the schema made before the race
        }
        constexpr int kEach = 40;
        // One list per thread, so neither needs a lock. They are read only after both joins.
        QStringList errors[2];
        // Failures are gathered here and judged later on the test's own thread. The captured
        // references stay valid because the test waits for both threads before it leaves.
        const auto writer = [&](int which) {
            RecordsStore store; // a connection of the thread's own
            if (const QString error = store.open(location); !error.isEmpty()) {
                errors[which] << error;
                return;
            }
            for (int n = 0; n < kEach; ++n)
                if (const auto appended = store.append(Made("A-1", RecordKind::Write, n)); !appended.ok())
                    errors[which] << appended.error;
        };
        std::thread a(writer, 0);
        std::thread b(writer, 1);
        a.join();
        b.join();
        QVERIFY2(errors[0].isEmpty() && errors[1].isEmpty(), qPrintable((errors[0] + errors[1]).join('\n')));
        RecordsStore store;
        QCOMPARE(store.open(location), QString());
        const ChainCheck check = store.verify();
        QVERIFY2(check.ok(), check.firstBreak ? qPrintable(check.firstBreak->why) : qPrintable(check.error));
        // Both threads append the same n from 0 to 39, and all 80 records must be in the chain:
        // none lost and none taken for a repeat.
        QCOMPARE(check.checked, 2 * kEach);
    }

    // A store made by a newer program is refused and left exactly as it is.
    void newerSchemaIsRefused_data() { addEngines(); }
    void newerSchemaIsRefused() {
        QFETCH(QString, engine);
        const RecordsLocation location = freshStore(engine);
        {
            RecordsStore store;
            QCOMPARE(store.open(location), QString());
            QVERIFY(store.append(Made("A-1", RecordKind::Write, 1)).ok());
        }
        RawConnection raw(location);
        // The version is the only thing changed, so the refusal below can come from nothing else.
        QCOMPARE(raw.exec("UPDATE schema_version SET version = 2"), QString());
        RecordsStore store;
        const QString error = store.open(location);
        QVERIFY2(error.contains("newer program (schema version 2; this one knows up to 1)"),
                 qPrintable(error));
        QVERIFY(!store.isOpen());
        // With the old number back, the same store object opens and finds its one record, which
        // shows that the refusal left the data alone.
        QCOMPARE(raw.exec("UPDATE schema_version SET version = 1"), QString());
        QCOMPARE(store.open(location), QString());
        QCOMPARE(store.verify().checked, 1);
    }

    // A server out of reach or a file that is no database is said, promptly, and nothing is made.
    void unusableStoresAreSaid() {
        RecordsStore store;
        // freshStore only makes names of the form storeN, so this database does not exist on the
        // running server.
        RecordsLocation nowhere = server_->location("missing_database");
        QString error = store.open(nowhere);
        QVERIFY2(error.startsWith("The records store postgresql://q7300@:5433/missing_database?host=") &&
                     error.contains("missing_database"),
                 qPrintable(error));
        QFile notADatabase(dir_.filePath("text.sqlite"));
        QVERIFY(notADatabase.open(QIODevice::WriteOnly));
        // The file must have content: SQLite takes an empty file for a new database, but rejects
        // one whose first bytes are not its header.
        notADatabase.write(QByteArray(4096, 'x'));
        notADatabase.close();
        RecordsLocation text;
        text.path = notADatabase.fileName();
        error = store.open(text);
        QVERIFY2(error.startsWith("The records store " + text.path + " cannot be opened: "),
                 qPrintable(error));
        QVERIFY(!store.isOpen());
        // Appending to a store that did not open must come back as an error in the result.
        QVERIFY(!store.append(Made("A-1", RecordKind::Write, 1)).ok());
    }
};

QTEST_GUILESS_MAIN(RecordsStoreTest)
#include "test_records_store.moc"
