// The port map as the tool sees it, and the scan that finds the meter.
#include "cli/ctl_command.h"
#include "link/com_port_map.h"
#include "link/port_scan.h"
#include "link/serial_meter_port.h"
#include "platform/settings_store.h"

#include <QFile>

#include <unistd.h>

namespace {

// A flag without a value; when it is missing, RunPorts stops after the list.
const QCommandLineOption kScan(QStringLiteral("scan"),
                               QStringLiteral("Look for the meter as the program's port selection does."));

// What a user can do with the device under a number: use it, not find it, or not open it for lack of
// rights (the case the dialout group settles).
QString PortState(const ComPortMap& ports, int number) {
    // The switch has no default; a number without a device falls through to the "unmapped" after
    // it.
    switch (ports.presence(number)) {
    case ComPortMap::Presence::Present:
        // Asks the system for read and write rights without opening the device, so listing the
        // ports does not disturb one in use. Any failure of that test, not just missing rights,
        // reads as "refused".
        return ::access(QFile::encodeName(ports.devicePath(number)).constData(), R_OK | W_OK) == 0
                   ? QStringLiteral("present")
                   : QStringLiteral("refused");
    case ComPortMap::Presence::DeviceMissing:
        return QStringLiteral("absent");
    case ComPortMap::Presence::Unmapped:
        break;
    }
    return QStringLiteral("unmapped");
}

// The list comes first and the scan after it, when asked for. Without a scan the exit code is Ok
// even if ports are absent or refused; with one it tells whether the meter was found.
CtlExit RunPorts(CtlCall& call) {
    if (!call.arguments.isEmpty())
        return call.usage(QStringLiteral("ports takes no arguments"));
    CtlSession& session = call.session();
    ComPortMap& ports = session.ports();
    // Adapters plugged in since the program last ran get their numbers now, as at the program's start.
    ports.adoptNewDevices();
    bool anyRefused = false;
    // Taken after the adoption above, so a newly numbered adapter is in this list already.
    const QList<int> numbers = ports.mappedNumbers();
    for (int number : numbers) {
        const QString state = PortState(ports, number);
        // Remembered over the loop so that the advice on rights appears once, after the list,
        // however many ports are refused.
        anyRefused = anyRefused || state == QStringLiteral("refused");
        const QString device = ports.devicePath(number);
        // The padding lines up the columns: COM1 and COM12 both fill 7 characters. Longer text is
        // not cut, it just pushes the state to the right.
        call.output.result({{QStringLiteral("com"), number},
                            {QStringLiteral("port"), QStringLiteral("COM%1").arg(number)},
                            {QStringLiteral("device"), device},
                            {QStringLiteral("state"), state}},
                           QStringLiteral("COM%1").arg(number).leftJustified(7) + device.leftJustified(40) +
                               u' ' + state);
    }
    // Hints go out as progress, so the results hold nothing but port rows.
    if (numbers.isEmpty())
        call.output.progress(QStringLiteral("No ports are mapped in ") + ports.folder());
    if (anyRefused)
        call.output.progress(QStringLiteral("A refused port needs the dialout group: sudo adduser $USER "
                                            "dialout, then log in again."));
    if (!call.parser.isSet(kScan))
        return CtlExit::Ok;

    // The result is a COM number, with 0 for no meter found; the tests below rely on that.
    const int found = FindMeterPort(SerialMeterPort::factory(ports.folder()), session.settings(),
                                    session.prompter(), 1, ports.folder(), kCtlWithoutMeter);
    if (found)
        call.output.setPort(QStringLiteral("COM%1").arg(found), ports.devicePath(found));
    // The result is given for a failed scan too, with "meter" false, "com" 0 and no text, so a
    // script gets an answer either way.
    call.output.result(
        {{QStringLiteral("meter"), found != 0}, {QStringLiteral("com"), found}},
        found ? QStringLiteral("Meter found on COM%1 (%2)").arg(found).arg(ports.devicePath(found))
              : QString());
    return found ? CtlExit::Ok : CtlExit::MeterFailed;
}

} // namespace

// The one option must be listed here for the parser to know it when RunPorts asks whether it is
// set.
QList<CtlCommand> PortCommands() {
    return {CtlCommand{QStringLiteral("ports"),
                       QStringLiteral("List the COM port map: each number's device and state."),
                       QString(),
                       QStringLiteral("States: present, absent (the device is unplugged; the number is kept "
                                      "for it), refused (no permission to open it).\nWith --scan the meter "
                                      "is looked for, from the port it was last found on, and that port is "
                                      "remembered for the program.\nExample: q7300ctl ports --scan"),
                       {kScan},
                       RunPorts}};
}
