// The transaction engine against the simulated meter over a real pseudo-terminal.
#include "link/line_format.h"
#include "support/sim_fixture.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <tuple>

namespace {

// A device that is unplugged after it was opened: reads report the loss, and it cannot be opened again.
class UnpluggedPort : public MeterPort {
public:
    struct Counts {
        int opens = 0;
        int waits = 0;
    };
    explicit UnpluggedPort(std::shared_ptr<Counts> counts) : counts_(std::move(counts)) {}
    PortOpenResult open(int) override {
        if (++counts_->opens > 1)
            return {PortOpenStatus::NoSuchPort, QString()};
        open_ = true;
        return {PortOpenStatus::Ok, QString()};
    }
    void close() override { open_ = false; }
    bool isOpen() const override { return open_; }
    bool write(const QByteArray&) override { return open_; }
    qint64 bytesAvailable() override { return 0; }
    QByteArray readAll() override { return {}; }
    bool waitForReadyRead(int) override {
        ++counts_->waits;
        lost_ = true;
        return false;
    }
    bool lost() const override { return lost_; }

private:
    std::shared_ptr<Counts> counts_;
    bool open_ = false;
    bool lost_ = false;
};

} // namespace

class MeterLinkTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SimFixture> f;

    void startMeter(sim::SimOptions options = {}) {
        f = std::make_unique<SimFixture>(options);
        QString why;
        QVERIFY2(f->start(&why), qPrintable(why));
    }

