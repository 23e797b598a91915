// q7300sim: a simulated Q-7300 meter on a pseudo-terminal, registered under a COM number so that the
// program can pick it in its port list.

#include "sim/command_line.h"
#include "sim/meter_simulator.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

const char kHelp[] = R"(Usage: q7300sim [options]

Runs a simulated Q-7300 meter on a new pseudo-terminal until SIGINT or SIGTERM, printing the device path
and, with --com, the COM link that names it. The link is removed on exit.

Port:
  --com N              register the meter as COM N (1-255): a link COM<N> in the port folder
  --port-dir DIR       the port folder; default $Q7300_PORT_DIR, else $XDG_CONFIG_HOME/Q7300View/ports,
                       else ~/.config/Q7300View/ports
  --no-checksum        commands and replies carry no checksum after the CR
  --baud N             pace the wire at N baud (10 bits per byte); default 0, unpaced

Meter:
  --model TEXT         model text, parameter 65 (default "Q-7300")
  --version-text TEXT  version text, parameter 23 (default "MK3 V5.21")
  --password PW=LEVEL  a password and the access level it grants (repeatable); the first use replaces
                       the default set 4093=4, 7051=3, 9264=1, ?=0
  --param N=VALUE      set parameter N (repeatable); live values given this way stay fixed; an empty
                       VALUE makes the meter answer reads with the bare echo ("R N")
  --nan N              parameter N answers "NaN" (repeatable; use --param N=Nan for the other spelling)
  --read-only N        parameter N echoes writes but keeps its value (repeatable)
  --zero-seconds S     real seconds the zero verification countdown takes (default 60)

Faults:
  Every N-th reply counts all replies the meter makes, including dropped ones; 0 = never.
  --drop-every N           drop every N-th reply
  --late-every N           send every N-th reply late
  --late-ms MS             how late (default 150)
  --bad-checksum-every N   every N-th reply carries a wrong checksum
  --split-every N          every N-th reply leaves in pieces
  --split-pieces P         how many pieces (2 or more, default 2)
  --split-gap-ms G         milliseconds between the pieces (default 20)
  --garbage-every N        every N-th reply comes after garbage bytes
  --garbage TEXT           the garbage; \r, \n, \t, \\ and \xNN stand for bytes (default \x00\xFF)
  --wrong-echo-every N     every N-th reply echoes the number after the one asked for
  --silent-every T         the meter stops answering every T seconds, the first time after T seconds
  --silent-after T         the first silence begins after T seconds instead (0 = at once); without
                           --silent-every it is the only one
  --silent-for S           each silence lasts S seconds (default 5; shorter than T)
  --vanish-every T         the port vanishes every T seconds, the first time after T seconds: the pty
                           closes and the COM link dangles
  --vanish-after T         the first vanishing begins after T seconds instead; without --vanish-every
                           it is the only one
  --vanish-for S           each lasts S seconds, then the port is back on a new pty (default 5; shorter
                           than T)
  Seconds may have decimals.

Output:
  --transcript FILE    write every line received and sent, with times, to FILE on exit
  --help               this text
  --version            the version
)";

// The first source that is set and not empty wins; an empty variable counts as unset. Without HOME
// the result is relative to the working directory: "./.config/Q7300View/ports".
std::string defaultPortDir() {
    if (const char* dir = std::getenv("Q7300_PORT_DIR"); dir && *dir)
        return dir;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
        return std::string(config) + "/Q7300View/ports";
    const char* home = std::getenv("HOME");
    return std::string(home ? home : ".") + "/.config/Q7300View/ports";
}

// Gives exit status 2 for a bad command line, while start-up failures in main() give 1.
int usageError(const std::string& message) {
    std::cerr << "q7300sim: " << message << "\nTry q7300sim --help\n";
    return 2;
}

// The silence and vanishing windows are driven from here with the simulator's own switches.
class Schedule {
    using Clock = std::chrono::steady_clock;

public:
    // Both arguments are kept by reference and must outlive the schedule. All window times count
    // in seconds from the moment of construction.
    Schedule(sim::MeterSimulator& meter, const sim::CommandLine& line)
        : meter_(meter), line_(line), start_(Clock::now()) {}

    // Brings the meter into the state the windows ask for now; returns when to look again.
    Clock::time_point apply() {
        // One clock reading serves both windows, so a single pass judges silence and vanishing at
        // the same instant.
        const double t = secondsNow();
        const bool silent = line_.silence.contains(t);
        // Only a change is passed on, so each switch and its message happen once per edge, however
        // often apply() runs.
        if (silent != silent_) {
            silent_ = silent;
            meter_.setSilent(silent);
            say(t, silent ? "the meter falls silent" : "the meter answers again");
        }
        // Seconds since start_, not a delay from now; the earlier edge of the two windows decides
        // the next look.
        double next = std::min(line_.silence.nextChange(t), line_.vanish.nextChange(t));
        const bool gone = line_.vanish.contains(t);
        // The meter's own running state is asked instead of a local flag, so after a failed
        // reappear() the next pass tries again as long as the meter is still not running.
        if (gone && meter_.isRunning()) {
            meter_.disappear();
            say(t, "the port vanishes");
        } else if (!gone && !meter_.isRunning()) {
            std::string error;
            if (meter_.reappear(&error)) {
                say(t, "the port is back on " + meter_.devicePath());
            } else {
                say(t, "the port cannot come back yet: " + error);
                // Retries after a second at the latest. With t = 12 and the next edge at 40 this
                // gives 13; an edge at 12.4 would still win.
                next = std::min(next, t + 1);
            }
        }
        // An infinite value means no further edge and cannot be converted to a clock duration, so
        // max() stands for "no deadline" and waitForSignal() tests for exactly that value.
        if (!std::isfinite(next))
            return Clock::time_point::max();
        // Adding to start_ rather than to the current time keeps the windows from drifting by the
        // time each pass takes.
        return start_ + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(next));
    }

