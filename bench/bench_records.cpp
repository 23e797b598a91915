// What the meters' records cost at a plant's scale, on SQLite and on a PostgreSQL server of the benchmark's
// own: a store generated with 2 000 meters and ten years of their records (per meter 150 verifications,
// 500 writes and 50 configurations: 1.4 million records), every chain whole. Beside each figure, its floor:
// the same work as a bare query through the same driver.
//   - one meter's whole history read (goal: at most 50 ms), beside the bare SELECT of its rows;
//   - a record added on SQLite (goal: at most 5 ms), beside a bare INSERT in a transaction of its own;
//   - the walk over every chain (goal: at least 50 000 records a second), beside the bare SELECT of all
//     rows.
//
//   build/bin/bench_records [--meters N] [--rounds N]
#include "bench_platform.h"
#include "platform/local_time_zone.h"
#include "records/meter_record.h"
#include "records/records_store.h"
#include "support/postgres_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QUuid>

#include <cstdio>
#include <memory>

namespace {

// Each meter gets 150 + 500 + 50 = 700 records. Generate deals the kinds out by a fixed pattern of
// 14, so a change to one of these three counts needs that pattern changed too.
constexpr int kVerifications = 150;
constexpr int kWrites = 500;
constexpr int kConfigurations = 50;
constexpr double kHistoryGoalMs = 50;
constexpr double kAddGoalMs = 5;
// For the default 1.4 million records this goal means a walk of at most 28 seconds.
constexpr double kVerifyGoalPerSecond = 50000;

// The number is padded to five digits, so meter 7 ends in 00007. Generate and Measure both build
// serials here, which is why a number drawn in Measure names a meter that has records.
QString Serial(int meter) {
    return QStringLiteral("Q7300-%1").arg(meter, 5, 10, QLatin1Char('0'));
}

// A raw connection beside the store's, as a database tool has it.
QSqlDatabase Raw(const RecordsLocation& location, const QString& name) {
    const bool postgres = location.engine == RecordsLocation::Engine::PostgreSQL;
    // Qt keeps the connection under this name after the returned handle is gone, so main has to
    // remove it before the name is used for the next engine.
    QSqlDatabase db = QSqlDatabase::addDatabase(postgres ? "QPSQL" : "QSQLITE", name);
    if (postgres) {
        db.setHostName(location.host);
        db.setPort(location.port);
        db.setDatabaseName(location.database);
        db.setUserName(location.user);
    } else {
        db.setDatabaseName(location.path);
    }
    if (!db.open()) {
        std::fprintf(stderr, "%s\n", qPrintable(db.lastError().text()));
        std::exit(1);
    }
    if (!postgres) {
        QSqlQuery pragma(db);
        // The journal mode stays with the database file, but synchronous belongs to the connection
        // and has to be set on this one. With FULL, each commit waits until the log is on disk,
        // and that wait is part of the floor for an added record.
        pragma.exec("PRAGMA journal_mode=WAL");
        pragma.exec("PRAGMA synchronous=FULL");
    }
    return db;
}

// Builds the content for one kind of record; a kind that is neither a verification nor a write
// gets the configuration. The number n varies the values, so n = 0, 17 and 34 give a warning and
// the others between them a pass, while the drift runs from 0 to 0.89 and stays under the limit.
QJsonObject Content(const QString& kind, int n) {
    if (kind == RecordKind::Verification)
        return {{"result", "completed"},
                {"verdict", n % 17 ? "pass" : "warning"},
                {"drift", (n % 90) / 100.0},
                {"limit", 1.0},
                {"performed_by", "J. Smith"},
                {"tag", "FT-101"},
                {"program", "Q-7300View Version 1.0.1"}};
    if (kind == RecordKind::Write)
        return {{"parameter", 20 + n % 60}, {"before", "1.5"}, {"sent", "1.25"},
                {"read_back", "1.25"},      {"held", true},    {"from", "configuration window"}};
    // A configuration holds 95 parameters, keyed 020 to 114, and is by far the largest content. It
    // does not depend on n.
    QJsonObject parameters;
    for (int p = 0; p < 95; ++p)
        parameters.insert(QStringLiteral("%1").arg(p + 20, 3, 10, QLatin1Char('0')),
                          QString::number(p * 1.25));
    return {{"parameters", parameters}};
}

// The store's records, inserted in one transaction with their chains made as the store makes them.
bool Generate(const RecordsLocation& location, int meters) {
    QSqlDatabase db = Raw(location, "generate");
    QSqlQuery query(db);
    // One transaction spares a wait for the disk on each of the 1.4 million inserts. An insert
    // that fails returns before the commit, so no partial store is committed.
    db.transaction();
    query.prepare("INSERT INTO records (uid, serial, seq, kind, recorded_at, utc_offset, link_uid, content, "
                  "previous_hash, hash) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const QDateTime start(QDate(2016, 1, 1), QTime(8, 0), QTimeZone(3600));
    // Since configurations are all alike, their text is made once here instead of 50 times per
    // meter.
    const QString configuration = CanonicalContent(Content(RecordKind::ConfigurationFound, 0));
    for (int meter = 0; meter < meters; ++meter) {
        MeterRecord record;
        record.serial = Serial(meter);
        // Every meter has a chain of its own, so the first record starts again from the marker for
        // no predecessor.
        record.previousHash = kNoPreviousHash;
        const int total = kVerifications + kWrites + kConfigurations;
        for (int n = 0; n < total; ++n) {
            record.uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
            record.seq = n + 1;
            // Of every 14 records 3 are verifications, 1 is a configuration and 10 are writes.
            // Over 700 records, 50 full patterns, that gives exactly 150, 50 and 500.
            record.kind = n % 14 < 3    ? RecordKind::Verification
                          : n % 14 == 3 ? RecordKind::ConfigurationFound
                                        : RecordKind::Write;
            // Records lie 450 000 seconds apart, a little over five days, so the last one (n =
            // 699) falls almost ten years after the start.
            const QDateTime at = start.addSecs(static_cast<qint64>(n) * 450000);
            record.recordedAt = StoredTime(at);
            record.utcOffset = 3600;
            record.linkUid = QString();
            record.contentText = record.kind == RecordKind::ConfigurationFound
                                     ? configuration
                                     : CanonicalContent(Content(record.kind, n));
            // The hash is taken from the record itself, so it comes after every other field is
            // set, the previous hash included. A field changed below this line would no longer
            // match it.
            record.hash = RecordHash(record);
            // The placeholders are filled by position, so this order has to stay that of the
            // column list above. After each exec the binding starts again at the first
            // placeholder.
            for (const QVariant& value :
                 {QVariant(record.uid), QVariant(record.serial), QVariant(record.seq), QVariant(record.kind),
                  QVariant(record.recordedAt), QVariant(record.utcOffset), QVariant(QStringLiteral("")),
                  QVariant(record.contentText), QVariant(record.previousHash), QVariant(record.hash)})
                query.addBindValue(value);
            if (!query.exec()) {
                std::fprintf(stderr, "generating: %s\n", qPrintable(query.lastError().text()));
                return false;
            }
            // This links the chain: the next record of the same meter carries this hash as its
            // previous one.
            record.previousHash = record.hash;
        }
    }
    return db.commit();
}

// Times are medians over the rounds, rates come from a single walk over all records, and whole
// tells whether that walk found every chain intact.
struct Figures {
    double historyMs = 0, historyFloorMs = 0;
    double addMs = 0, addFloorMs = 0;
    double verifyPerSecond = 0, verifyFloorPerSecond = 0;
    qint64 records = 0;
    bool whole = false;
};

// Each round reads one random meter's history and adds one record to it, each beside its floor;
// the walk over all chains follows once. The added records are real ones, so with the defaults the
// walk meets 1 400 050 records.
Figures Measure(const RecordsLocation& location, int meters, int rounds) {
    Figures figures;
    RecordsStore store;
    if (const QString error = store.open(location); !error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        std::exit(1);
    }
    QSqlDatabase raw = Raw(location, "floor");
    // The floor's inserts go to a table of the same columns, so the chains stay the generated ones.
    QSqlQuery(raw).exec(
        "CREATE TABLE floor_records (uid TEXT, serial TEXT, seq BIGINT, kind TEXT, recorded_at TEXT, "
        "utc_offset INTEGER, link_uid TEXT, content TEXT, previous_hash TEXT, hash TEXT)");
    std::vector<double> history, historyFloor, add, addFloor;
    auto* random = QRandomGenerator::global();
    for (int round = 0; round < rounds; ++round) {
        const QString serial = Serial(static_cast<int>(random->bounded(meters)));
        QElapsedTimer timer;
        timer.start();
        const auto found = store.records(serial, nullptr);
        history.push_back(timer.nsecsElapsed() / 1e6);
        if (!found || found->size() < kVerifications)
            std::fprintf(stderr, "history of %s: %lld records\n", qPrintable(serial),
                         found ? static_cast<long long>(found->size()) : -1LL);
        timer.restart();
        QSqlQuery bare(raw);
        // Set before the query runs, this lets the driver hand rows over one by one without
        // keeping those already read.
        bare.setForwardOnly(true);
        bare.prepare("SELECT id, uid, serial, seq, kind, recorded_at, utc_offset, link_uid, content, "
                     "previous_hash, hash FROM records WHERE serial = ? ORDER BY seq");
        bare.addBindValue(serial);
        bare.exec();
        // Reading column 8, the content, makes the floor pay for turning the largest text of each
        // row into a string; the count itself is not used.
        int rows = 0;
        while (bare.next())
            rows += bare.value(8).toString().isEmpty() ? 0 : 1;
        historyFloor.push_back(timer.nsecsElapsed() / 1e6);

        // The record is made before the clock restarts, so only the append is timed.
        const NewRecord made = NewRecord::make(serial, RecordKind::Write, QDateTime::currentDateTime(),
                                               Content(RecordKind::Write, round));
        timer.restart();
        if (!store.append(made).ok())
            std::fprintf(stderr, "append failed\n");
        add.push_back(timer.nsecsElapsed() / 1e6);
        timer.restart();
        QSqlQuery insert(raw);
        // BEGIN and COMMIT lie inside the timed stretch, because the commit is where the wait for
        // the disk falls.
        insert.exec("BEGIN");
        insert.prepare(
            "INSERT INTO floor_records (uid, serial, seq, kind, recorded_at, utc_offset, link_uid, content, "
            "previous_hash, hash) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        for (const QVariant& value :
             {QVariant(QUuid::createUuid().toString()), QVariant(QStringLiteral("floor")),
              QVariant(round + 1), QVariant(RecordKind::Write), QVariant(StoredTime(made.at)), QVariant(0),
              QVariant(QStringLiteral("")), QVariant(CanonicalContent(made.content)),
              QVariant(kNoPreviousHash), QVariant(kNoPreviousHash)})
            insert.addBindValue(value);
        insert.exec();
        insert.exec("COMMIT");
        addFloor.push_back(timer.nsecsElapsed() / 1e6);
    }
    figures.historyMs = Median(history);
    figures.historyFloorMs = Median(historyFloor);
    figures.addMs = Median(add);
    figures.addFloorMs = Median(addFloor);

    QElapsedTimer timer;
    timer.start();
    // The walk comes after the rounds, so it also checks that the appended records continue their
    // chains properly.
    const ChainCheck check = store.verify();
    figures.verifyPerSecond = check.checked / (timer.nsecsElapsed() / 1e9);
    figures.records = check.checked;
    figures.whole = check.ok();
    timer.restart();
    QSqlQuery all(raw);
    all.setForwardOnly(true);
    all.exec(
        "SELECT id, uid, serial, seq, kind, recorded_at, utc_offset, link_uid, content, previous_hash, hash "
        "FROM records ORDER BY serial, seq");
    // Here the count matters: the rate is rows with a hash (column 10) divided by the seconds
    // taken.
    qint64 rows = 0;
    while (all.next())
        rows += all.value(10).toString().isEmpty() ? 0 : 1;
    figures.verifyFloorPerSecond = rows / (timer.nsecsElapsed() / 1e9);
    return figures;
}

void Report(const char* engine, const Figures& f, bool addGoal) {
    std::printf("%s: %lld records, chains %s\n", engine, static_cast<long long>(f.records),
                f.whole ? "whole" : "NOT whole");
    std::printf("  %-44s %9.2f ms   floor %8.2f ms   goal at most %.0f ms: %s\n", "one meter's history read",
                f.historyMs, f.historyFloorMs, kHistoryGoalMs,
                f.historyMs <= kHistoryGoalMs ? "met" : "NOT met");
    std::printf("  %-44s %9.2f ms   floor %8.2f ms", "a record added", f.addMs, f.addFloorMs);
    // The goal for adding holds for SQLite alone, so for PostgreSQL the figure is printed without
    // a verdict.
    if (addGoal)
        std::printf("   goal at most %.0f ms: %s", kAddGoalMs, f.addMs <= kAddGoalMs ? "met" : "NOT met");
    std::printf("\n  %-44s %9.0f /s   floor %8.0f /s   goal at least %.0f /s: %s\n", "records verified",
                f.verifyPerSecond, f.verifyFloorPerSecond, kVerifyGoalPerSecond,
                f.verifyPerSecond >= kVerifyGoalPerSecond ? "met" : "NOT met");
}

} // namespace

// Returns 2 for wrong options and 1 when a step fails or a chain is not whole. A missed goal is
// only printed and leaves the result at 0.
int main(int argc, char* argv[]) {
    PinLocalTimeZone(); // as the program does
    QCoreApplication app(argc, argv);
    const BenchOptions options(argc, argv, {{"--meters", 2000}, {"--rounds", 50}});
    if (!options.ok()) {
        options.usage();
        return 2;
    }
    const int meters = options["--meters"];
    const int rounds = options["--rounds"];
    std::printf("meter records: %d meters, %d records each; %d rounds, medians\n", meters,
                kVerifications + kWrites + kConfigurations, rounds);

    QTemporaryDir folder;
    RecordsLocation sqlite;
    sqlite.path = folder.filePath("records.sqlite");
    PostgresServer server;
    // The server is tried before any records are generated, so a machine without PostgreSQL learns
    // it at once and not after the SQLite half.
    if (!server.started() || !server.createDatabase("bench")) {
        std::fprintf(stderr, "PostgreSQL: %s\n", qPrintable(server.reason()));
        return 1;
    }
    bool whole = true;
    for (const auto& [name, location] :
         {std::pair{"SQLite", sqlite}, std::pair{"PostgreSQL", server.location("bench")}}) {
        {
            // Opening the store on an empty database prepares the records table that Generate
            // inserts into. The inner block closes the store again before the raw connection
            // starts writing.
            RecordsStore made;
            if (const QString error = made.open(location); !error.isEmpty()) {
                std::fprintf(stderr, "%s\n", qPrintable(error));
                return 1;
            }
        }
        QElapsedTimer generating;
        generating.start();
        if (!Generate(location, meters))
            return 1;
        std::printf("%s: generated in %.1f s\n", name, generating.elapsed() / 1000.0);
        const Figures figures = Measure(location, meters, rounds);
        Report(name, figures, location.engine == RecordsLocation::Engine::SQLite);
        // One broken chain settles the exit code, yet the other engine is still measured.
        whole = whole && figures.whole;
        // Generate and Measure have returned by now, so no handle or query still uses these
        // connections, as Qt requires before removal. The next engine then opens its own under the
        // same names.
        QSqlDatabase::removeDatabase("generate");
        QSqlDatabase::removeDatabase("floor");
    }
    return whole ? 0 : 1;
}
