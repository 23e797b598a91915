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
