#pragma once

#include "records/meter_record.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

// Records waiting for their store, oldest first, in an SQLite file of their own: they outlast the program
// ending (or crashing) before the store answers again.
class RecordQueue {
public:
    RecordQueue();
    ~RecordQueue();
    RecordQueue(const RecordQueue&) = delete;
    RecordQueue& operator=(const RecordQueue&) = delete;

    // Opens (or makes) the queue file. The error text, empty when it is open.
    [[nodiscard]] QString open(const QString& path);
    bool isOpen() const;

    // The error text, empty when the record is safely queued.
    [[nodiscard]] QString add(const NewRecord& record);
    // The oldest records with their places in the queue.
    [[nodiscard]] QList<std::pair<qint64, NewRecord>> oldest(int count) const;
    void remove(qint64 place);
    int count() const;

private:
    QString connection_;
};
