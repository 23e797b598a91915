#pragma once

#include "records/record_queue.h"
#include "records/records_store.h"

#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class RecordKeeper;
class RecordSenderThread;

// Names the store the program and q7300ctl share: Q7300_RECORDS_URL, else the settings' address, else the
// SQLite file in the program's data folder (by its application name); the queue beside it.
void UseChosenStore(RecordKeeper& keeper, const QString& settingUrl, const QString& applicationName);

// Records on their way to the store. The work on the meter never waits on or fails by its record: a record
// the store cannot take now (a full disk, a server out of reach) waits in the queue file and goes to the
// store, in order, when it answers again. Where even the queue cannot take it, it waits in memory for the
// rest of the run, and the status says so.
class RecordKeeper {
public:
    using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;

    explicit RecordKeeper(SteadyClock steady = std::chrono::steady_clock::now);
    ~RecordKeeper();
    RecordKeeper(const RecordKeeper&) = delete;
    RecordKeeper& operator=(const RecordKeeper&) = delete;

    // Nothing is kept until the store is named: the store (or why there is none) and the queue's file.
    void useStore(std::optional<RecordsLocation> store, QString storeProblem, const QString& queuePath);
    bool inUse() const { return inUse_; }
    // The store named, when there is one.
    const std::optional<RecordsLocation>& location() const { return location_; }
    // From now on the store is reached from a thread of its own, so a window never waits on it: a record
    // goes to the queue file at once and the thread sends it on. The clock is then read on that thread.
    void sendInBackground();

    // Keeps the record. Its uid, for records that name it.
    QString keep(const NewRecord& record);
    // Sends what waits, unless the store failed moments ago (force: try it anyway). True when nothing
    // waits afterwards.
    bool sendWaiting(bool force = false);

    int waiting() const;
    // Of those, the records neither the store nor the queue file could take.
    int inMemory() const;
    // Why records wait; empty when none does.
    QString problem() const;
    // For the status line: "records: 3 waiting", or empty.
    QString statusText() const;
    // Told after every change of what waits.
    void onChange(std::function<void()> changed) { changed_ = std::move(changed); }

    // The store, opened when it can be; null when it cannot, with problem() saying why. Opened on the
    // caller's thread, also when sending is in the background.
    RecordsStore* store();

    // How long a store that failed is left alone before it is tried again.
    static constexpr std::chrono::seconds kRetryPause{30};

private:
    bool sendOne(const NewRecord& record);
    void park(const NewRecord& record);
    void startSender();
    void changed() const;

    SteadyClock steady_;
    bool inUse_ = false;
    std::optional<RecordsLocation> location_;
    QString locationProblem_;
    std::unique_ptr<RecordsStore> store_;
    QString queuePath_;
    RecordQueue queue_;
    QList<NewRecord> unsaved_; // neither the store nor the queue could take them
    QString problem_;          // why the store did not take the last record
    QString unsavedProblem_;
    std::optional<std::chrono::steady_clock::time_point> failedAt_;
    std::function<void()> changed_;
    bool background_ = false;
    std::unique_ptr<RecordSenderThread> sender_;
};
