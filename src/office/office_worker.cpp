#include "office/office_worker.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>

#include <csignal>
#include <future>
#include <optional>
#include <pthread.h>

struct OfficeWorker::Job {
    std::function<void()> work;
    // The caller's local event loop while it waits in one; the worker asks it to quit when the job is done.
    QEventLoop* waitingLoop = nullptr;
    std::promise<void> done;
};

OfficeWorker::OfficeWorker() : thread_([this] { loop(); }) {}

OfficeWorker::~OfficeWorker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void OfficeWorker::run(const std::function<void()>& job) {
    if (std::this_thread::get_id() == thread_.get_id()) {
        // A job that needs another job's work does it in place: waiting for itself would never end.
        job();
        return;
    }
    auto queued = std::make_shared<Job>();
    queued->work = job;
    std::future<void> finished = queued->done.get_future();
    const bool pumping = QCoreApplication::instance() && QAbstractEventDispatcher::instance();
    std::optional<QEventLoop> loop;
    if (pumping)
        queued->waitingLoop = &loop.emplace();
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(queued);
    }
    wake_.notify_one();
    // The loop can also end early (the application quitting ends every loop of its thread), so the
    // future is what says the job has run. The worker posts the quit before it fulfils the promise, so
    // the loop outlives the post; a quit still queued when the loop goes is dropped with it.
    if (loop)
        loop->exec();
    finished.wait();
}

void OfficeWorker::loop() {
    // The office's bridge writes to a pipe whose other end dies with the office: a write after a crash
    // would end the whole program by SIGPIPE. Blocked here, the write fails instead and the call reports
    // the office stopped. The bridge's own threads are started from this one and inherit the mask; the
    // office itself is started with no signal blocked.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty())
                return;
            job = queue_.front();
            queue_.pop_front();
        }
        try {
            job->work();
        } catch (...) {
            // The jobs turn every failure into a text for the user; whatever slips through must not end
            // the thread the office hangs on.
        }
        if (job->waitingLoop)
            QMetaObject::invokeMethod(job->waitingLoop, &QEventLoop::quit, Qt::QueuedConnection);
        job->done.set_value();
    }
}
