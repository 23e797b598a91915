#include "main/port_choices.h"

#include "link/com_port_map.h"

#include <QDir>

PortChoice DescribePort(const ComPortMap& ports, int comNumber) {
    PortChoice choice;
    choice.text = QStringLiteral("COM%1").arg(comNumber);
    const QString device = ports.devicePath(comNumber);
    if (!device.isEmpty())
        choice.text += QStringLiteral("  (") + device + QLatin1Char(')');
    switch (ports.presence(comNumber)) {
    case ComPortMap::Presence::Present:
        choice.present = true;
        break;
    case ComPortMap::Presence::DeviceMissing:
        // The link keeps its number for the adapter's return; the user should see why it fails now.
        choice.reason = QStringLiteral("device missing");
        choice.text += QStringLiteral("  ") + choice.reason;
        break;
    case ComPortMap::Presence::Unmapped:
        // Most numbers are unmapped: the reason goes to the tooltip, not into every line of the list.
        choice.reason = QStringLiteral("no link in %1").arg(QDir::toNativeSeparators(ports.folder()));
        break;
    }
    return choice;
}
