/*
 * Plays both ends of simulated serial links against one shared State. The factory gives each port
 * a shared_ptr to it; open() checks the number against the script and claims it, write() logs the
 * bytes and runs the responder at once, and the reply then waits in pending_ until
 * waitForReadyRead() moves one piece to arrived_ for readAll(). The mutex guards State, while a
 * port's own com_, arrived_ and pending_ are also read without it, so one port object belongs to
 * one thread at a time.
 */
#include "support/fake_meter_port.h"

#include "link/line_format.h"

#include <QMap>
#include <QMutex>
#include <QMutexLocker>

struct FakeMeterBench::State {
    mutable QMutex mutex;
    QMap<int, Device> devices;
    QMap<int, QList<QByteArray>> written;
    QList<int> attempts;
    QList<int> opened;
    QMap<int, int> holders; // COM number -> how many ports hold it (at most one)
};

namespace {

class FakeMeterPort : public MeterPort {
public:
    explicit FakeMeterPort(std::shared_ptr<FakeMeterBench::State> state) : state_(std::move(state)) {}
    ~FakeMeterPort() override { close(); }

    PortOpenResult open(int comNumber) override {
        // Must come before the lock: close() takes the same non-recursive mutex and would deadlock
        // under it. The old number is released even if the new open then fails.
        close();
        QMutexLocker lock(&state_->mutex);
        // Logged ahead of the checks, so open(0) shows up in openAttempts() but not in opened().
        state_->attempts.append(comNumber);
        if (comNumber < 1 || comNumber > 255)
            return {PortOpenStatus::InvalidNumber, QStringLiteral("invalid port number")};
        const auto device = state_->devices.constFind(comNumber);
        if (device == state_->devices.constEnd())
            return {PortOpenStatus::NoSuchPort, QString()};
        if (device->openStatus != PortOpenStatus::Ok)
            return {device->openStatus, device->openMessage};
        // value() gives 0 for an absent number without inserting it; operator[] would add a key,
        // and openNow() reports keys.
        if (state_->holders.value(comNumber) > 0)
            return {PortOpenStatus::InUse, QString()};
        state_->holders[comNumber] = 1;
        state_->opened.append(comNumber);
        com_ = comNumber;
        return {PortOpenStatus::Ok, QString()};
    }

    void close() override {
        // Zero stands for closed, which open() can never store since it accepts 1 to 255. A
        // repeated close, or the destructor after one, therefore leaves another port's hold alone.
        if (com_ == 0)
            return;
        QMutexLocker lock(&state_->mutex);
        state_->holders.remove(com_);
        com_ = 0;
        // Unread and undelivered bytes go too, so a reopened port starts with nothing from its
        // last session.
        arrived_.clear();
        pending_.clear();
    }

    bool isOpen() const override { return com_ != 0; }

    bool write(const QByteArray& data) override {
        if (com_ == 0)
            return false;
        QMutexLocker lock(&state_->mutex);
        state_->written[com_].append(data);
        const FakeMeterBench::Device& device = state_->devices[com_];
        // The responder runs with the mutex held, so it must not call back into the bench's
        // locking methods.
        const QByteArray reply = device.respond ? device.respond(data) : QByteArray();
        // Without a piece size the whole reply is one piece. With pieceSize 4, a 10-byte reply is
        // queued as 4, 4 and 2 bytes. An empty reply makes the step 0, but then the loop never
        // runs.
        const int piece = device.pieceSize > 0 ? device.pieceSize : static_cast<int>(reply.size());
        for (qsizetype at = 0; at < reply.size(); at += piece)
            pending_.append(reply.mid(at, piece));
        return true;
    }

    qint64 bytesAvailable() override { return arrived_.size(); }

    QByteArray readAll() override {
        QByteArray all;
        all.swap(arrived_);
        return all;
    }

    bool waitForReadyRead(int) override {
        if (com_ == 0)
            return false;
        // The next piece is released only after the last one was read; waiting again without
        // reading returns true with the same bytes.
        if (arrived_.isEmpty() && !pending_.isEmpty())
            arrived_ = pending_.takeFirst();
        return !arrived_.isEmpty();
    }

    bool lost() const override { return false; }

private:
    std::shared_ptr<FakeMeterBench::State> state_;
    int com_ = 0;
    QByteArray arrived_;
    QList<QByteArray> pending_;
};

} // namespace

FakeMeterBench::FakeMeterBench() : state_(std::make_shared<State>()) {}

void FakeMeterBench::addDevice(int comNumber, Device device) {
    QMutexLocker lock(&state_->mutex);
    // Replaces any earlier script for the number; a port already holding it sees the new one at
    // its next write.
    state_->devices.insert(comNumber, std::move(device));
}

void FakeMeterBench::addSilentPort(int comNumber) {
    addDevice(comNumber, Device{});
}

void FakeMeterBench::addMeter(int comNumber, bool withChecksum, int pieceSize) {
    Device device;
    device.respond = meterResponder(withChecksum);
    device.pieceSize = pieceSize;
    addDevice(comNumber, std::move(device));
}

void FakeMeterBench::addUnopenable(int comNumber, PortOpenStatus status, const QString& message) {
    Device device;
    device.openStatus = status;
    device.openMessage = message;
    addDevice(comNumber, std::move(device));
}

MeterPortFactory FakeMeterBench::factory() const {
    // The lambda copies the shared_ptr and not this, so the factory and its ports still work after
    // the bench is destroyed.
    std::shared_ptr<State> state = state_;
    return [state]() -> std::unique_ptr<MeterPort> { return std::make_unique<FakeMeterPort>(state); };
}

QList<int> FakeMeterBench::openAttempts() const {
    QMutexLocker lock(&state_->mutex);
    return state_->attempts;
}

QList<int> FakeMeterBench::opened() const {
    QMutexLocker lock(&state_->mutex);
    return state_->opened;
}

QList<QByteArray> FakeMeterBench::written(int comNumber) const {
    QMutexLocker lock(&state_->mutex);
    return state_->written.value(comNumber);
}

QList<int> FakeMeterBench::openNow() const {
    QMutexLocker lock(&state_->mutex);
    // Ascending by number, as QMap sorts its keys, not in the order of opening.
    return state_->holders.keys();
}

FakeMeterBench::Responder FakeMeterBench::meterResponder(bool withChecksum, const QByteArray& readValue) {
    return [withChecksum, readValue](const QByteArray& written) -> QByteArray {
        const qsizetype cr = written.indexOf('\r');
        const QByteArray command = cr < 0 ? written : written.left(cr);
        // The size test comes first so that command[1] exists. Anything not shaped as letter,
        // blank, number is met with silence.
        if (command.size() < 3 || command[1] != ' ')
            return QByteArray();
        const qsizetype valueAt = command.indexOf(' ', 2);
        // For "S 007 12\r", valueAt is 5, the number is "007" and the answer line is "S 7 12\r".
        // For "R 007\r" there is no second blank, so mid() takes the rest and the default
        // readValue gives "R 7 1\r".
        const QByteArray number = command.mid(2, valueAt < 0 ? -1 : valueAt - 2);
        bool ok = false;
        const int parameter = number.toInt(&ok);
        if (!ok)
            return QByteArray();
        const QByteArray value = command[0] == 'S' && valueAt >= 0 ? command.mid(valueAt + 1) : readValue;
        const QByteArray line = command.left(1) + ' ' + QByteArray::number(parameter) + ' ' + value + '\r';
        // LineChecksum gets the line with its carriage return already in place, and its result
        // follows that return.
        return withChecksum ? line + LineChecksum(line) : line;
    };
}
