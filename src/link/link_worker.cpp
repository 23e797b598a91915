/*
 * Carries out link jobs on a thread of its own. submit queues a job, run takes it out and executes
 * it, and done_ hands it back with its results. A transaction is a send followed by a receive,
 * repeated until a reply fits the command or the attempts run out; send sets the deadline, the
 * masking and an empty assembler that receive then relies on. Only the queue and stopping_ are
 * shared and need mutex_; the port and receive state belong to the worker thread. A lost port is
 * closed, and the next send tries to open it again.
 */
#include "link/link_worker.h"

#include "link/line_format.h"
#include "link/link_logging.h"
#include "link/meter_link.h"

LinkWorker::LinkWorker(MeterPortFactory portFactory, LinkSink& sink, Done done)
    : portFactory_(std::move(portFactory)), sink_(sink), done_(std::move(done)) {
    // Started in the body, when the members that run() uses are already constructed.
    thread_.reset(QThread::create([this] { run(); }));
    thread_->start();
}

LinkWorker::~LinkWorker() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock, so the worker cannot test the flag, miss the wake-up and then sleep
        // on.
        stopping_ = true;
    }
    wake_.notify_all();
    thread_->wait();
}

void LinkWorker::submit(std::shared_ptr<LinkJob> job) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void LinkWorker::run() {
    for (;;) {
        std::shared_ptr<LinkJob> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // Stopping comes before queued jobs: those left are dropped without a call to done_,
            // while a job already under way is finished first.
            if (stopping_)
                break;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        execute(*job);
        done_(std::move(job));
    }
    // The port was created on this thread, so it is closed and destroyed here as well.
    closePort();
    port_.reset();
}

void LinkWorker::execute(LinkJob& job) {
    switch (job.kind) {
    case LinkJob::Kind::Open:
        openPort(job);
        break;
    case LinkJob::Kind::Close:
        closePort();
        comNumber_ = 0;
        job.ok = true;
        break;
    case LinkJob::Kind::Transact:
        transact(job);
        // One outcome per job, however many attempts it took; the failed attempts are reported
        // separately.
        sink_.transactionEnded(job.ok);
        break;
    case LinkJob::Kind::Send:
        send(job.command, job.checksumDisabled);
        // Says only that the job was carried out. A failed write shows up later, when the receive
        // times out.
        job.ok = true;
        break;
    case LinkJob::Kind::Receive:
        job.ok = receive(job.reply, job.checksumDisabled);
        sink_.transactionEnded(job.ok);
        break;
    }
}

void LinkWorker::openPort(LinkJob& job) {
    closePort();
    if (!port_)
        port_ = portFactory_();
    job.openResult = port_->open(job.comNumber);
    job.ok = job.openResult.ok();
    // Zero after a failed open keeps reopenIfLost from trying a port that was not opened on
    // request.
    comNumber_ = job.ok ? job.comNumber : 0;
    reportedLost_ = false;
    if (job.ok)
        qCInfo(lcLink) << "COM" << job.comNumber << "open";
    else
        qCInfo(lcLink) << "COM" << job.comNumber << "not opened:" << job.openResult.message;
}

void LinkWorker::closePort() {
    if (port_ && port_->isOpen())
        port_->close();
}

void LinkWorker::transact(LinkJob& job) {
    const std::optional<int> parameter = CommandParameter(job.command);
    const QChar letter = job.command.isEmpty() ? QChar() : job.command[0];
    for (int attempt = 0; attempt < MeterLink::kAttempts; ++attempt) {
        if (parameter) {
            send(job.command, job.checksumDisabled);
            QString reply;
            if (receive(reply, job.checksumDisabled)) {
                if (ReplyAnswers(reply, letter, *parameter)) {
                    job.ok = true;
                    job.reply = reply;
                    return;
                }
                sink_.wrongReply();
            }
        }
        // Runs after a failed receive, a wrong reply and a command that could not be sent alike.
        sleepUntil(SteadyClock::now() + std::chrono::milliseconds(MeterLink::kRetryWaitMs));
    }
    job.ok = false;
    job.reply.clear();
}

