#pragma once

#include "records/meter_record.h"
#include "records/records_location.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QSqlDatabase;

// Where a chain breaks: the first record that does not match.
struct ChainBreak {
    qint64 id = 0;
    QString serial;
    qint64 seq = 0;
    QString why;
};

// What a walk over every chain found.
struct ChainCheck {
    qint64 checked = 0; // records
    qint64 meters = 0;
    std::optional<ChainBreak> firstBreak;
    QString error; // the store could not be read
    bool ok() const { return error.isEmpty() && !firstBreak; }
};

// The records of every meter, in a database through Qt SQL: SQLite or PostgreSQL, one schema for both,
// made and brought up to date by the program. Records are only ever added; the database itself refuses to
// change or remove one. Each meter's chain stays in one line when two programs add to it at once: the
// adding transaction holds the meter's chain while it adds.
class RecordsStore {
public:
    // The schema this program makes and reads.
    static constexpr int kSchemaVersion = 1;

    RecordsStore();
    ~RecordsStore();
    RecordsStore(const RecordsStore&) = delete;
    RecordsStore& operator=(const RecordsStore&) = delete;

    // Opens the store, making its schema in an empty one. A store of a newer schema is refused and left
    // as it is. The error text, empty when it is open.
    [[nodiscard]] QString open(const RecordsLocation& location);
    void close();
    bool isOpen() const;
    const RecordsLocation& location() const { return location_; }

    struct Appended {
        std::optional<MeterRecord> record; // the stored record (the earlier one for a uid already there)
        QString error;
        bool added = false; // false for a uid already there
        bool ok() const { return error.isEmpty(); }
    };
    // Adds the record at the end of its meter's chain; a record whose uid is there already is not added
    // again.
    [[nodiscard]] Appended append(const NewRecord& record);

    // The records, oldest first: one meter's (by serial number) or every meter's.
    [[nodiscard]] std::optional<QList<MeterRecord>> records(const QString& serial, QString* error);
    [[nodiscard]] std::optional<MeterRecord> record(qint64 id, QString* error);
    [[nodiscard]] std::optional<MeterRecord> recordByUid(const QString& uid, QString* error);

    // Walks every meter's chain; progress is told the records checked now and then.
    [[nodiscard]] ChainCheck verify(const std::function<void(qint64)>& progress = {});

private:
    QSqlDatabase database() const;
    bool postgres() const { return location_.engine == RecordsLocation::Engine::PostgreSQL; }
    QString connect();
    QString makeOrCheckSchema();
    std::optional<QList<MeterRecord>> select(const QString& where, const QVariantList& values,
                                             QString* error);

    QString connection_;
    RecordsLocation location_;
};
