#pragma once

#include "context/write_recording.h"

#include <QString>

#include <optional>

class MeterLink;

// The meter's simulation mode: instead of measuring, the meter reports a flow, a gas temperature and a
// sensor signal (CSV) that the user sets. Plain procedures: the simulation window shows what they return.
// The values are read and written with single sends and receives, without the retries of a transaction.

// The simulation values, by their parameters.
enum class SimulatedValue {
    Flow = 45,
    Temperature = 46,
    Csv = 58,
};

// The enable word: bit value 1 simulates the sensor signal, 2 the flow, 4 the temperature.
int SimulationEnableWord(bool csv, bool flow, bool temperature);

// Whether parameter 100 reports a running simulation (bit value 128); false for a reply without one.
bool SimulationRunning(const QString& reply);

struct SimulationLoad {
    QString flow; // each value as the meter reported it; empty when it did not answer
    QString csv;
    QString temperature;
    bool running = false;
};

// Logs in with the master password, reads the three values and whether simulation runs.
SimulationLoad LoadSimulation(MeterLink& link, const QString& masterPassword);

// Writes a value as typed (the meter decides what it takes) and reads it back. The text the meter then
// reports, empty when it did not answer; nothing, without sending, for a text that holds a line break or
// another control character.
std::optional<QString> WriteSimulatedValue(MeterLink& link, SimulatedValue value, const QString& typed,
                                           const WriteRecording& recording);

// Writes the enable word and starts simulation, then asks the meter whether it runs.
bool StartSimulation(MeterLink& link, int enableWord, const WriteRecording& recording);

// Halts simulation, then asks the meter whether it still runs.
bool HaltSimulation(MeterLink& link, const WriteRecording& recording);

// Halts simulation whether it runs or not: the window's Exit.
void EndSimulation(MeterLink& link, const WriteRecording& recording);
