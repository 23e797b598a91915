#include "link/serial_meter_port.h"

#include "link/com_port_map.h"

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
    if (comNumber < 1 || comNumber > ComPortMap::kMaxPort)
        return {PortOpenStatus::InvalidNumber,
                QStringLiteral("COM%1 is not a valid port number").arg(comNumber)};
    const QString path = ComPortMap(folder_).linkPath(comNumber);
    // exists() follows the link: a device that has gone leaves a dangling link.
    if (!QFileInfo::exists(path))
        return {PortOpenStatus::NoSuchPort, QStringLiteral("COM%1 does not exist").arg(comNumber)};
    port_ = std::make_unique<QSerialPort>();
    port_->setPortName(QFileInfo(path).absoluteFilePath());
    port_->setBaudRate(115200);
    port_->setDataBits(QSerialPort::Data8);
    port_->setParity(QSerialPort::NoParity);
    port_->setStopBits(QSerialPort::OneStop);
    port_->setFlowControl(QSerialPort::NoFlowControl);
    if (!port_->open(QIODevice::ReadWrite)) {
        const QSerialPort::SerialPortError error = port_->error();
        const QString device = QFileInfo(path).canonicalFilePath();
        port_.reset();
        if (error == QSerialPort::PermissionError) {
            if (::access(device.toLocal8Bit().constData(), R_OK | W_OK) != 0)
                return {PortOpenStatus::NoPermission,
                        QStringLiteral("No permission to use %1. Add your user to the dialout group "
                                       "(sudo adduser $USER dialout) and log in again.")
                            .arg(device)};
            return {PortOpenStatus::InUse,
                    QStringLiteral("COM%1 is in use by another program").arg(comNumber)};
        }
        if (error == QSerialPort::DeviceNotFoundError)
            return {PortOpenStatus::NoSuchPort, QStringLiteral("COM%1 does not exist").arg(comNumber)};
        return {PortOpenStatus::OtherError, QStringLiteral("COM%1 could not be opened").arg(comNumber)};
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
