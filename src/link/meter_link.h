#pragma once

#include "link/comm_log.h"
#include "link/meter_port.h"

#include <QObject>
#include <QString>

#include <memory>

class Clock;
class LinkWorker;
struct LinkJob;
struct LinkReport;

// The meter link: one command line on the wire at a time, each validated against its command with up to
// four attempts. The port lives in a worker thread that sends, assembles, validates and retries; callers
// on the window's thread keep the synchronous form and handle events while they wait for their own
// request, which is queued behind any request already waiting.
class MeterLink : public QObject {
    Q_OBJECT
public:
    static constexpr int kReplyTimeoutMs = 100;
    static constexpr int kAttempts = 4;
    static constexpr int kRetryWaitMs = 10;
    static constexpr int kSettleWaitMs = 100;
    static constexpr int kMaxCommandLength = 30;
    static constexpr int kMaxParameter = 700;

    MeterLink(MeterPortFactory portFactory, const Clock& clock, QObject* parent = nullptr);
    ~MeterLink() override;

    // Opens the link port on COM n, closing any port open before.
    PortOpenResult openPort(int comNumber);
    void closePort();
    bool isPortOpen() const { return portNumber_ != 0; }
    int portNumber() const { return portNumber_; }

    bool MeterTransact(const QString& command, QString& reply);
    bool TransactAndSettle(const QString& command, QString& reply);
    // Single steps without validation or retry; the caller pairs each send with one receive.
    void SendCommand(const QString& command);
    bool ReceiveReply(QString& reply);
    void WaitMs(int milliseconds);

    bool ChecksumDisabled() const { return checksumDisabled_; }
    void setChecksumDisabled(bool disabled);

    // The reply most callers hand to MeterTransact; ReceiveReply empties it on entry.
    QString LastReply;

    qint32 CommErrorCount() const { return commErrorCount_; }
    // Counts one more error and shows the count followed by the suffix in the hidden error box.
    void countCommError(const QString& suffix);
    QString commErrorText() const { return commErrorText_; }

    CommLogRing& CommLog() { return log_; }
    const CommLogRing& CommLog() const { return log_; }
    void logLine(const QString& text);

signals:
    void commErrorTextChanged(const QString& text);

private:
    struct Request;
    bool run(const std::shared_ptr<Request>& request);
    void finish(Request& request);
    void applyReport(const LinkReport& report);

    const Clock& clock_;
    std::unique_ptr<LinkWorker> worker_;
    bool checksumDisabled_ = false;
    qint32 commErrorCount_ = 0;
    QString commErrorText_ = QStringLiteral("No comm errors\r\n");
    CommLogRing log_;
    int portNumber_ = 0;
};