void LinkWorker::reopenIfLost() {
    if ((port_ && port_->isOpen()) || comNumber_ <= 0)
        return;
    // The port is reopened by itself once the device is back (a cable plugged in again).
    if (!port_)
        port_ = portFactory_();
    if (port_->open(comNumber_).ok()) {
        qCInfo(lcLink) << "COM" << comNumber_ << "reopened";
        reportedLost_ = false;
        sink_.portReopened();
    }
}

void LinkWorker::send(const QString& command, bool checksumDisabled) {
    // The time starts before reopening and writing, so both count against the reply time-out.
    deadline_ = SteadyClock::now() + std::chrono::milliseconds(MeterLink::kReplyTimeoutMs);
    assembler_.setChecksums(!checksumDisabled);
    assembler_.clear();
    // Set before anything is logged, and kept for the reply, which is logged in receive.
    masking_ = CarriesPassword(command);
    reopenIfLost();
    const bool open = port_ && port_->isOpen();
    if (open)
        port_->discardInput(); // late characters of an earlier reply must not pass for this one
    QByteArray line = command.toLatin1();
    if (!checksumDisabled)
        line += LineChecksum(line);
    if (open && !port_->write(line))
        portFailed();
    if (!checksumDisabled) {
        const QString text = QString::fromLatin1(line);
        sink_.logLine(QStringLiteral("Request:  ") + (masking_ ? MaskedRequest(text) : text));
    }
}

void LinkWorker::portFailed() {
    if (!port_)
        return;
    port_->close();
    // Reported once per loss; a successful open or reopen arms the message again.
    if (!reportedLost_)
        qCInfo(lcLink) << "COM" << comNumber_ << "lost; reopened when the device is back";
    reportedLost_ = true;
}

void LinkWorker::log(const QString& prefix, const QByteArray& raw) {
    const QString text = QString::fromLatin1(raw);
    sink_.logLine(prefix + (masking_ ? MaskedReply(text) : text));
}

bool LinkWorker::receive(QString& reply, bool checksumDisabled) {
    using std::chrono::milliseconds;
    assembler_.setChecksums(!checksumDisabled);
    // A status other than Incomplete ends the wait at once, so a bad reply does not use up the
    // remaining time.
    while (assembler_.status() == ReplyAssembler::Status::Incomplete) {
        const auto now = SteadyClock::now();
        if (now >= deadline_)
            break;
        if (!port_ || !port_->isOpen()) {
            // Without a port the full time-out still passes, so retries keep their pace instead of
            // racing through.
            sleepUntil(deadline_);
            break;
        }
        if (port_->bytesAvailable() > 0) {
            assembler_.feed(port_->readAll());
            continue;
        }
        // Rounded up: 0.4 ms left would otherwise become a wait of 0 ms, and the loop would spin
        // until the deadline.
        const auto remaining = std::chrono::ceil<milliseconds>(deadline_ - now);
        if (port_->waitForReadyRead(static_cast<int>(remaining.count()))) {
            assembler_.feed(port_->readAll());
        } else if (port_->lost()) {
            portFailed();
        } else if (SteadyClock::now() + milliseconds(1) < deadline_) {
            // A port that reports "nothing" before its time is broken in a way it does not admit;
            // treating it as lost keeps the worker from spinning on it.
            portFailed();
        }
    }
    // The time is used up now, so a second receive without a new send fails at once instead of
    // waiting.
    deadline_ = SteadyClock::now();
    const bool complete = assembler_.status() == ReplyAssembler::Status::Ok;
    if (complete) {
        const QByteArray raw = assembler_.take();
        log(QStringLiteral("Response: "), raw);
        // Dropping the carriage return and the checksum digits leaves the form ReplyAnswers
        // expects.
        reply = QString::fromLatin1(raw.left(raw.indexOf('\r')));
    } else {
        const QByteArray received = assembler_.received();
        log(QStringLiteral("Err Response Detected, rx="), received);
        // Any byte at all makes it garbled; an empty buffer counts as silence.
        sink_.receiveFailed(!received.isEmpty());
    }
    assembler_.clear();
    return complete;
}

void LinkWorker::sleepUntil(SteadyClock::time_point until) {
    std::unique_lock lock(mutex_);
    // Waiting on wake_ lets the destructor cut the pause short. A submitted job wakes it too, but
    // the condition sends it back to waiting for the rest of the time.
    wake_.wait_until(lock, until, [this] { return stopping_; });
}
