#include "link/meter_link.h"

#include "link/link_worker.h"
#include "link/pumped_wait.h"
#include "platform/clock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>

#include <condition_variable>
#include <mutex>

// A job as the window's side sees it: finished once its report has been recorded.
struct MeterLink::Request : LinkJob {
    bool finished = false;
    QEventLoop* loop = nullptr;
    // Used only without an application event loop (a command-line tool that made none).
    std::mutex mutex;
    std::condition_variable doneSignal;
    bool workerDone = false;
};

MeterLink::MeterLink(MeterPortFactory portFactory, const Clock& clock, QObject* parent)
    : QObject(parent), clock_(clock) {
    worker_ = std::make_unique<LinkWorker>(std::move(portFactory), [this](std::shared_ptr<LinkJob> job) {
        // Hand the finished job back to the window's thread, where the log and counters live.
        auto request = std::static_pointer_cast<Request>(std::move(job));
        if (!QCoreApplication::instance()) {
            std::lock_guard lock(request->mutex);
            request->workerDone = true;
            request->doneSignal.notify_one();
            return;
        }
        QMetaObject::invokeMethod(
            this, [this, request] { finish(*request); }, Qt::QueuedConnection);
    });
}

MeterLink::~MeterLink() {
    worker_.reset();
}

void MeterLink::finish(Request& request) {
    if (request.finished)
        return;
    applyReport(request.report);
    request.finished = true;
    if (request.loop)
        request.loop->quit();
}

bool MeterLink::run(const std::shared_ptr<Request>& request) {
    worker_->submit(request);
    if (!QCoreApplication::instance()) {
        std::unique_lock lock(request->mutex);
        request->doneSignal.wait(lock, [&] { return request->workerDone; });
        lock.unlock();
        finish(*request);
        return request->ok;
    }
    // Other events (timers, clicks, repaints) keep running while this request waits its turn and its reply.
    QEventLoop loop;
    request->loop = &loop;
    if (!request->finished)
        loop.exec(QEventLoop::AllEvents);
    request->loop = nullptr;
    return request->ok;
}

void MeterLink::applyReport(const LinkReport& report) {
    for (const LinkEvent& event : report.events) {
        if (event.kind == LinkEvent::Kind::Log)
            logLine(event.text);
        else
            countCommError(QStringLiteral(": No Response Detected"));
    }
}

PortOpenResult MeterLink::openPort(int comNumber) {
    auto request = std::make_shared<Request>();
    request->kind = LinkJob::Kind::Open;
    request->comNumber = comNumber;
    run(request);
    portNumber_ = request->ok ? comNumber : 0;
    return request->openResult;
}

void MeterLink::closePort() {
    auto request = std::make_shared<Request>();
    request->kind = LinkJob::Kind::Close;
    run(request);
    portNumber_ = 0;
}

bool MeterLink::MeterTransact(const QString& command, QString& reply) {
    auto request = std::make_shared<Request>();
    request->kind = LinkJob::Kind::Transact;
    request->command = command;
    request->checksumDisabled = checksumDisabled_;
    LastReply.clear();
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
    auto request = std::make_shared<Request>();
    request->kind = LinkJob::Kind::Send;
    request->command = command;
    request->checksumDisabled = checksumDisabled_;
    run(request);
}

bool MeterLink::ReceiveReply(QString& reply) {
    LastReply.clear();
    auto request = std::make_shared<Request>();
    request->kind = LinkJob::Kind::Receive;
    request->checksumDisabled = checksumDisabled_;
    const bool ok = run(request);
    if (ok)
        reply = request->reply;
    return ok;
}

void MeterLink::WaitMs(int milliseconds) {
    PumpFor(milliseconds);
}

void MeterLink::setChecksumDisabled(bool disabled) {
    checksumDisabled_ = disabled;
}

void MeterLink::countCommError(const QString& suffix) {
    ++commErrorCount_;
    commErrorText_ = QString::number(commErrorCount_) + suffix;
    emit commErrorTextChanged(commErrorText_);
}

void MeterLink::logLine(const QString& text) {
    log_.append(clock_.now(), text);
}
