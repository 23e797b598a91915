#pragma once

#include "cli/console_prompter.h"
#include "cli/ctl_output.h"
#include "platform/clock.h"

#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

struct AppContext;
struct ConfigMeter;
class ComPortMap;
class DesktopKeyring;
class FileSettingsStore;
class SecretKeepingSettings;
class SettingsStore;
class MeterLink;

// The program whose settings, port choice, access codes and records the tool shares.
inline const QString kProgramName = QStringLiteral("Q7300View");

// How to go on when no meter answers a scan.
inline const QString kCtlWithoutMeter = QStringLiteral("To try q7300ctl without a meter, start the simulated "
                                                       "one (q7300sim --com 3) or name a port with --port.");

// The options every command takes.
struct CtlGlobals {
    QString port; // "COM3", "3" or a device path; empty: the meter is looked for as the program does
    bool noChecksum = false;
    bool json = false;
    bool quiet = false;
    bool passwordFromInput = false; // --password -
    QString commLogPath;            // where the communication log goes at the end, if anywhere
};

// Where a port named on the command line is opened: a COM number in a port map folder.
struct PortTarget {
    int comNumber = 0;
    QString folder;
    QString error; // why the name cannot be used; empty when it can
};
// "COM7", "com7" and "7" name COM 7 of the user's port map; a device path names that device, under its
// number when the map has one, otherwise as COM 1 of a map of its own in scratch (which the caller keeps
// while the port is used).
PortTarget ResolvePortName(const QString& name, const QString& mapFolder, QTemporaryDir& scratch);

// One run of the tool against the meter: the program's settings (so the port, the checksum choice and the
// access codes are the ones the program uses), the port map, the link and the shared context the
// procedures take. Nothing touches the meter before connect().
class CtlSession {
public:
    CtlSession(CtlOutput& output, CtlGlobals globals, std::FILE* input = stdin);
    ~CtlSession();
    CtlSession(const CtlSession&) = delete;
    CtlSession& operator=(const CtlSession&) = delete;

    // What a command needs to know of the meter before it starts.
    enum class Units { Read, NotNeeded };
    // Opens the link and identifies the meter as the program's start-up does: model and version, the
    // catalogue of that version and, unless the command shows no values with units, the current units.
    CtlExit connect(Units units = Units::Read);
    // Logs in with the password from Q7300_PASSWORD or standard input (--password -); the meter is
    // logged out again when the session ends.
    CtlExit logIn();
    // The end of the session: the meter logged out when the session logged in, the communication log
    // written when asked for. FileFailed when that log could not be written.
    CtlExit finish();

    AppContext& context() { return *context_; }
    ConfigMeter meter();
    MeterLink& link();
    ConsolePrompter& prompter() { return prompter_; }
    SettingsStore& settings();
    ComPortMap& ports() { return *ports_; }
    const Clock& clock() const { return clock_; }
    const CtlGlobals& globals() const { return globals_; }
    CtlOutput& output() { return output_; }
    // The port as the user knows it: "COM5", or the device path given with --port.
    QString portName() const;

private:
    CtlExit openLink();

    CtlOutput& output_;
    CtlGlobals globals_;
    std::FILE* input_;
    ConsolePrompter prompter_;
    SystemClock clock_;
    std::unique_ptr<FileSettingsStore> settingsFile_;
    std::unique_ptr<DesktopKeyring> keyring_;
    std::unique_ptr<SecretKeepingSettings> settings_; // the file, with the master password in the keyring
    std::unique_ptr<ComPortMap> ports_;
    QTemporaryDir scratchPorts_;
    std::unique_ptr<MeterLink> link_;
    std::unique_ptr<AppContext> context_;
    bool loggedIn_ = false;
    bool finished_ = false;
};
