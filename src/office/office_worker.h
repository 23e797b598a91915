#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// Runs the office jobs one at a time on a thread of its own, in the order they arrive. The office's
// remote calls block for as long as the office takes, and the office process is started from this
// thread: its parent-death signal follows the thread that started it, so the thread lives as long as the
// object does.
class OfficeWorker {
public:
    OfficeWorker();
    // Finishes the jobs already queued, then ends the thread.
    ~OfficeWorker();
    OfficeWorker(const OfficeWorker&) = delete;
    OfficeWorker& operator=(const OfficeWorker&) = delete;

    // Runs the job on the worker thread and returns once it has run. A calling thread with a Qt event
    // dispatcher (the window's) handles its events meanwhile; any other thread just blocks.
    void run(const std::function<void()>& job);

private:
    struct Job;

    void loop();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<Job>> queue_;
    bool stopping_ = false;
    std::thread thread_;
};
