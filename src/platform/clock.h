#pragma once

#include <QDateTime>

#include <mutex>

// Wall-clock time for schedules and time stamps; tests move it by hand.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

class SystemClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

// Safe to read from the link's worker thread while a test moves it.
class ManualClock : public Clock {
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2026, 1, 1), QTime(12, 0, 0)))
        : now_(std::move(start)) {}
    QDateTime now() const override {
        std::lock_guard lock(mutex_);
        return now_;
    }
    void set(const QDateTime& t) {
        std::lock_guard lock(mutex_);
        now_ = t;
    }
    void advanceMs(qint64 ms) {
        std::lock_guard lock(mutex_);
        now_ = now_.addMSecs(ms);
    }

private:
    mutable std::mutex mutex_;
    QDateTime now_;
};
