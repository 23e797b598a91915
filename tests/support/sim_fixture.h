#pragma once

#include "link/meter_link.h"
#include "link/serial_meter_port.h"
#include "platform/clock.h"
#include "sim/meter_simulator.h"

#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <memory>

// A simulated meter on a real pseudo-terminal, registered under a COM number in a port map folder of its
// own, and a link that talks to it through the real serial stack.
struct SimFixture {
    static constexpr int kCom = 7;

    QTemporaryDir portDir;
    std::unique_ptr<sim::MeterSimulator> meter;
    ManualClock clock;
    std::unique_ptr<MeterLink> link;

    explicit SimFixture(sim::SimOptions options = {})
        : meter(std::make_unique<sim::MeterSimulator>(options)) {}

    // Starts the meter and opens the link on it; false with a reason when either fails.
    bool start(QString* why = nullptr, bool openLink = true) {
        std::string error;
        if (!portDir.isValid() || !meter->start(&error) ||
            !meter->registerCom(portDir.path().toStdString(), kCom, &error)) {
            if (why)
                *why = QString::fromStdString(error);
            return false;
        }
        link = std::make_unique<MeterLink>(portFactory(), clock);
        if (!openLink)
            return true;
        const PortOpenResult result = link->openPort(kCom);
        if (why)
            *why = result.message;
        return result.ok();
    }

    // Runs look once on context's thread at the moment the meter receives the first command matching
    // toCommand, its reply held back until look has returned: the program is then inside that command's
    // wait however loaded the machine is. look must not talk to the meter itself (the meter is waiting for
    // it); work that does is queued from it to run after.
    void atCommand(const std::string& toCommand, QObject* context, std::function<void()> look) {
        auto done = std::make_shared<std::atomic<bool>>(false);
        meter->onCommand(toCommand, [done, target = QPointer<QObject>(context),
                                     look = std::move(look)](const std::string&) {
            if (!done->exchange(true) && target)
                QMetaObject::invokeMethod(target, look, Qt::BlockingQueuedConnection);
        });
    }

    MeterPortFactory portFactory() const { return SerialMeterPort::factory(portDir.path()); }

    QStringList commands() const {
        QStringList out;
        for (const std::string& c : meter->receivedCommands())
            out << QString::fromStdString(c);
        return out;
    }
    // The commands with a retry of the same command folded into one: what the program asked for, whatever
    // the load on the machine made the link repeat.
    QStringList distinctCommands() const {
        QStringList out;
        for (const QString& c : commands())
            if (out.isEmpty() || out.last() != c)
                out << c;
        return out;
    }
    // The writes the meter received ("S ..."), in order.
    QStringList writes() const { return WritesAmong(commands()); }
    // As writes(), a retry of the link folded into its first send.
    QStringList distinctWrites() const { return WritesAmong(distinctCommands()); }
    static QStringList WritesAmong(const QStringList& commands) {
        QStringList out;
        for (const QString& c : commands)
            if (c.startsWith(u'S'))
                out << c;
        return out;
    }
    QStringList received() const {
        QStringList out;
        for (const std::string& c : meter->received())
            out << QString::fromLatin1(c.data(), static_cast<qsizetype>(c.size()));
        return out;
    }
    // The log lines without their time stamps.
    static constexpr int kStampWidth = 19; // "dd/mm/yy hh:mm:ss" and two blanks
    QStringList logTexts() const {
        QStringList out;
        for (const QString& line : link->CommLog().lines())
            out << line.mid(kStampWidth);
        return out;
    }
};
