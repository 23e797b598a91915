/*
 * Builds the ordered SQL statements that create the records database, in the dialect of the engine
 * asked for. Nothing is executed here. The store runs the list front to back inside one
 * transaction, so order counts: the table precedes the index and triggers that name it, and
 * PostgreSQL's trigger function precedes its triggers.
 */
#include "records/records_schema.h"

QStringList RecordsSchemaStatements(bool postgres) {
    const QString id = postgres ? QStringLiteral("id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY")
                                : QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT");
    QStringList statements{
        QStringLiteral("CREATE TABLE schema_version (version INTEGER NOT NULL)"),
        QStringLiteral("CREATE TABLE records (") + id +
            QStringLiteral(", uid TEXT NOT NULL UNIQUE, serial TEXT NOT NULL, seq BIGINT NOT NULL, "
                           "kind TEXT NOT NULL, recorded_at TEXT NOT NULL, utc_offset INTEGER NOT NULL, "
                           "link_uid TEXT NOT NULL, content TEXT NOT NULL, previous_hash TEXT NOT NULL, "
                           "hash TEXT NOT NULL, UNIQUE (serial, seq))"),
        QStringLiteral("CREATE INDEX records_by_link ON records (link_uid)"),
    };
    // PostgreSQL triggers call a function, while SQLite can raise the error in the trigger body.
    // TRUNCATE fires no row or DELETE triggers on PostgreSQL, so it needs a statement-level
    // trigger of its own.
    if (postgres) {
        statements
            << QStringLiteral(
                   "CREATE FUNCTION q7300_records_append_only() RETURNS trigger LANGUAGE plpgsql AS $$ "
                   "BEGIN RAISE EXCEPTION 'records are only ever added'; END $$")
            << QStringLiteral("CREATE TRIGGER records_append_only BEFORE UPDATE OR DELETE ON records "
                              "FOR EACH ROW EXECUTE FUNCTION q7300_records_append_only()")
            << QStringLiteral("CREATE TRIGGER records_not_emptied BEFORE TRUNCATE ON records "
                              "FOR EACH STATEMENT EXECUTE FUNCTION q7300_records_append_only()");
    } else {
        // SQLite has no TRUNCATE statement; a DELETE without WHERE still fires this trigger for
        // its rows.
        statements << QStringLiteral("CREATE TRIGGER records_not_changed BEFORE UPDATE ON records "
                                     "BEGIN SELECT RAISE(ABORT, 'records are only ever added'); END")
                   << QStringLiteral("CREATE TRIGGER records_not_removed BEFORE DELETE ON records "
                                     "BEGIN SELECT RAISE(ABORT, 'records are only ever added'); END");
    }
    return statements;
}
