#pragma once

#include "link/comm_log.h"
#include "link/link_health.h"
#include "link/link_worker.h"
#include "link/meter_port.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>

class Clock;

// The meter link: one command line on the wire at a time, each validated against its command with up to
// four attempts. The port lives in a worker thread that sends, assembles, validates and retries, and
// records what happened in the log as it happens; so neither the reply time-out nor the throughput
// depends on how busy the window is. Callers keep the synchronous form; a request made while another
// waits is queued behind it. On the window's thread, events keep running while a caller waits.
class MeterLink : public QObject, private LinkSink {
    Q_OBJECT
public:
    static constexpr int kReplyTimeoutMs = 100;
    static constexpr int kAttempts = 4;
    static constexpr int kRetryWaitMs = 10;
    static constexpr int kSettleWaitMs = 100;

    MeterLink(MeterPortFactory portFactory, const Clock& clock, QObject* parent = nullptr);
    ~MeterLink() override;

    // Opens the link port on COM n, closing any port open before.
    PortOpenResult openPort(int comNumber);
    void closePort();
    // The end of the session: the port closes, and every request from here on fails at once without
    // reaching the wire, so code that resumes after the program's log-out cannot talk to the meter.
    void shutDown();
    bool isShutDown() const { return shutDown_; }
    bool isPortOpen() const { return portNumber_ != 0; }
    int portNumber() const { return portNumber_; }

    // Each caller keeps its reply in a variable of its own: events run inside every wait, and a transaction
    // started meanwhile (a polling tick) must not be able to change what the caller is about to look at.
    // Where a reply really does not matter, say so with std::ignore.
    [[nodiscard]] bool MeterTransact(const QString& command, QString& reply);
    [[nodiscard]] bool TransactAndSettle(const QString& command, QString& reply);
    // Single steps without validation or retry; the caller pairs each send with one receive.
    void SendCommand(const QString& command);
    [[nodiscard]] bool ReceiveReply(QString& reply);
    void WaitMs(int milliseconds);

    bool ChecksumDisabled() const { return checksumDisabled_; }
    void setChecksumDisabled(bool disabled) { checksumDisabled_ = disabled; }

    qint32 CommErrorCount() const;
    // Counts one more error and shows the count followed by the suffix in the hidden error box.
    void countCommError(const QString& suffix);
    QString commErrorText() const;

    LinkHealth health() const;
    // How often the port has come back by itself after it was lost; whoever cares who answers now
    // compares it with the count they last saw.
    int reopenCount() const { return reopenCount_; }

    // A copy of the communication log as it stands.
    CommLogRing CommLog() const;
    void logLine(const QString& text) override;

signals:
    void commErrorTextChanged(const QString& text);
    // The health changed: its state, or one of its counts. Emitted from the worker's thread.
    void healthChanged();

private:
    struct Request;
    bool run(const std::shared_ptr<Request>& request);
    void receiveFailed(bool garbled) override;
    void wrongReply() override;
    void transactionEnded(bool answered) override;
    void portReopened() override;
    template <typename Change> void changeHealth(Change change);

    const Clock& clock_;
    std::atomic<bool> checksumDisabled_ = false;
    std::atomic<bool> shutDown_ = false;
    std::atomic<int> reopenCount_ = 0;
    int portNumber_ = 0;

    mutable std::mutex stateMutex_; // the log and the error count, written from the worker's thread
    CommLogRing log_;
    qint32 commErrorCount_ = 0;
    QString commErrorText_ = QStringLiteral("No comm errors\r\n");
    LinkHealth health_;

    std::unique_ptr<LinkWorker> worker_; // last: stopped before the state it reports into goes
};
