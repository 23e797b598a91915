#pragma once

#include <QDateTime>

#include <chrono>
#include <mutex>

// Time that only moves forward, for schedules: setting the system clock back or on does not move it, so a
// schedule neither stops for an hour nor races to catch up.
using SteadyTime = std::chrono::steady_clock::time_point;

// Wall-clock time for time stamps and steady time for schedules; tests move both by hand.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    virtual SteadyTime steadyNow() const = 0;
};

class SystemClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    SteadyTime steadyNow() const override { return std::chrono::steady_clock::now(); }
};

// Safe to read from the link's worker thread while a test moves it. Time passing moves both clocks; a
// change of the wall clock (set()) moves only the wall clock, as on a real machine.
class ManualClock : public Clock {
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2026, 1, 1), QTime(12, 0, 0)))
        : now_(std::move(start)) {}
    QDateTime now() const override {
        std::lock_guard lock(mutex_);
        return now_;
    }
    SteadyTime steadyNow() const override {
        std::lock_guard lock(mutex_);
        return steady_;
    }
    void set(const QDateTime& t) {
        std::lock_guard lock(mutex_);
        now_ = t;
    }
    void advanceMs(qint64 ms) {
        std::lock_guard lock(mutex_);
        now_ = now_.addMSecs(ms);
        steady_ += std::chrono::milliseconds(ms);
    }

private:
    mutable std::mutex mutex_;
    QDateTime now_;
    // Starts well clear of the epoch, so a schedule may step back from it.
    SteadyTime steady_ = SteadyTime(std::chrono::hours(24));
};
