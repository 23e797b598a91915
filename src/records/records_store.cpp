/*
 * Keeps meter records in an append-only SQL table, reached through a named Qt connection that
 * open() makes and close() removes. open() connects and then makes or checks the schema. append()
 * takes a lock, looks for the uid, reads the last record of the serial's chain and inserts one
 * that carries that record's hash. The lookups share select(), while verify() streams the whole
 * table and recomputes the chains. Database failures travel back as text, with an empty string
 * meaning success.
 */
#include "records/records_store.h"

#include "records/records_schema.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

namespace {

// The order is a contract with RecordOf, which reads by position: id is 0 and hash is 10. A column
// added or moved here has to be moved there too.
const char kColumns[] =
    "id, uid, serial, seq, kind, recorded_at, utc_offset, link_uid, content, previous_hash, hash";

// Prefers the database's own message and falls back to Qt's combined text when the driver gives
// none.
QString Reason(const QSqlError& error) {
    const QString text = error.databaseText().trimmed();
    return text.isEmpty() ? error.text().trimmed() : text;
}

// An empty text as text: a null QString would be bound as NULL.
QString NotNull(const QString& text) {
    // link_uid is NOT NULL in the schema, so a NULL bound for a record without a link would make
    // the INSERT fail.
    return text.isNull() ? QStringLiteral("") : text;
}

// The query must stand on a row of a SELECT made with kColumns.
MeterRecord RecordOf(const QSqlQuery& query) {
    MeterRecord record;
    record.id = query.value(0).toLongLong();
    record.uid = query.value(1).toString();
    record.serial = query.value(2).toString();
    record.seq = query.value(3).toLongLong();
    record.kind = query.value(4).toString();
    record.recordedAt = query.value(5).toString();
    record.utcOffset = query.value(6).toInt();
    record.linkUid = query.value(7).toString();
    record.contentText = query.value(8).toString();
    record.previousHash = query.value(9).toString();
    record.hash = query.value(10).toString();
    return record;
}

// A statement run with its values bound in order; the error text, empty when it ran. One without values
// runs as it is: PostgreSQL cannot prepare a BEGIN or a COMMIT.
QString Run(QSqlQuery& query, const QString& statement, const QVariantList& values = {}) {
    if (values.isEmpty())
        return query.exec(statement) ? QString() : Reason(query.lastError());
    if (!query.prepare(statement))
        return Reason(query.lastError());
    // Values fill the ? marks from left to right, so callers list them in statement order. Running
    // a query again discards its earlier result, so callers copy what they need out of it first.
    for (const QVariant& value : values)
        query.addBindValue(value);
    return query.exec() ? QString() : Reason(query.lastError());
}

} // namespace

// Qt's connection names are shared by the whole process, and adding a name twice replaces the
// first connection. The UUID lets several stores be open at once.
RecordsStore::RecordsStore()
    : connection_(QStringLiteral("q7300-records-") + QUuid::createUuid().toString(QUuid::WithoutBraces)) {}

RecordsStore::~RecordsStore() {
    close();
}

// The false keeps Qt from opening a closed connection as a side effect of asking for it. A
// connection belongs to the thread that made it, so the store has to be used on the thread that
// called open().
QSqlDatabase RecordsStore::database() const {
    return QSqlDatabase::database(connection_, false);
}

bool RecordsStore::isOpen() const {
    return QSqlDatabase::contains(connection_) && database().isOpen();
}

void RecordsStore::close() {
    if (!QSqlDatabase::contains(connection_))
        return;
    // The handle is a temporary that ends with this statement. removeDatabase() needs every handle
    // and query on the connection to be gone, which is why the store keeps the name and no
    // QSqlDatabase member.
    database().close();
    QSqlDatabase::removeDatabase(connection_);
}

QString RecordsStore::open(const RecordsLocation& location) {
    close();
    // Set before connect(), because postgres() and the connection settings read it. It keeps the
    // new place even when opening fails.
    location_ = location;
    QString error = connect();
    if (error.isEmpty())
        error = makeOrCheckSchema();
    if (error.isEmpty())
        return QString();
    close();
    return QStringLiteral("The records store %1 cannot be opened: %2").arg(location.shown(), error);
}

