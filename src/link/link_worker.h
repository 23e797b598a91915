#pragma once

#include "link/meter_port.h"
#include "link/reply_assembler.h"

#include <QByteArray>
#include <QString>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

// Where the worker records what happened on the line, as it happens: lines for the communication log,
// failed attempts to count, and how each transaction ended. Called from the worker's thread.
class LinkSink {
public:
    virtual ~LinkSink() = default;
    virtual void logLine(const QString& text) = 0;
    // No whole, valid reply in time; garbled when something did arrive (a wrong checksum, stray or
    // incomplete characters) rather than nothing at all.
    virtual void receiveFailed(bool garbled) = 0;
    // A valid reply that does not answer the command sent.
    virtual void wrongReply() = 0;
    virtual void transactionEnded(bool answered) = 0;
    // The port came back by itself after it was lost: whatever answers now may be another device.
    virtual void portReopened() = 0;
};

struct LinkJob {
    enum class Kind { Open, Close, Transact, Send, Receive };
    Kind kind = Kind::Transact;
    QString command;
    bool checksumDisabled = false;
    int comNumber = 0;

    // Results, written by the worker before it reports the job done.
    bool ok = false;
    QString reply;
    PortOpenResult openResult;
};

// Owns the serial port on a thread of its own and carries out jobs one at a time, in the order they were
// submitted: sends, assembles replies, validates them against their commands and retries. It never waits
// on the window's event loop, so a busy window cannot stretch a reply time-out.
class LinkWorker {
public:
    using Done = std::function<void(std::shared_ptr<LinkJob>)>;

    LinkWorker(MeterPortFactory portFactory, LinkSink& sink, Done done);
    ~LinkWorker();

    void submit(std::shared_ptr<LinkJob> job);

private:
    using SteadyClock = std::chrono::steady_clock;

    void run();
    void execute(LinkJob& job);
    void openPort(LinkJob& job);
    void closePort();
    void transact(LinkJob& job);
    void send(const QString& command, bool checksumDisabled);
    bool receive(QString& reply, bool checksumDisabled);
    void log(const QString& prefix, const QByteArray& raw);
    void reopenIfLost();
    void portFailed();
    // Waits without spinning; returns early only when the worker is stopping.
    void sleepUntil(SteadyClock::time_point until);

    MeterPortFactory portFactory_;
    LinkSink& sink_;
    Done done_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<LinkJob>> queue_;
    bool stopping_ = false;

    // Worker-thread state: the port and the receive state of the transaction on the line.
    std::unique_ptr<MeterPort> port_;
    int comNumber_ = 0;
    ReplyAssembler assembler_;
    SteadyClock::time_point deadline_;
    // The last command sent carries a password: its reply and error lines are logged masked.
    bool masking_ = false;
    bool reportedLost_ = false;

    // A QThread rather than std::thread: the serial port's notifiers only work in threads Qt started.
    std::unique_ptr<QThread> thread_;
};
