#pragma once

#include "link/meter_port.h"

#include <QString>

#include <memory>

class QSerialPort;

// A real serial port found through the COM port map. Used from one thread only (the one that made it).
class SerialMeterPort : public MeterPort {
public:
    explicit SerialMeterPort(QString portMapFolder);
    ~SerialMeterPort() override;

    PortOpenResult open(int comNumber) override;
    void close() override;
    bool isOpen() const override;
    bool write(const QByteArray& data) override;
    qint64 bytesAvailable() override;
    QByteArray readAll() override;
    void discardInput() override;
    bool waitForReadyRead(int msecs) override;
    bool lost() const override { return lost_; }

    static MeterPortFactory factory(const QString& portMapFolder);

private:
    QString folder_;
    std::unique_ptr<QSerialPort> port_;
    bool lost_ = false;
};
