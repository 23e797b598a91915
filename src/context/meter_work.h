#pragma once

#include <functional>
#include <utility>

// A window's work on the meter in progress. Events run inside every wait for the meter, so a window can be
// told to close while its work is still on the stack; whenIdle runs each time the last piece of work ends,
// where the window carries out what it had to put off.
class MeterWork {
public:
    class Scope {
    public:
        explicit Scope(MeterWork& work) : work_(work) { ++work_.running_; }
        ~Scope() {
            if (--work_.running_ == 0 && work_.whenIdle_)
                work_.whenIdle_();
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        MeterWork& work_;
    };

    explicit MeterWork(std::function<void()> whenIdle = {}) : whenIdle_(std::move(whenIdle)) {}
    MeterWork(const MeterWork&) = delete;
    MeterWork& operator=(const MeterWork&) = delete;

    bool busy() const { return running_ > 0; }

private:
    int running_ = 0;
    std::function<void()> whenIdle_;
};

// Exit of a window whose work on the meter may still be on the stack: the window hides at once, and unloads
// when its last piece of work ends, once.
class ExitAfterWork {
public:
    explicit ExitAfterWork(std::function<void()> unload) : unload_(std::move(unload)) {}

    MeterWork& work() { return work_; }
    bool requested() const { return requested_; }
    // Takes note of Exit; false when it was asked before.
    bool request() {
        if (requested_)
            return false;
        requested_ = true;
        return true;
    }
    // Unloads now when no work runs; otherwise the end of the last piece of work does.
    void unloadWhenIdle() {
        if (!work_.busy())
            unload();
    }

private:
    void unload() {
        if (unloading_)
            return;
        unloading_ = true;
        unload_();
    }

    std::function<void()> unload_;
    MeterWork work_{[this] {
        if (requested_)
            unload();
    }};
    bool requested_ = false;
    bool unloading_ = false;
};