QString RecordsStore::connect() {
    // This handle and the queries below are locals, gone on return, so the close() that open()
    // makes after a failure can remove the connection.
    QSqlDatabase db = QSqlDatabase::addDatabase(
        postgres() ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"), connection_);
    if (!db.isValid())
        return QStringLiteral("Qt's %1 driver is not installed.")
            .arg(postgres() ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite"));
    if (postgres()) {
        db.setHostName(location_.host);
        if (location_.port > 0)
            db.setPort(location_.port);
        db.setDatabaseName(location_.database);
        db.setUserName(location_.user);
        db.setPassword(location_.password);
        // An unreachable server is said within seconds, not after the system's own minutes.
        db.setConnectOptions(QStringLiteral("connect_timeout=5;application_name=Q7300View"));
    } else {
        // SQLite creates a missing file but not a missing folder.
        const QString folder = QFileInfo(location_.path).absolutePath();
        if (!QDir().mkpath(folder))
            return QStringLiteral("the folder %1 cannot be created.").arg(folder);
        db.setDatabaseName(location_.path);
        // Another program adding to the same file waits its turn instead of failing.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    }
    if (!db.open())
        return Reason(db.lastError());
    if (!postgres()) {
        QSqlQuery pragma(db);
        // Every added record on the disk when its transaction ends, and readers never blocked by a writer.
        if (const QString error = Run(pragma, QStringLiteral("PRAGMA journal_mode=WAL")); !error.isEmpty())
            return error;
        // WAL mode is kept in the database file, but synchronous belongs to the connection and has
        // to be set at each open.
        if (const QString error = Run(pragma, QStringLiteral("PRAGMA synchronous=FULL")); !error.isEmpty())
            return error;
    }
    return QString();
}

QString RecordsStore::makeOrCheckSchema() {
    QSqlDatabase db = database();
    QSqlQuery query(db);
    // One program at a time looks at the schema and makes it, so two starting together do not both try.
    QString error =
        postgres() ? Run(query, QStringLiteral("BEGIN")) : Run(query, QStringLiteral("BEGIN IMMEDIATE"));
    // A plain BEGIN locks nothing on PostgreSQL, so this lock does what IMMEDIATE does on SQLite.
    // It is freed when the transaction ends, by COMMIT or ROLLBACK. A second program that waited
    // here then finds schema_version and takes the checking path.
    if (error.isEmpty() && postgres())
        error = Run(query, QStringLiteral("SELECT pg_advisory_xact_lock(7300)"));
    // No rollback is needed: open() closes the connection on an error, and that ends a transaction
    // already begun.
    if (!error.isEmpty())
        return error;
    // The result of ROLLBACK is dropped so that the first failure stays the one reported.
    const auto rollBack = [&query](const QString& why) {
        Run(query, QStringLiteral("ROLLBACK"));
        return why;
    };
    if (db.tables().contains(QStringLiteral("schema_version"))) {
        if (const QString failed = Run(query, QStringLiteral("SELECT max(version) FROM schema_version"));
            !failed.isEmpty() || !query.next())
            return rollBack(failed.isEmpty() ? QStringLiteral("its schema version cannot be read") : failed);
        // max() over an empty table still yields one row holding NULL, which toInt() turns into 0,
        // so a version table without a version is refused below.
        const int version = query.value(0).toInt();
        if (version > kSchemaVersion)
            return rollBack(
                QStringLiteral("it was made by a newer program (schema version %1; this one knows "
                               "up to %2). It is left as it is: use a newer Q7300View.")
                    .arg(version)
                    .arg(kSchemaVersion));
        if (version < 1)
            return rollBack(
                QStringLiteral("its schema version (%1) is not one this program made").arg(version));
        // With kSchemaVersion at 1, version 1 is the one that gets this far. Nothing was written,
        // so the COMMIT merely gives up the lock.
        return Run(query, QStringLiteral("COMMIT"));
    }
    // A records table without schema_version was not made by the steps below, which create both in
    // one transaction.
    if (db.tables().contains(QStringLiteral("records")))
        return rollBack(QStringLiteral("it holds a records table of another program"));
    // Both engines can roll back CREATE statements, so a failure midway leaves the database
    // without a half-made schema.
    for (const QString& statement : RecordsSchemaStatements(postgres()))
        if (const QString failed = Run(query, statement); !failed.isEmpty())
            return rollBack(failed);
    if (const QString failed =
            Run(query, QStringLiteral("INSERT INTO schema_version (version) VALUES (?)"), {kSchemaVersion});
        !failed.isEmpty())
        return rollBack(failed);
    return Run(query, QStringLiteral("COMMIT"));
}

RecordsStore::Appended RecordsStore::append(const NewRecord& made) {
    if (!isOpen())
        return {std::nullopt, QStringLiteral("The records store is not open.")};
    QSqlQuery query(database());
    // For failures after BEGIN has succeeded; the ROLLBACK also frees the chain's lock. A failed
    // BEGIN returns directly, having nothing to undo.
    const auto fail = [&query, this](const QString& why) {
        Run(query, QStringLiteral("ROLLBACK"));
        return Appended{std::nullopt,
                        QStringLiteral("The record cannot be added to %1: %2").arg(location_.shown(), why)};
    };
    // The meter's chain is held from reading its last record to adding the next: on PostgreSQL by a lock of
    // the meter's own, on SQLite by the file's write lock.
    if (const QString error =
            Run(query, postgres() ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
        !error.isEmpty())
        return {std::nullopt,
                QStringLiteral("The record cannot be added to %1: %2").arg(location_.shown(), error)};
    // The two-key form does not collide with the one-key lock taken for the schema. Two serials
    // with the same hashtext merely wait for each other. Under PostgreSQL's default isolation each
    // statement sees what was committed before it began, so the SELECTs after this lock see the
    // record its previous holder added.
    if (postgres())
        if (const QString error =
                Run(query, QStringLiteral("SELECT pg_advisory_xact_lock(7300, hashtext(?))"), {made.serial});
            !error.isEmpty())
            return fail(error);
    // Looking for the uid under the lock lets a caller repeat an append whose outcome it never
    // learned: it gets the earlier record, with added false. The same uid added at once under
    // another serial is stopped by the UNIQUE constraint instead.
    if (const QString error =
            Run(query, QStringLiteral("SELECT %1 FROM records WHERE uid = ?").arg(kColumns), {made.uid});
        !error.isEmpty())
        return fail(error);
    if (query.next()) {
        // Copied before the COMMIT, which reuses the query and discards the row.
        const MeterRecord earlier = RecordOf(query);
        Run(query, QStringLiteral("COMMIT"));
        return {earlier, QString()};
    }
    MeterRecord record;
    record.uid = made.uid;
    record.serial = made.serial;
    record.kind = made.kind;
    record.recordedAt = StoredTime(made.at);
    record.utcOffset = made.at.offsetFromUtc();
    record.linkUid = made.linkUid;
    record.contentText = CanonicalContent(made.content);
    // These hold for a meter's first record. Otherwise the row found below replaces them: after a
    // last record with seq 41, the new one gets seq 42 and the hash of 41 as previousHash.
    // verify() expects exactly this numbering from 1.
    record.seq = 1;
    record.previousHash = kNoPreviousHash;
    if (const QString error = Run(query,
                                  QStringLiteral("SELECT seq, hash FROM records WHERE serial = ? "
                                                 "ORDER BY seq DESC LIMIT 1"),
                                  {made.serial});
        !error.isEmpty())
        return fail(error);
    if (query.next()) {
        record.seq = query.value(0).toLongLong() + 1;
        record.previousHash = query.value(1).toString();
    }
    // Computed once the other stored fields are set, seq and previousHash among them. The id is
    // not known yet, whereas verify() hashes records read back with their ids, so RecordHash must
    // not depend on the id.
    record.hash = RecordHash(record);
    if (const QString error = Run(
            query,
            QStringLiteral("INSERT INTO records (uid, serial, seq, kind, recorded_at, utc_offset, link_uid, "
                           "content, previous_hash, hash) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {record.uid, record.serial, record.seq, record.kind, record.recordedAt, record.utcOffset,
             NotNull(record.linkUid), record.contentText, record.previousHash, record.hash});
        !error.isEmpty())
        return fail(error);
    // Read before the COMMIT, which runs on the same query.
    const QVariant id = query.lastInsertId();
    if (const QString error = Run(query, QStringLiteral("COMMIT")); !error.isEmpty())
        return fail(error);
    record.id = id.toLongLong();
    // A driver that gives no usable id leaves 0 here, so the id is looked up by uid. Should that
    // lookup fail, the id stays 0, but the record is committed and still reported as added.
    if (record.id == 0)
        if (const std::optional<MeterRecord> stored = recordByUid(record.uid, nullptr))
            record.id = stored->id;
    return {record, QString(), true};
}

// The where text goes into the SQL as it is, so it must be fixed text, with outside values passed
// through values. No result means the query failed; an empty list means that nothing matched.
std::optional<QList<MeterRecord>> RecordsStore::select(const QString& where, const QVariantList& values,
                                                       QString* error) {
    if (!isOpen()) {
        if (error)
            *error = QStringLiteral("The records store is not open.");
        return std::nullopt;
    }
    QSqlQuery query(database());
    // Has to be set before the query runs; it spares the driver from keeping rows already read.
    query.setForwardOnly(true);
    if (const QString failed =
            Run(query, QStringLiteral("SELECT %1 FROM records %2").arg(kColumns, where), values);
        !failed.isEmpty()) {
        if (error)
            *error = QStringLiteral("The records cannot be read from %1: %2").arg(location_.shown(), failed);
        return std::nullopt;
    }
    QList<MeterRecord> found;
    while (query.next())
        found << RecordOf(query);
    return found;
}

// An empty serial asks for every meter's records. Those follow id, the order of insertion across
// meters, while one meter's follow its chain.
std::optional<QList<MeterRecord>> RecordsStore::records(const QString& serial, QString* error) {
    return serial.isEmpty() ? select(QStringLiteral("ORDER BY id"), {}, error)
                            : select(QStringLiteral("WHERE serial = ? ORDER BY seq"), {serial}, error);
}

std::optional<MeterRecord> RecordsStore::record(qint64 id, QString* error) {
    const std::optional<QList<MeterRecord>> found = select(QStringLiteral("WHERE id = ?"), {id}, error);
    if (!found || found->isEmpty()) {
        // A missing id is reported as an error here, whereas recordByUid() leaves error untouched
        // when the uid is absent.
        if (found && error)
            *error = QStringLiteral("There is no record %1.").arg(id);
        return std::nullopt;
    }
    return found->first();
}

std::optional<MeterRecord> RecordsStore::recordByUid(const QString& uid, QString* error) {
    const std::optional<QList<MeterRecord>> found = select(QStringLiteral("WHERE uid = ?"), {uid}, error);
    if (!found || found->isEmpty())
        return std::nullopt;
    return found->first();
}

ChainCheck RecordsStore::verify(const std::function<void(qint64)>& progress) {
    ChainCheck check;
    if (!isOpen()) {
        check.error = QStringLiteral("The records store is not open.");
        return check;
    }
    QSqlQuery query(database());
    query.setForwardOnly(true);
    // Ordering by serial and then seq puts each chain's rows together and in sequence, so one pass
    // with the state of a single chain is enough.
    if (const QString failed =
            Run(query, QStringLiteral("SELECT %1 FROM records ORDER BY serial, seq").arg(kColumns));
        !failed.isEmpty()) {
        check.error = QStringLiteral("The records cannot be read from %1: %2").arg(location_.shown(), failed);
        return check;
    }
    QString serial;
    // Needed because a null QString equals an empty one: without it, a first record with an empty
    // serial would not start a chain.
    bool first = true;
    qint64 seq = 0;
    qint64 previousId = 0;
    QString previousHash;
    while (query.next()) {
        const MeterRecord record = RecordOf(query);
        if (first || record.serial != serial) {
            serial = record.serial;
            seq = 0;
            previousHash = kNoPreviousHash;
            ++check.meters;
            first = false;
        }
        ++check.checked;
        // After seq 4, a row with seq 6 reports that #5 is missing. As seq is unique per serial
        // and rises, the other message arises for a chain's first row numbered 0 or lower.
        if (record.seq != seq + 1) {
            check.firstBreak = ChainBreak{
                record.id, record.serial, record.seq,
                record.seq > seq + 1
                    ? QStringLiteral("the meter's record #%1 before it is missing").arg(seq + 1)
                    : QStringLiteral("it takes the place of the meter's record #%1").arg(record.seq)};
            return check;
        }
        // Here seq and previousId still describe the record before, as they advance at the end of
        // the loop. If record 5 was changed and rehashed, it passes its own check, but record 6
        // still carries the old hash, so the break is reported at 5.
        if (record.previousHash != previousHash) {
            // A record changed together with its own hash still breaks the link from the one after it.
            check.firstBreak =
                seq == 0 ? ChainBreak{record.id, record.serial, record.seq,
                                      QStringLiteral("it claims a record before it where there is none")}
                         : ChainBreak{previousId, record.serial, seq,
                                      QStringLiteral("it was changed after it was recorded: the "
                                                     "record after it no longer follows it")};
            return check;
        }
        // Catches a record whose fields no longer give the hash stored with it, even the last one,
        // which has no follower to reveal it.
        if (RecordHash(record) != record.hash) {
            check.firstBreak = ChainBreak{record.id, record.serial, record.seq,
                                          QStringLiteral("it was changed after it was recorded")};
            return check;
        }
        seq = record.seq;
        previousId = record.id;
        previousHash = record.hash;
        // Called on the verifying thread: 25000 records give calls at 10000 and 20000, and none
        // for the final count.
        if (progress && check.checked % 10000 == 0)
            progress(check.checked);
    }
    // next() returns false both at the end and on a read failure; the query's last error tells the
    // two apart.
    if (query.lastError().isValid())
        check.error = QStringLiteral("The records cannot be read from %1: %2")
                          .arg(location_.shown(), Reason(query.lastError()));
    return check;
}
