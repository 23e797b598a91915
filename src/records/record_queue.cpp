/*
 * Keeps waiting records in one SQLite table, reached through a Qt connection whose name is the
 * object's only member. Each method looks the connection up by that name, so open must succeed
 * first; until then add returns an error and the others act as on an empty queue. Records come out
 * in order of place, a number that rises with each new row, and stay in the table until remove is
 * called with that place. A caller that sends first and removes afterwards may send a record twice
 * after a crash, but does not lose it.
 */
#include "records/record_queue.h"

#include "util/time_stamp.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

// A fresh name for each object lets two queues, even on different threads, hold the same file
// through separate connections.
RecordQueue::RecordQueue()
    : connection_(QStringLiteral("q7300-record-queue-") +
                  QUuid::createUuid().toString(QUuid::WithoutBraces)) {}

RecordQueue::~RecordQueue() {
    if (QSqlDatabase::contains(connection_)) {
        // The false keeps Qt from opening the database just to close it. The handle is a temporary
        // that ends with this statement, since removeDatabase wants none still in use.
        QSqlDatabase::database(connection_, false).close();
        QSqlDatabase::removeDatabase(connection_);
    }
}

bool RecordQueue::isOpen() const {
    return QSqlDatabase::contains(connection_) && QSqlDatabase::database(connection_, false).isOpen();
}

QString RecordQueue::open(const QString& path) {
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::contains(connection_)
                              ? QSqlDatabase::database(connection_, false)
                              : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
        // Opening again may name another file. The old one is closed first, because a new name or
        // new options take effect only at the next open.
        db.close();
        QDir().mkpath(QFileInfo(path).absolutePath());
        db.setDatabaseName(path);
        // When another connection has the file locked, a statement waits up to 10000 ms before it
        // fails as busy.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        if (!db.open()) {
            error = db.lastError().text();
        } else {
            QSqlQuery query(db);
            // FULL makes SQLite sync the file to disk at its critical moments, so a queued record
            // is not left to the system's write cache.
            if (!query.exec(QStringLiteral("PRAGMA synchronous=FULL")) ||
                !query.exec(QStringLiteral(
                    "CREATE TABLE IF NOT EXISTS waiting (place INTEGER PRIMARY KEY AUTOINCREMENT, uid TEXT "
                    "NOT "
                    "NULL UNIQUE, serial TEXT NOT NULL, kind TEXT NOT NULL, at TEXT NOT NULL, link_uid TEXT "
                    "NOT NULL, content TEXT NOT NULL)")))
                error = query.lastError().text();
        }
        if (!error.isEmpty())
            db.close();
    }
    return error.isEmpty() ? QString()
                           : QStringLiteral("The queue of records %1 cannot be opened: %2").arg(path, error);
}

QString RecordQueue::add(const NewRecord& record) {
    if (!isOpen())
        return QStringLiteral("The queue of records is not open.");
    QSqlQuery query(QSqlDatabase::database(connection_, false));
    // A uid already waiting is skipped and exec still succeeds, so adding a record twice leaves
    // one row and no error. A null link is replaced before binding because a null QString binds as
    // SQL NULL, which the NOT NULL column does not take.
    query.prepare(QStringLiteral("INSERT OR IGNORE INTO waiting (uid, serial, kind, at, link_uid, content) "
                                 "VALUES (?, ?, ?, ?, ?, ?)"));
    // The moment with its own offset, so the record reaches the store as it was taken.
    for (const QString& value :
         {record.uid, record.serial, record.kind, IsoTimeStamp(record.at),
          record.linkUid.isNull() ? QStringLiteral("") : record.linkUid, CanonicalContent(record.content)})
        query.addBindValue(value);
    return query.exec() ? QString() : query.lastError().text();
}

QList<std::pair<qint64, NewRecord>> RecordQueue::oldest(int count) const {
    QList<std::pair<qint64, NewRecord>> found;
    if (!isOpen())
        return found;
    QSqlQuery query(QSqlDatabase::database(connection_, false));
    query.prepare(QStringLiteral(
        "SELECT place, uid, serial, kind, at, link_uid, content FROM waiting ORDER BY place LIMIT ?"));
    query.addBindValue(count);
    // A query that fails gives the same empty list as a queue with nothing in it.
    if (!query.exec())
        return found;
    while (query.next()) {
        NewRecord record;
        record.uid = query.value(1).toString();
        record.serial = query.value(2).toString();
        record.kind = query.value(3).toString();
        record.at = QDateTime::fromString(query.value(4).toString(), Qt::ISODateWithMs);
        record.linkUid = query.value(5).toString();
        record.content = QJsonDocument::fromJson(query.value(6).toString().toUtf8()).object();
        found.append({query.value(0).toLongLong(), record});
    }
    return found;
}

void RecordQueue::remove(qint64 place) {
    if (!isOpen())
        return;
    QSqlQuery query(QSqlDatabase::database(connection_, false));
    query.prepare(QStringLiteral("DELETE FROM waiting WHERE place = ?"));
    query.addBindValue(place);
    query.exec();
}

int RecordQueue::count() const {
    if (!isOpen())
        return 0;
    QSqlQuery query(QSqlDatabase::database(connection_, false));
    return query.exec(QStringLiteral("SELECT count(*) FROM waiting")) && query.next() ? query.value(0).toInt()
                                                                                      : 0;
}
