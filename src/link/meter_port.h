#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

// Why opening a port failed; the scan and the port window treat these differently.
enum class PortOpenStatus {
    Ok,
    InvalidNumber, // outside 1 to 255: ends a scan
    NoSuchPort,    // nothing mapped under that number, or the device is gone: fails at once
    InUse,
    NoPermission,
    OtherError,
};

struct PortOpenResult {
    PortOpenStatus status = PortOpenStatus::OtherError;
    QString message; // why, for the user: the port and its reason, e.g. "COM3: in use by another program"
    bool ok() const { return status == PortOpenStatus::Ok; }
};

// One serial port, opened by COM number at 115200 baud, 8N1, no handshaking, RTS off.
// Blocking calls: the transaction engine and the port scan use it from their own worker threads, so the
// window's event loop never stretches a reply time-out.
class MeterPort {
public:
    virtual ~MeterPort() = default;
    virtual PortOpenResult open(int comNumber) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual bool write(const QByteArray& data) = 0;
    virtual qint64 bytesAvailable() = 0;
    virtual QByteArray readAll() = 0;
    // Drops everything received and not yet read, down to the device's own buffer.
    virtual void discardInput() { readAll(); }
    // The received-characters notification: true as soon as characters are waiting, false after msecs
    // without any or when the port has failed.
    virtual bool waitForReadyRead(int msecs) = 0;
    // The device vanished (a USB cable pulled): the port is useless until reopened.
    virtual bool lost() const = 0;
};

// Ports are created in the thread that uses them.
using MeterPortFactory = std::function<std::unique_ptr<MeterPort>()>;
