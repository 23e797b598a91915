// Records on their way to the store: kept in order when the store is away, sent when it answers again,
// across a restart of the program, and a store that failed is not asked again at every record.
#include "records/record_keeper.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <chrono>

namespace {

NewRecord Made(int n) {
    return NewRecord::make("Q7300-0042", RecordKind::Write,
                           QDateTime(QDate(2026, 12, 16), QTime(10, 0)).addSecs(n), {{"n", n}});
}

// A folder blocked by a file of the same name: a store below it cannot be made until the file goes.
struct BlockedFolder {
    QString path;
    explicit BlockedFolder(const QString& at) : path(at) {
        QFile blocker(path);
        blocker.open(QIODevice::WriteOnly);
    }
    void unblock() const { QFile::remove(path); }
};

} // namespace

class RecordKeeperTest : public QObject {
    Q_OBJECT

private slots:
    void recordsWaitAndArriveInOrder() {
        QTemporaryDir dir;
        const BlockedFolder away(dir.filePath("store"));
        RecordsLocation location;
        location.path = dir.filePath("store/records.sqlite");
        const QString queue = dir.filePath("queue/waiting.sqlite");
        std::chrono::steady_clock::time_point now{};
        const auto steady = [&now] { return now; };
        QStringList seen;
        {
            RecordKeeper keeper(steady);
            keeper.useStore(location, QString(), queue);
            keeper.onChange([&] { seen << keeper.statusText(); });
            for (int n = 1; n <= 3; ++n)
                keeper.keep(Made(n));
            QCOMPARE(keeper.waiting(), 3);
            QCOMPARE(seen, (QStringList{"records: 1 waiting", "records: 2 waiting", "records: 3 waiting"}));
            QVERIFY2(keeper.problem().contains("cannot be opened"), qPrintable(keeper.problem()));

            // Back, but within the pause after a failure: a new record joins the queue without a try.
            away.unblock();
            now += RecordKeeper::kRetryPause / 2;
            keeper.keep(Made(4));
            QCOMPARE(keeper.waiting(), 4);
        }
        // The program ended meanwhile; the next one sends them, oldest first, before its own.
        RecordKeeper keeper(steady);
        keeper.useStore(location, QString(), queue);
        QCOMPARE(keeper.waiting(), 4);
        keeper.keep(Made(5));
        QCOMPARE(keeper.waiting(), 0);
        QCOMPARE(keeper.statusText(), QString());
        RecordsStore store;
        QCOMPARE(store.open(location), QString());
        const auto records = store.records("Q7300-0042", nullptr);
        QVERIFY(records);
        QCOMPARE(records->size(), 5);
        for (int n = 1; n <= 5; ++n) {
            QCOMPARE(records->at(n - 1).seq, n);
            QCOMPARE(records->at(n - 1).content()["n"].toInt(), n);
        }
        QVERIFY(store.verify().ok());
    }

    // Neither the store nor the queue can take a record: it waits in memory, and the status says so.
    void nowhereToGoIsSaid() {
        QTemporaryDir dir;
        const BlockedFolder away(dir.filePath("store"));
        const BlockedFolder noQueue(dir.filePath("queue"));
        RecordsLocation location;
        location.path = dir.filePath("store/records.sqlite");
        RecordKeeper keeper;
        keeper.useStore(location, QString(), dir.filePath("queue/waiting.sqlite"));
        keeper.keep(Made(1));
        QCOMPARE(keeper.statusText(), QString("records: 1 waiting"));
        QVERIFY2(keeper.problem().contains("until the program ends"), qPrintable(keeper.problem()));
        away.unblock();
        QVERIFY(keeper.sendWaiting(true));
        QCOMPARE(keeper.waiting(), 0);
    }

    // Sent from a thread of its own: while another program holds the store, a record is kept at once
    // (a keeper that waited on the store would keep it only when its wait ran out, and try again only
    // much later), and it arrives as soon as the store is free, the change told on the keeper's thread.
    void aBusyStoreHoldsNothingUp() {
        QTemporaryDir dir;
        RecordsLocation location;
        location.path = dir.filePath("records.sqlite");
        {
            RecordsStore made;
            QCOMPARE(made.open(location), QString());
        }
        {
            QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other program");
            other.setDatabaseName(location.path);
            QVERIFY(other.open());
            QSqlQuery hold(other);
            QVERIFY(hold.exec("BEGIN EXCLUSIVE"));

            RecordKeeper keeper;
            keeper.useStore(location, QString(), dir.filePath("waiting.sqlite"));
            keeper.sendInBackground();
            QList<QThread*> toldOn;
            keeper.onChange([&toldOn] { toldOn << QThread::currentThread(); });
            keeper.keep(Made(1));
            keeper.keep(Made(2));
            QCOMPARE(keeper.statusText(), QString("records: 2 waiting"));

            QVERIFY(hold.exec("COMMIT"));
            QTRY_COMPARE_WITH_TIMEOUT(keeper.waiting(), 0, 20000);
            QTRY_VERIFY(toldOn.size() > 2);
            QVERIFY(std::all_of(toldOn.begin(), toldOn.end(),
                                [](QThread* thread) { return thread == QThread::currentThread(); }));
        }
        QSqlDatabase::removeDatabase("other program");
        RecordsStore store;
        QCOMPARE(store.open(location), QString());
        const auto records = store.records("Q7300-0042", nullptr);
        QVERIFY(records);
        QCOMPARE(records->size(), 2);
        QCOMPARE(records->at(1).content()["n"].toInt(), 2);
    }

    // The queue file cannot be made: the sending thread takes the record in hand and still delivers it;
    // and one the store cannot take either is counted as waiting in memory.
    void aRecordTheQueueCannotTakeIsHandedOver() {
        QTemporaryDir dir;
        const BlockedFolder noQueue(dir.filePath("queue"));
        const BlockedFolder away(dir.filePath("away"));
        RecordsLocation location;
        location.path = dir.filePath("records.sqlite");
        RecordKeeper keeper;
        keeper.useStore(location, QString(), dir.filePath("queue/waiting.sqlite"));
        keeper.sendInBackground();
        keeper.keep(Made(1));
        QTRY_COMPARE(keeper.waiting(), 0);
        RecordsStore store;
        QCOMPARE(store.open(location), QString());
        QCOMPARE(store.records("Q7300-0042", nullptr)->size(), 1);

        RecordsLocation unreachable;
        unreachable.path = dir.filePath("away/records.sqlite");
        keeper.useStore(unreachable, QString(), dir.filePath("queue/waiting.sqlite"));
        keeper.keep(Made(2));
        QCOMPARE(keeper.waiting(), 1);
        QTRY_VERIFY2(keeper.problem().contains("until the program ends"), qPrintable(keeper.problem()));
        QCOMPARE(keeper.inMemory(), 1);
    }

    // A keeper that was never told of a store keeps nothing and says nothing: tests and tools without one.
    void unusedKeeperKeepsNothing() {
        RecordKeeper keeper;
        const NewRecord record = Made(1);
        QCOMPARE(keeper.keep(record), record.uid);
        QCOMPARE(keeper.waiting(), 0);
        QVERIFY(!keeper.inUse());
    }
};

QTEST_GUILESS_MAIN(RecordKeeperTest)
#include "test_record_keeper.moc"
