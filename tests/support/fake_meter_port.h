#pragma once

#include "link/meter_port.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

// Serial devices in memory, scripted per COM number, for tests that need exact control of what a port
// answers and when. Every port made by factory() shares the bench, from whichever thread creates it.
// Time is virtual: waitForReadyRead never sleeps; it hands over the next piece of a pending reply, or
// reports at once that nothing more will come.
class FakeMeterBench {
public:
    // What a device sends back for one write; empty when it stays silent.
    using Responder = std::function<QByteArray(const QByteArray& written)>;

    struct Device {
        PortOpenStatus openStatus = PortOpenStatus::Ok; // anything else: open() fails with it
        QString openMessage;
        Responder respond; // none: a silent device
        int pieceSize = 0; // above 0: replies arrive in pieces of this many bytes, one per wait
    };

    FakeMeterBench();

    void addDevice(int comNumber, Device device);
    void addSilentPort(int comNumber);
    void addMeter(int comNumber, bool withChecksum = true, int pieceSize = 0);
    void addUnopenable(int comNumber, PortOpenStatus status, const QString& message = QString());

    MeterPortFactory factory() const;

    QList<int> openAttempts() const; // every open(), in order, whatever came of it
    QList<int> opened() const;       // the opens that succeeded, in order
    QList<QByteArray> written(int comNumber) const;
    QList<int> openNow() const; // numbers some port holds open at this moment

    // A meter's answer: the letter, a blank, the number without leading zeros, a blank, the value (for
    // "S" the value written), a carriage return and, when asked for, the line's checksum.
    static Responder meterResponder(bool withChecksum = true, const QByteArray& readValue = "1");

    struct State;

private:
    std::shared_ptr<State> state_;
};
