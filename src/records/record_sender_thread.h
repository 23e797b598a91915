#pragma once

#include "records/meter_record.h"
#include "records/records_location.h"

#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

// Sends the records waiting in the queue file to their store from a thread of its own, so that a server
// out of reach (seconds to find so) or a store busy with another program never holds up a window.
class RecordSenderThread {
public:
    using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;

    // changed is called on the thread that made the sender, from its event loop, after each round of
    // sending.
    RecordSenderThread(std::optional<RecordsLocation> store, QString storeProblem, QString queuePath,
                       SteadyClock steady, std::function<void()> changed);
    // Finishes the record in hand; what still waits stays in the queue file for the next run.
    ~RecordSenderThread();
    RecordSenderThread(const RecordSenderThread&) = delete;
    RecordSenderThread& operator=(const RecordSenderThread&) = delete;

    // A record the queue file could not take: the thread tries the store, then the queue, then keeps it
    // in memory.
    void hand(const NewRecord& record);
    // Sends what waits, unless the store failed moments ago (force: try it anyway).
    void wake(bool force);

    // Records only in memory: handed and not yet taken, or taken by neither the store nor the queue.
    int inMemory() const;
    QString problem() const;

private:
    void run();
    void publish(int inMemory, const QString& problem);

    const std::optional<RecordsLocation> store_;
    const QString storeProblem_;
    const QString queuePath_;
    const SteadyClock steady_;
    const std::function<void()> changed_;
    QObject home_; // lives on the maker's thread: changed_ is posted to it

    mutable std::mutex mutex_;
    std::condition_variable wakeUp_;
    bool woken_ = true; // what an earlier run left waiting goes at once
    bool force_ = false;
    bool stopping_ = false;
    QList<NewRecord> handed_;
    int held_ = 0;
    QString problem_;
    std::thread thread_;
};
