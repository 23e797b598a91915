#include "link/port_scan.h"

#include "link/com_port_map.h"
#include "link/link_logging.h"
#include "link/pumped_wait.h"
#include "link/reply_assembler.h"
#include "platform/prompter.h"
#include "platform/settings_store.h"
#include "util/leading_number.h"

#include <QDir>
#include <QElapsedTimer>

namespace {

constexpr int kLastStartPort = ComPortMap::kMaxPort - 1;

bool validStart(int port) {
    return port >= 1 && port <= kLastStartPort;
}

// Sends the probe and returns the last whole reply assembled within the wait (empty when none was).
// A meter's reply ends the wait early; anything else waits the full time, as a later whole reply
// may still be the meter's.
QByteArray probe(MeterPort& port) {
    port.readAll();
    if (!port.write(kMeterProbeLine))
        return QByteArray();
    // Whole under the checksum rule, whatever the checksum says: the meter may not be using one yet.
    ReplyAssembler received(true);
    QByteArray reply;
    QElapsedTimer elapsed;
    elapsed.start();
    for (;;) {
        const qint64 left = kMeterProbeWaitMs - elapsed.elapsed();
        if (left <= 0 || !port.waitForReadyRead(static_cast<int>(left)))
            break;
        if (received.feed(port.readAll()) != ReplyAssembler::Status::Incomplete) {
            reply = received.take();
            if (reply.contains("R "))
                break;
        }
    }
    return reply;
}

} // namespace

int StoredPortNumber(const QString& text) {
    const double value = LeadingNumber(text);
    // Far outside any port number either way; clamped so the conversion stays defined.
    if (!(value > -1e6 && value < 1e6))
        return 0;
    return static_cast<int>(RoundHalfEven(value));
}

QString MeterNotFoundText(const QString& portFolder, const QStringList& refusedPorts,
                          const QString& withoutMeter) {
    QString text = QStringLiteral("Q-7300 USB Port was not found\n"
                                  "No meter answered on the COM links in %1. %2")
                       .arg(QDir::toNativeSeparators(portFolder),
                            withoutMeter.isEmpty()
                                ? QStringLiteral("To try the program without one, start it with --demo.")
                                : withoutMeter);
    if (!refusedPorts.isEmpty())
        text += QStringLiteral("\n\nYou may not open %1. Serial ports belong to the dialout group; join it "
                               "with\n    sudo adduser $USER dialout\nthen log out and in again.")
                    .arg(refusedPorts.join(QStringLiteral(", ")));
    return text;
}

int FindMeterPort(const MeterPortFactory& probeFactory, SettingsStore& settings, Prompter& prompter,
                  int defaultPort, const QString& portFolder, const QString& withoutMeter) {
    const int stored = StoredPortNumber(settings.value(kCommSettingsSection, kUsbPortKey, QString()));
    const int start = validStart(stored) ? stored : validStart(defaultPort) ? defaultPort : 1;

    int found = 0;
    QStringList refused; // ports the user has no right to open: the usual first-run trouble
    const ComPortMap ports(portFolder);
    if (probeFactory) {
        RunWhilePumping([&] {
            // Made here: a port belongs to the thread that uses it.
            std::unique_ptr<MeterPort> port = probeFactory();
            int wrap = start;
            for (int i = start;;) {
                if (port->isOpen())
                    port->close();
                const PortOpenResult opened = port->open(i);
                // Past 255 the number itself is rejected, and that is the end of the scan.
                if (opened.status == PortOpenStatus::InvalidNumber || i > ComPortMap::kMaxPort) {
                    port->close();
                    return;
                }
                if (opened.status == PortOpenStatus::NoPermission) {
                    const QString device = ports.devicePath(i);
                    refused << (device.isEmpty() ? QStringLiteral("COM%1").arg(i)
                                                 : QStringLiteral("COM%1 (%2)").arg(i).arg(device));
                }
                if (opened.ok() && probe(*port).contains("R ")) {
                    port->close();
                    found = i;
                    return;
                }
                if (i == wrap) {
                    wrap = 0;
                    i = 1;
                } else {
                    ++i;
                }
            }
        });
    }

    if (found != 0) {
        qCInfo(lcLink) << "scan from COM" << start << "found the meter on COM" << found;
        settings.setValue(kCommSettingsSection, kUsbPortKey, QString::number(found));
        return found;
    }
    qCInfo(lcLink) << "scan from COM" << start << "found no meter";
    prompter.message(MeterNotFoundText(portFolder, refused, withoutMeter), kAppTitle, PromptButtons::Ok);
    return 0;
}
