#include "link/serial_meter_port.h"

#include "link/com_port_map.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPort>

#include <unistd.h>

namespace {
// A line of at most 32 characters leaves in about 3 ms at 115200 baud.
constexpr int kWriteTimeoutMs = 100;
} // namespace

SerialMeterPort::SerialMeterPort(QString portMapFolder) : folder_(std::move(portMapFolder)) {}

SerialMeterPort::~SerialMeterPort() {
    close();
}

MeterPortFactory SerialMeterPort::factory(const QString& portMapFolder) {
    return [portMapFolder] { return std::make_unique<SerialMeterPort>(portMapFolder); };
}

PortOpenResult SerialMeterPort::open(int comNumber) {
    close();
    // Each reason names the port first, so it reads the same in a message box and in the link's log.
    const QString com = QStringLiteral("COM%1: ").arg(comNumber);
    if (comNumber < 1 || comNumber > ComPortMap::kMaxPort)
        return {PortOpenStatus::InvalidNumber,
                com + QStringLiteral("not a port number from 1 to %1").arg(ComPortMap::kMaxPort)};
    const ComPortMap map(folder_);
    const QString path = map.linkPath(comNumber);
    switch (map.presence(comNumber)) {
    case ComPortMap::Presence::Unmapped:
        return {PortOpenStatus::NoSuchPort,
                com +
                    QStringLiteral("does not exist (no link in %1)").arg(QDir::toNativeSeparators(folder_))};
    case ComPortMap::Presence::DeviceMissing:
        return {PortOpenStatus::NoSuchPort,
                com + QStringLiteral("does not exist (device missing: %1)").arg(map.devicePath(comNumber))};
    case ComPortMap::Presence::Present:
        break;
    }
    port_ = std::make_unique<QSerialPort>();
    port_->setPortName(QFileInfo(path).absoluteFilePath());
    port_->setBaudRate(115200);
    port_->setDataBits(QSerialPort::Data8);
    port_->setParity(QSerialPort::NoParity);
    port_->setStopBits(QSerialPort::OneStop);
    port_->setFlowControl(QSerialPort::NoFlowControl);
    if (!port_->open(QIODevice::ReadWrite)) {
        const QSerialPort::SerialPortError error = port_->error();
        const QString errorText = port_->errorString();
        const QString device = QFileInfo(path).canonicalFilePath();
        port_.reset();
        if (error == QSerialPort::PermissionError) {
            // QSerialPort reports a device held by another program (its lock, or the exclusive mode the
            // other program set) the same way as a refused one; only the device's own rights tell them
            // apart.
            if (::access(device.toLocal8Bit().constData(), R_OK | W_OK) != 0)
                return {PortOpenStatus::NoPermission,
                        com +
                            QStringLiteral("permission: join the dialout group (sudo adduser $USER dialout, "
                                           "then log in again) to use %1")
                                .arg(device)};
            return {PortOpenStatus::InUse, com + QStringLiteral("in use by another program")};
        }
        if (error == QSerialPort::DeviceNotFoundError)
            return {PortOpenStatus::NoSuchPort,
                    com +
                        QStringLiteral("does not exist (device missing: %1)").arg(map.devicePath(comNumber))};
        return {PortOpenStatus::OtherError, com + QStringLiteral("could not be opened (%1)").arg(errorText)};
    }
    // A pseudo-terminal has no modem lines: failing to drop RTS there is harmless.
    port_->setRequestToSend(false);
    port_->clearError();
    lost_ = false;
    return {PortOpenStatus::Ok, QString()};
}

void SerialMeterPort::close() {
    if (port_) {
        port_->close();
        port_.reset();
    }
}

bool SerialMeterPort::isOpen() const {
    return port_ && port_->isOpen();
}

bool SerialMeterPort::write(const QByteArray& data) {
    if (!isOpen())
        return false;
    if (port_->write(data) != data.size())
        return false;
    // Without an event loop in this thread the data leaves only when flushed.
    port_->flush();
    return port_->bytesToWrite() == 0 || port_->waitForBytesWritten(kWriteTimeoutMs);
}

qint64 SerialMeterPort::bytesAvailable() {
    return isOpen() ? port_->bytesAvailable() : 0;
}

QByteArray SerialMeterPort::readAll() {
    return isOpen() ? port_->readAll() : QByteArray();
}

void SerialMeterPort::discardInput() {
    if (!isOpen())
        return;
    port_->readAll();
    port_->clear(QSerialPort::Input);
}

bool SerialMeterPort::waitForReadyRead(int msecs) {
    if (!isOpen())
        return false;
    if (port_->waitForReadyRead(msecs))
        return true;
    const QSerialPort::SerialPortError error = port_->error();
    if (error == QSerialPort::ResourceError || error == QSerialPort::ReadError)
        lost_ = true;
    port_->clearError();
    return false;
}
