#pragma once

#include "link/meter_port.h"

#include <QByteArray>
#include <QString>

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
// 0 after telling the user that none did (stored as "256"). The probing runs on a worker thread with
// ports made by probeFactory, while the calling thread keeps handling its events.
int FindMeterPort(const MeterPortFactory& probeFactory, SettingsStore& settings, Prompter& prompter,
                  int defaultPort);

// A stored port number as the program reads it: its leading number, rounded; 0 when there is none.
int StoredPortNumber(const QString& text);