private slots:
    void init() { startMeter(); }
    void cleanup() { f.reset(); }

    void readWithChecksum() {
        f->meter->setParam(12, "71.5");
        QString reply;
        QVERIFY(f->link->MeterTransact("R 012\r", reply));
        QCOMPARE(reply, QString("R 12 71.5"));
        QCOMPARE(f->received(), QStringList{"R 012\r4C"});
        QCOMPARE(f->logTexts(), (QStringList{"Request:  R 012\r4C", "Response: R 12 71.5\r41"}));
        QCOMPARE(f->link->CommErrorCount(), 0);
    }

    void checksumDisabled() {
        f->meter->setChecksums(false);
        f->link->setChecksumDisabled(true);
        QString reply;
        QVERIFY(f->link->MeterTransact("R 059\r", reply));
        QVERIFY(reply.startsWith("R 59 "));
        QCOMPARE(f->received(), QStringList{"R 059\r"});
        // Only the reply is logged: requests are logged only with checksums.
        QCOMPARE(f->logTexts().size(), 1);
        QVERIFY(f->logTexts().first().startsWith("Response: R 59 "));
    }

    // Faults that spoil one reply: the transaction still succeeds on a retry.
    void retriedFaults_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("sends");
        QTest::addColumn<int>("errorsCounted");
        QTest::newRow("wrong checksum") << "checksum" << 2 << 1;
        QTest::newRow("garbage before the reply") << "garbage" << 2 << 1;
        QTest::newRow("dropped reply") << "drop" << 2 << 1;
        QTest::newRow("late reply") << "late" << 2 << 1;
        // The echo check fails silently: the reply itself arrived whole.
        QTest::newRow("echo of another number") << "echo" << 2 << 0;
        QTest::newRow("reply in pieces") << "split" << 1 << 0;
        // Every cut there is, the one between the CR and the checksum among them.
        QTest::newRow("reply in one-byte pieces") << "bytes" << 1 << 0;
    }
    void retriedFaults() {
        QFETCH(QString, fault);
        QFETCH(int, sends);
        QFETCH(int, errorsCounted);
        f->meter->setParam(12, "71.5");
        if (fault == "checksum")
            f->meter->corruptChecksum(1);
        else if (fault == "garbage")
            f->meter->garbageBefore(1, "\x01#\xff");
        else if (fault == "drop")
            f->meter->dropReplies(1);
        else if (fault == "late")
            f->meter->delayReplies(1, 150);
        else if (fault == "echo")
            f->meter->wrongEcho(1);
        else if (fault == "split")
            f->meter->splitReplies(1, 4, 8);
        else if (fault == "bytes")
            f->meter->splitReplies(1, 12, 3);
        QString reply;
        QVERIFY(f->link->MeterTransact("R 012\r", reply));
        QCOMPARE(reply, QString("R 12 71.5"));
        QCOMPARE(f->commands(), QStringList(sends, "R 012"));
        QCOMPARE(f->link->CommErrorCount(), errorsCounted);
        const QStringList log = f->logTexts();
        QCOMPARE(log.filter("Err Response Detected, rx=").size(), errorsCounted);
        if (errorsCounted > 0)
            QCOMPARE(f->link->commErrorText(), QString("%1: No Response Detected").arg(errorsCounted));
        if (fault == "checksum") {
            // What arrived is logged as it was: the reply with its wrong checksum.
            const QStringList bad = log.filter("Err Response Detected, rx=R 12 71.5\r");
            QCOMPARE(bad.size(), 1);
            QVERIFY(!bad.first().endsWith("41"));
        }
    }

    void silentMeterFailsAfterFourAttempts() {
        f->meter->setSilent(true);
        QString reply = "stale";
        QVERIFY(!f->link->MeterTransact("R 012\r", reply));
        QCOMPARE(reply, QString());
        QCOMPARE(f->commands(), QStringList(4, "R 012"));
        QCOMPARE(f->link->CommErrorCount(), 4);
        QCOMPARE(f->logTexts().filter("Err Response Detected, rx=").size(), 4);
    }

    void replyLongerThan30Fails() {
        f->meter->setParam(65, std::string(30, 'M'));
        QString reply;
        QVERIFY(!f->link->MeterTransact("R 65\r", reply));
        QCOMPARE(reply, QString());
        QCOMPARE(f->commands().size(), 4);
        QCOMPARE(f->link->CommErrorCount(), 0);
    }

    void malformedCommandsNeverSent_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("above 700") << "R 701\r";
        QTest::newRow("four digits") << "R 1000\r";
        QTest::newRow("blank misplaced") << "R59\r";
        QTest::newRow("too long") << QString("S 42 " + QString(26, 'x') + "\r");
    }
    void malformedCommandsNeverSent() {
        QFETCH(QString, command);
        QString reply = "stale";
        QVERIFY(!f->link->MeterTransact(command, reply));
        QCOMPARE(reply, QString());
        QVERIFY(f->received().isEmpty());
        QVERIFY(f->logTexts().isEmpty());
    }

    // Masking follows the command that was sent, not the shape of what is logged: noise before an echo, a
    // number written oddly, a bad checksum or a silent meter leave no password in the log.
    void passwordsNeverLoggedInClear_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QStringList>("firstLines");
        QTest::newRow("log-in") << "S 024 4093\r"
                                << "" << QStringList{"Request:  S 024 ********", "Response: S 24 ********"};
        QTest::newRow("noise before the echo")
            << "S 024 4093\r"
            << "garbage" << QStringList{"Request:  S 024 ********", "Err Response Detected, rx=********"};
        QTest::newRow("wrong checksum")
            << "S 024 4093\r"
            << "checksum"
            << QStringList{"Request:  S 024 ********", "Err Response Detected, rx=S 24 ********"};
        QTest::newRow("number with a point")
            << "S 24. 4093\r"
            << "silent" << QStringList{"Request:  S 24. ********", "Err Response Detected, rx=********"};
        QTest::newRow("user password")
            << "S 42 5678\r"
            << "" << QStringList{"Request:  S 42 ********", "Response: S 42 ********"};
        QTest::newRow("user password read")
            << "R 042\r"
            << ""
            << QStringList{"Request:  R 042\r" + LineChecksum(QString("R 042\r")), "Response: R 42 ********"};
    }
    void passwordsNeverLoggedInClear() {
        QFETCH(QString, command);
        QFETCH(QString, fault);
        QFETCH(QStringList, firstLines);
        f->meter->setParam(42, "5678");
        if (fault == "garbage")
            f->meter->garbageBefore(1, "\x01#");
        else if (fault == "checksum")
            f->meter->corruptChecksum(1);
        else if (fault == "silent")
            f->meter->setSilent(true);
        QString reply;
        std::ignore = f->link->MeterTransact(command, reply);
        const QStringList log = f->logTexts();
        QCOMPARE(log.mid(0, 2), firstLines);
        for (const QString& line : log) {
            QVERIFY2(!line.contains("4093") && !line.contains("5678"), qPrintable(line));
            // A checksum tells something of the line it belongs to.
            QVERIFY2(!line.startsWith("Response") || line.endsWith("********"), qPrintable(line));
        }
    }

    // A timer firing while a transaction waits starts one of its own: it is queued behind the first
    // instead of spoiling it, so neither costs a failed attempt.
    void nestedTransactionQueued() {
        f->meter->setParam(12, "71.5");
        f->meter->setParam(65, "Q-7300");
        f->meter->delayReplies(1, 40);
        QString nestedReply;
        bool nestedOk = false;
        bool nestedRan = false;
        QTimer::singleShot(5, [&] {
            nestedRan = true;
            nestedOk = f->link->MeterTransact("R 65\r", nestedReply);
        });
        QString reply;
        QVERIFY(f->link->MeterTransact("R 012\r", reply));
        QVERIFY(nestedRan);
        QVERIFY(nestedOk);
        QCOMPARE(reply, QString("R 12 71.5"));
        QCOMPARE(nestedReply, QString("R 65 Q-7300"));
        QCOMPARE(f->commands(), (QStringList{"R 012", "R 65"}));
        QCOMPARE(f->link->CommErrorCount(), 0);
    }

    // A run of quick transactions (a table read at link speed) gives the window's events a turn after
    // each one, so a click or a repaint never waits for more than one transaction.
    void eventsRunBetweenQuickTransactions() {
        int turns = 0;
        QTimer probe; // due at every turn of the event loop
        connect(&probe, &QTimer::timeout, [&turns] { ++turns; });
        probe.start(0);
        QCoreApplication::processEvents();
        turns = 0;
        constexpr int kTransactions = 10;
        QString reply;
        for (int i = 0; i < kTransactions; ++i)
            QVERIFY(f->link->MeterTransact("R 012\r", reply));
        QVERIFY2(turns >= kTransactions, qPrintable(QString::number(turns)));
    }

    void singleSteps() {
        f->meter->setParam(12, "71.5");
        f->link->SendCommand("R 012\r");
        QString reply;
        QVERIFY(f->link->ReceiveReply(reply));
        QCOMPARE(reply, QString("R 12 71.5"));
        // A receive without a reply on its way times out and counts.
        QVERIFY(!f->link->ReceiveReply(reply));
        QCOMPARE(reply, QString("R 12 71.5"));
        QCOMPARE(f->link->CommErrorCount(), 1);
    }

    // After the program's log-out nothing reaches the meter any more, and nobody waits for it.
    void shutDownSendsNothing() {
        f->link->shutDown();
        QString reply = "stale";
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!f->link->MeterTransact("R 012\r", reply));
        QVERIFY(reply.isEmpty());
        f->link->SendCommand("R 012\r");
        QVERIFY(!f->link->ReceiveReply(reply));
        QVERIFY(timer.elapsed() < MeterLink::kReplyTimeoutMs);
        QVERIFY(f->received().isEmpty());
        QVERIFY(f->logTexts().isEmpty());
    }

    void settleWaitsAfterTheTransaction() {
        QString reply;
        QElapsedTimer timer;
        timer.start();
        QVERIFY(f->link->TransactAndSettle("S 57 2\r", reply));
        QCOMPARE(reply, QString("S 57 2"));
        QVERIFY(timer.elapsed() >= 2 * MeterLink::kSettleWaitMs);
    }

    void portNumbersOutsideTheMap_data() {
        QTest::addColumn<int>("com");
        QTest::addColumn<int>("status");
        QTest::newRow("zero") << 0 << int(PortOpenStatus::InvalidNumber);
        QTest::newRow("256") << 256 << int(PortOpenStatus::InvalidNumber);
        QTest::newRow("negative") << -3 << int(PortOpenStatus::InvalidNumber);
        QTest::newRow("nothing mapped") << SimFixture::kCom + 1 << int(PortOpenStatus::NoSuchPort);
    }
    void portNumbersOutsideTheMap() {
        QFETCH(int, com);
        QFETCH(int, status);
        const PortOpenResult result = f->link->openPort(com);
        QCOMPARE(int(result.status), status);
        QVERIFY(!result.message.isEmpty());
        QVERIFY(!f->link->isPortOpen());
        QString reply = "stale";
        QVERIFY(!f->link->MeterTransact("R 012\r", reply));
        QVERIFY(reply.isEmpty());
        QVERIFY(f->received().isEmpty());
    }

    // The worker gives up on a lost port at once and waits out the time-out instead of reading it again
    // and again; each later attempt tries to reopen it.
    void lostPortIsNotPolled() {
        auto counts = std::make_shared<UnpluggedPort::Counts>();
        ManualClock clock;
        MeterLink link([counts] { return std::make_unique<UnpluggedPort>(counts); }, clock);
        QVERIFY(link.openPort(3).ok());
        QString reply;
        QVERIFY(!link.MeterTransact("R 012\r", reply));
        QCOMPARE(counts->waits, 1);
        QCOMPARE(counts->opens, 1 + MeterLink::kAttempts - 1);
        QCOMPARE(link.CommErrorCount(), MeterLink::kAttempts);
    }

    // A cable pulled: transactions fail within their time-outs; once it is back the port reopens by itself.
    void portVanishesAndReturns() {
        f->meter->setParam(12, "71.5");
        QString reply;
        QVERIFY(f->link->MeterTransact("R 012\r", reply));
        f->meter->disappear();
        QVERIFY(!f->link->MeterTransact("R 012\r", reply));
        QVERIFY(!f->link->MeterTransact("R 012\r", reply));
        std::string why;
        QVERIFY2(f->meter->reappear(&why), why.c_str());
        QVERIFY(f->link->MeterTransact("R 012\r", reply));
        QCOMPARE(reply, QString("R 12 71.5"));
    }
};

QTEST_GUILESS_MAIN(MeterLinkTest)
#include "test_meter_link.moc"
