#include "link/meter_link.h"

#include "link/pumped_wait.h"
#include "platform/clock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <condition_variable>

namespace {
// A reply at link speed is in within a few milliseconds: a caller on the window's thread waits that long
// directly, and lets the window's events run only while a reply takes longer. Either way the events get
// their turn once the transaction has ended, so a run of quick transactions (reading a whole table, a data
// log's readings) never holds the window for longer than one of them.
constexpr auto kQuickWait = std::chrono::milliseconds(5);

// Without an application object the answer is false, and run waits without events.
bool onApplicationThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}
} // namespace

// Shared by caller and worker, so it outlives whichever lets go first. Its mutex guards done and
// loop; the results are written before done is set and read after it is seen.
struct MeterLink::Request : LinkJob {
    std::mutex mutex;
    std::condition_variable doneSignal;
    bool done = false;
    QEventLoop* loop = nullptr; // set while the caller waits in an event loop
};

MeterLink::MeterLink(MeterPortFactory portFactory, const Clock& clock, QObject* parent)
    : QObject(parent), clock_(clock) {
    worker_ = std::make_unique<LinkWorker>(
        std::move(portFactory), static_cast<LinkSink&>(*this), [](std::shared_ptr<LinkJob> job) {
            auto* request = static_cast<Request*>(job.get());
            std::lock_guard lock(request->mutex);
            request->done = true;
            request->doneSignal.notify_one();
            if (request->loop)
                QMetaObject::invokeMethod(request->loop, "quit", Qt::QueuedConnection);
        });
}

MeterLink::~MeterLink() {
    // The worker is stopped first, while the log, the health and the mutex that its sink calls use
    // still exist.
    worker_.reset();
}

bool MeterLink::run(const std::shared_ptr<Request>& request) {
    worker_->submit(request);
    std::unique_lock lock(request->mutex);
    if (!onApplicationThread()) {
        request->doneSignal.wait(lock, [&] { return request->done; });
        return request->ok;
    }
    if (!request->doneSignal.wait_for(lock, kQuickWait, [&] { return request->done; })) {
        // Timers, clicks and repaints run meanwhile; one of them may queue a request of its own.
        QEventLoop loop;
        request->loop = &loop;
        lock.unlock();
        loop.exec();
        lock.lock();
        request->loop = nullptr;
        // An application quitting ends every event loop early; the result is still the worker's to give.
        request->doneSignal.wait(lock, [&] { return request->done; });
    } else {
        lock.unlock();
        QCoreApplication::processEvents();
        lock.lock();
    }
    return request->ok;
}

PortOpenResult MeterLink::openPort(int comNumber) {
    auto request = std::make_shared<Request>();
    request->kind = LinkJob::Kind::Open;
    request->comNumber = comNumber;
    run(request);
    portNumber_ = request->ok ? comNumber : 0;
    // Only the state goes back; the error counts carry on across ports.
    changeHealth([](LinkHealth& health) { health.state = LinkHealth::State::Waiting; });
    return request->openResult;
}

void MeterLink::closePort() {
    auto request = std::make_shared<Request>();
    request->kind = LinkJob::Kind::Close;
    run(request);
    portNumber_ = 0;
}

void MeterLink::shutDown() {
    closePort();
    // From here on transactions, sends and receives return at once without reaching the worker.
    shutDown_ = true;
}

bool MeterLink::MeterTransact(const QString& command, QString& reply) {
    if (shutDown_) {
        reply.clear();
        return false;
    }
    auto request = std::make_shared<Request>();
    request->kind = LinkJob::Kind::Transact;
    request->command = command;
    // Copied into the job, so changing the setting later does not affect a request already queued.
    request->checksumDisabled = checksumDisabled_;
    const bool ok = run(request);
    reply = ok ? request->reply : QString();
    return ok;
}

bool MeterLink::TransactAndSettle(const QString& command, QString& reply) {
    const bool ok = MeterTransact(command, reply);
    WaitMs(kSettleWaitMs);
    WaitMs(kSettleWaitMs);
    return ok;
}

void MeterLink::SendCommand(const QString& command) {
    if (shutDown_)
        return;
    auto request = std::make_shared<Request>();
    request->kind = LinkJob::Kind::Send;
    request->command = command;
    request->checksumDisabled = checksumDisabled_;
    run(request);
}

bool MeterLink::ReceiveReply(QString& reply) {
    if (shutDown_)
        return false;
    auto request = std::make_shared<Request>();
    request->kind = LinkJob::Kind::Receive;
    request->checksumDisabled = checksumDisabled_;
    const bool ok = run(request);
    // On failure the caller's text stays as it was, whereas MeterTransact empties it.
    if (ok)
        reply = request->reply;
    return ok;
}

void MeterLink::WaitMs(int milliseconds) {
    PumpFor(milliseconds);
}

qint32 MeterLink::CommErrorCount() const {
    std::lock_guard lock(stateMutex_);
    return commErrorCount_;
}

QString MeterLink::commErrorText() const {
    std::lock_guard lock(stateMutex_);
    return commErrorText_;
}

void MeterLink::countCommError(const QString& suffix) {
    QString text;
    {
        std::lock_guard lock(stateMutex_);
        ++commErrorCount_;
        // Number and text change under one lock and so always match: the third failure reads "3:
        // No Response Detected".
        commErrorText_ = QString::number(commErrorCount_) + suffix;
        text = commErrorText_;
    }
    emit commErrorTextChanged(text);
}

void MeterLink::receiveFailed(bool garbled) {
    // Health tells silence from garbled input, while the error count below rises for both.
    changeHealth([garbled](LinkHealth& health) { ++(garbled ? health.badReplies : health.noReplies); });
    countCommError(QStringLiteral(": No Response Detected"));
}

void MeterLink::wrongReply() {
    // A valid reply to another command counts as bad in the health only; the communication error
    // count stays the same.
    changeHealth([](LinkHealth& health) { ++health.badReplies; });
}

void MeterLink::transactionEnded(bool answered) {
    const QDateTime now = clock_.now();
    changeHealth([&](LinkHealth& health) { health.transactionEnded(answered, now); });
}

void MeterLink::portReopened() {
    ++reopenCount_;
}

// Applies a change under the lock and signals only if something differs, so a row of answered
// transactions while connected stays quiet. The change runs with stateMutex_ held and must not
// call functions that lock it.
template <typename Change> void MeterLink::changeHealth(Change change) {
    bool changed = false;
    {
        std::lock_guard lock(stateMutex_);
        const LinkHealth before = health_;
        change(health_);
        changed = !(health_ == before);
    }
    if (changed)
        emit healthChanged();
}

LinkHealth MeterLink::health() const {
    std::lock_guard lock(stateMutex_);
    return health_;
}

CommLogRing MeterLink::CommLog() const {
    std::lock_guard lock(stateMutex_);
    // A copy made under the lock, so the caller can go through it while the worker keeps
    // appending.
    return log_;
}

void MeterLink::logLine(const QString& text) {
    const QDateTime now = clock_.now();
    std::lock_guard lock(stateMutex_);
    log_.append(now, text);
}
