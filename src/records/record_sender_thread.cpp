/*
 * Runs a private RecordKeeper on its own thread and lets the owner feed and watch it through
 * fields guarded by one mutex. hand and wake leave records and flags there and signal; run takes
 * them in one go, releases the lock for the slow store and file work, and publish then writes the
 * results back and posts the change notice to the maker's event loop. Destruction sets the stop
 * flag, wakes the thread and joins it, so it blocks until the round in progress is over.
 */
#include "records/record_sender_thread.h"

#include "records/record_keeper.h"

#include <utility>

// thread_ is declared last in the class, so the fields run reads are built before the thread
// starts.
RecordSenderThread::RecordSenderThread(std::optional<RecordsLocation> store, QString storeProblem,
                                       QString queuePath, SteadyClock steady, std::function<void()> changed)
    : store_(std::move(store)), storeProblem_(std::move(storeProblem)), queuePath_(std::move(queuePath)),
      steady_(std::move(steady)), changed_(std::move(changed)), thread_([this] { run(); }) {}

RecordSenderThread::~RecordSenderThread() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wakeUp_.notify_one();
    thread_.join();
}

void RecordSenderThread::hand(const NewRecord& record) {
    {
        const std::lock_guard lock(mutex_);
        handed_ << record;
        woken_ = true;
    }
    wakeUp_.notify_one();
}

void RecordSenderThread::wake(bool force) {
    {
        const std::lock_guard lock(mutex_);
        woken_ = true;
        // A forced wake is not undone by a plain one that comes before the thread has looked.
        force_ = force_ || force;
    }
    wakeUp_.notify_one();
}

int RecordSenderThread::inMemory() const {
    const std::lock_guard lock(mutex_);
    return static_cast<int>(handed_.size()) + held_;
}

QString RecordSenderThread::problem() const {
    const std::lock_guard lock(mutex_);
    return problem_;
}

void RecordSenderThread::publish(int inMemory, const QString& problem) {
    {
        const std::lock_guard lock(mutex_);
        held_ = inMemory;
        problem_ = problem;
    }
    // A notice still queued when home_ is destroyed is dropped by Qt, so none arrives for a sender
    // that is gone.
    if (changed_)
        QMetaObject::invokeMethod(&home_, changed_, Qt::QueuedConnection);
}

void RecordSenderThread::run() {
    // Database connections belong to the thread that made them: this keeper is made and ended here.
    RecordKeeper keeper(steady_);
    keeper.useStore(store_, storeProblem_, queuePath_);
    std::unique_lock lock(mutex_);
    for (;;) {
        wakeUp_.wait(lock, [this] { return woken_ || stopping_; });
        // A record handed over is still taken when the program ends, so it reaches the queue file at least.
        if (stopping_ && handed_.isEmpty())
            return;
        const bool force = std::exchange(force_, false);
        woken_ = false;
        const QList<NewRecord> handed = std::exchange(handed_, {});
        held_ += static_cast<int>(handed.size()); // still counted while on their way to the queue file
        const bool stopping = stopping_;
        lock.unlock();
        for (const NewRecord& record : handed)
            keeper.keep(record);
        if (!stopping)
            keeper.sendWaiting(force);
        // This replaces held_ instead of adding to it: the keeper's own count already includes the
        // handed records it could not place.
        publish(keeper.inMemory(), keeper.problem());
        lock.lock();
        // The copy taken before the work is tested. A stop asked for during the round goes back to
        // the wait, where records handed over meanwhile are still taken.
        if (stopping)
            return;
    }
}