private:
    // The steady clock does not jump when the system time is set, so the windows keep their
    // length.
    double secondsNow() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }
    static void say(double t, const std::string& what) {
        // std::endl flushes, so the message shows at once even when the output goes to a pipe or
        // file.
        std::cout << std::fixed << std::setprecision(1) << t << " s: " << what << std::endl;
    }

    sim::MeterSimulator& meter_;
    const sim::CommandLine& line_;
    const Clock::time_point start_;
    // The state last passed to the meter. It starts as false, so the first apply() calls
    // setSilent() only if a silence covers that moment.
    bool silent_ = false;
};

// The signal that ended the wait, or 0 when the time came first.
int waitForSignal(const sigset_t& signals, std::chrono::steady_clock::time_point until) {
    // Goes round again when a wait is interrupted; the time left is worked out anew each time, so
    // interruptions do not push the deadline back.
    for (;;) {
        if (until == std::chrono::steady_clock::time_point::max()) {
            int received = 0;
            if (sigwait(&signals, &received) == 0)
                return received;
            continue;
        }
        // A deadline already past becomes zero, since a negative timeout is invalid.
        // sigtimedwait() then only polls: a pending signal is still taken, otherwise it reports
        // EAGAIN at once.
        const auto left =
            std::max(std::chrono::steady_clock::duration::zero(), until - std::chrono::steady_clock::now());
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
        // Split into whole seconds and the rest: 1.5 s is 1500000000 ns, giving 1 and 500000000.
        // The nanosecond field must stay below one second.
        const timespec timeout{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
        const int received = sigtimedwait(&signals, nullptr, &timeout);
        if (received > 0)
            return received;
        // EAGAIN is the timeout; another error such as EINTR starts the next round.
        if (errno == EAGAIN)
            return 0;
    }
}

} // namespace

int main(int argc, char** argv) {
    std::string error;
    const std::optional<sim::CommandLine> parsed =
        sim::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!parsed)
        return usageError(error);
    // Refers into parsed, which lives until main() returns, so the reference that Schedule keeps
    // stays valid as well.
    const sim::CommandLine& line = *parsed;
    if (line.help) {
        std::cout << kHelp;
        return 0;
    }
    if (line.version) {
        std::cout << "q7300sim " << Q7300_VERSION << '\n';
        return 0;
    }

    // Blocked before the simulator's thread exists, so only the waits below see these.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // Closing the controlling terminal then ends the run in the same orderly way as Ctrl+C.
    sigaddset(&signals, SIGHUP);
    // Threads inherit this mask when they are created. Were a signal left unblocked, its default
    // action could end the process before meter.stop() and the transcript are reached.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    sim::MeterSimulator meter(line.options);
    // Values and read-only marks are set before start(), so the first client already finds them in
    // place.
    for (const auto& [number, value] : line.params)
        meter.setParam(number, value);
    for (int number : line.readOnly)
        meter.setReadOnly(number, true);

    if (!meter.start(&error)) {
        std::cerr << "q7300sim: cannot create the pseudo-terminal: " << error << '\n';
        return 1;
    }
    std::cout << "Q-7300 simulator on " << meter.devicePath() << '\n';
    if (line.com > 0) {
        // A folder given on the command line goes before the environment. The link is made after
        // start(), when the device path it has to name is known.
        if (!meter.registerCom(line.portDir.empty() ? defaultPortDir() : line.portDir, line.com, &error)) {
            std::cerr << "q7300sim: cannot register COM" << line.com << ": " << error << '\n';
            return 1;
        }
        std::cout << "COM" << line.com << ": " << meter.comLinkPath() << " -> " << meter.devicePath() << '\n';
    }
    std::cout << "Stop with Ctrl+C." << std::endl;

    Schedule schedule(meter, line);
    // The work is in the condition: apply() sets the meter's state and returns the deadline, and a
    // result of 0 means the deadline came, so the next pass follows. A signal number ends the
    // loop.
    while (waitForSignal(signals, schedule.apply()) == 0) {
    }
    // Stopping comes before the transcript is fetched, so the file is written from a meter that
    // has been told to end.
    meter.stop();

    if (!line.transcriptFile.empty()) {
        std::ofstream file(line.transcriptFile, std::ios::binary);
        file << sim::formatTranscript(meter.transcript());
        if (!file)
            std::cerr << "q7300sim: cannot write " << line.transcriptFile << '\n';
    }
    return 0;
}
