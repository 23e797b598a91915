#pragma once

#include <QString>

class MeterLink;
class Prompter;
class SettingsStore;

// Who the meter thinks we are, kept for the whole run.
struct AccessState {
    QString CurrentPassword; // empty until the first entry; "-" after the meter rejected it
    qint32 AccessLevel = 0;  // as the meter reported after the last log-in
    bool FactoryMode = false;
    bool EngineeringMode = false;
    qint32 ConfigAccessMode = 0; // 0 while Configure checks, 3 opened with the master password, else 1
};

// The password entry and log-in in front of every action that changes the meter.
class AccessControl {
public:
    static constexpr qint32 kMasterAccess = 3;
    static constexpr qint32 kOtherAccess = 1;

    AccessControl(MeterLink& link, Prompter& prompter, const SettingsStore& settings, AccessState& state);

    // Asks for a password when none is held, turns an entry code into the master password, logs in and
    // reads the granted level; true when the user may go on.
    bool EnterAndCheckPassword();
    // Asks only when no accepted password is held.
    bool passGate();
    bool currentIsMasterPassword() const;
    // No accepted password is held (none given yet, or the meter rejected it).
    bool holdsNoPassword() const;

private:
    MeterLink& link_;
    Prompter& prompter_;
    const SettingsStore& settings_;
    AccessState& state_;
};
