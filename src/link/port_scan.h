#pragma once

#include "link/meter_port.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class Prompter;
class SettingsStore;

// The probe that finds the meter: a read of parameter 59, always with its checksum, whatever the link's
// checksum choice will be.
inline const QByteArray kMeterProbeLine = QByteArrayLiteral("R 059\r43");
constexpr int kMeterProbeWaitMs = 500;

// Where the port choice is remembered between runs.
inline const QString kCommSettingsSection = QStringLiteral("Comm Settings");
inline const QString kUsbPortKey = QStringLiteral("USBPort");
inline const QString kChecksumDisabledKey = QStringLiteral("checksum_disabled");

// Looks for a meter on COM ports 1 to 255, starting at the stored "USBPort" (else defaultPort, else 1),
// then from 1 upward. Returns the port of the first meter that answers the probe (stored as "USBPort"), or
// 0 after telling the user that none did, where the ports were looked for (portFolder) and how to go on
// without a meter (withoutMeter; the program's own --demo when empty). A failed scan
// leaves "USBPort" as it was: a meter that is merely switched off is still on the user's port next time.
// The probing runs on a worker thread with ports made by probeFactory, while the calling thread keeps
// handling its events.
int FindMeterPort(const MeterPortFactory& probeFactory, SettingsStore& settings, Prompter& prompter,
                  int defaultPort, const QString& portFolder, const QString& withoutMeter = QString());

// What the user is told when no meter answered: the message and, on its second line, where the COM ports
// come from and how to go on without a meter (withoutMeter, or how to try the program with --demo).
// Ports the user was refused (for lack of rights) are named, with how to get the rights.
QString MeterNotFoundText(const QString& portFolder, const QStringList& refusedPorts = {},
                          const QString& withoutMeter = QString());

// A stored port number as the program reads it: its leading number, rounded; 0 when there is none.
int StoredPortNumber(const QString& text);
