#pragma once

#include "context/alarm_decoding.h"
#include "context/write_recording.h"

#include <QString>

class MeterLink;

// What the meter told us at start-up; other windows read it.
struct MeterIdentity {
    QString MeterModelText;
    QString MeterVersionText;
    double FirmwareVersionNumber = 0.0;
    QString UserName;
    bool SimulationLocked = false; // the meter offers no simulation: the Simulation button goes
    bool partnerModel() const { return MeterModelText.contains(QStringLiteral("Q-7340")); }
};

// A session with the meter, as plain procedures: who it is, its status, its total, the log-out at the end.
// The windows call them and show what they return, and a command-line tool runs the same.

// Reads the model (65), the simulation lock (124) and the version text (23) into the identity. A read that
// fails leaves its text empty.
void IdentifyMeter(MeterLink& link, MeterIdentity& identity);
// Model and version only, for a tool without the program's Simulation button, which is all the lock
// decides: one transaction less before the work.
void IdentifyMeterModel(MeterLink& link, MeterIdentity& identity);

// "Q-7300  V2.14": model and version as the meter gave them, for the status line and messages.
QString MeterText(const MeterIdentity& identity);

// The meter's serial number (parameter 34), by which its records are kept; empty when it does not answer.
QString ReadSerialNumber(MeterLink& link);

struct ReopenCheck {
    bool answered = false;  // model and version were both read
    bool sameMeter = false; // they are the ones known
    MeterIdentity identity; // as read now, with the known user name
};
// After the port came back by itself another meter may be on the cable (or another device may have been
// given the port's name): reads model, simulation lock and version again and compares them with the known
// identity.
ReopenCheck CheckMeterAfterReopen(MeterLink& link, const MeterIdentity& known);

// One read of the status word (106): whether the meter answered, and its reply.
struct StatusRead {
    bool replied = false;
    QString reply;
};
StatusRead ReadStatusWord(MeterLink& link);

// Reads the status word (106) and decodes it for the main window's labels.
AlarmLabels ReadMainAlarms(MeterLink& link);

// Resets the total and the elapsed time (action 2 on parameter 57); false when the meter did not answer.
[[nodiscard]] bool ResetTotal(MeterLink& link, const WriteRecording& recording);

// The question before the reset: the total is the meter's record of the gas delivered, so the figures that
// will be lost are named, as last shown; a figure not read (empty) is left out.
QString ResetTotalQuestion(const QString& total, const QString& elapsedTime);

// Logs out of the meter: "?" in place of a password leaves it at the lowest level, whatever the reply.
void LogOut(MeterLink& link);

// The end of a session: log in at the highest level, stop a running simulation, log out with "?", in that
// order and whatever the replies; then the link is shut, so code that resumes after the log-out (a polling
// tick that was waiting) cannot reach the meter any more.
void LogOutForExit(MeterLink& link, const QString& masterPassword);
