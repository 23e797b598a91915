// q7300sim: a simulated Q-7300 meter on a pseudo-terminal, registered under a COM number so that the
// program can pick it in its port list.

#include "sim/meter_simulator.h"

#include <algorithm>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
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
  --baud N             pace the wire at N baud (10 bits per byte); default unpaced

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
  --drop-every N       drop every N-th reply
  --late-every N       send every N-th reply late
  --late-ms MS         how late (default 150)

Output:
  --transcript FILE    write every line received and sent, with times, to FILE on exit
  --help               this text
)";

bool toInt(std::string_view text, int& value) {
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

bool toDouble(const std::string& text, double& value) {
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && end && *end == '\0';
}

// "N=VALUE" with a numeric N.
bool splitAssignment(const std::string& text, std::string& left, std::string& right) {
    const std::size_t eq = text.find('=');
    if (eq == std::string::npos || eq == 0)
        return false;
    left = text.substr(0, eq);
    right = text.substr(eq + 1);
    return true;
}

std::string defaultPortDir() {
    if (const char* dir = std::getenv("Q7300_PORT_DIR"); dir && *dir)
        return dir;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
        return std::string(config) + "/Q7300View/ports";
    const char* home = std::getenv("HOME");
    return std::string(home ? home : ".") + "/.config/Q7300View/ports";
}

int usageError(const std::string& message) {
    std::cerr << "q7300sim: " << message << "\nTry q7300sim --help\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    sim::SimOptions options;
    std::vector<std::pair<int, std::string>> params;
    std::vector<int> readOnly;
    int com = 0;
    std::string portDir;
    std::string transcriptFile;

    const std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << kHelp;
            return 0;
        }
        if (arg == "--no-checksum") {
            options.checksums = false;
            continue;
        }
        static const std::vector<std::string> withValue = {
            "--com",        "--port-dir",   "--baud",    "--model",     "--version-text",
            "--password",   "--param",      "--nan",     "--read-only", "--zero-seconds",
            "--drop-every", "--late-every", "--late-ms", "--transcript"};
        if (std::find(withValue.begin(), withValue.end(), arg) == withValue.end())
            return usageError("unknown option: " + arg);
        if (i + 1 >= args.size())
            return usageError(arg + " needs a value");
        const std::string& value = args[++i];
        std::string left;
        std::string right;
        int n = 0;
        if (arg == "--com") {
            if (!toInt(value, com) || com < 1 || com > 255)
                return usageError("--com takes a number from 1 to 255");
        } else if (arg == "--port-dir") {
            portDir = value;
        } else if (arg == "--baud") {
            if (!toInt(value, options.paceBaud) || options.paceBaud < 0)
                return usageError("--baud takes a positive number");
        } else if (arg == "--model") {
            options.modelText = value;
        } else if (arg == "--version-text") {
            options.versionText = value;
        } else if (arg == "--password") {
            if (!splitAssignment(value, left, right) || !toInt(right, n))
                return usageError("--password takes PW=LEVEL");
            options.passwords[left] = n;
        } else if (arg == "--param") {
            if (!splitAssignment(value, left, right) || !toInt(left, n))
                return usageError("--param takes N=VALUE");
            params.emplace_back(n, right);
        } else if (arg == "--nan") {
            if (!toInt(value, n))
                return usageError("--nan takes a parameter number");
            params.emplace_back(n, "NaN");
        } else if (arg == "--read-only") {
            if (!toInt(value, n))
                return usageError("--read-only takes a parameter number");
            readOnly.push_back(n);
        } else if (arg == "--zero-seconds") {
            if (!toDouble(value, options.zeroCountdownSeconds) || options.zeroCountdownSeconds <= 0)
                return usageError("--zero-seconds takes a positive number");
        } else if (arg == "--drop-every") {
            if (!toInt(value, options.dropEvery) || options.dropEvery < 0)
                return usageError("--drop-every takes a number");
        } else if (arg == "--late-every") {
            if (!toInt(value, options.lateEvery) || options.lateEvery < 0)
                return usageError("--late-every takes a number");
        } else if (arg == "--late-ms") {
            if (!toInt(value, options.lateMs) || options.lateMs < 0)
                return usageError("--late-ms takes a number");
        } else if (arg == "--transcript") {
            transcriptFile = value;
        }
    }

    // Blocked before the simulator's thread exists, so only sigwait below sees these.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    sim::MeterSimulator meter(options);
    for (const auto& [number, value] : params)
        meter.setParam(number, value);
    for (int number : readOnly)
        meter.setReadOnly(number, true);

    std::string error;
    if (!meter.start(&error)) {
        std::cerr << "q7300sim: cannot create the pseudo-terminal: " << error << '\n';
        return 1;
    }
    std::cout << "Q-7300 simulator on " << meter.devicePath() << '\n';
    if (com > 0) {
        if (!meter.registerCom(portDir.empty() ? defaultPortDir() : portDir, com, &error)) {
            std::cerr << "q7300sim: cannot register COM" << com << ": " << error << '\n';
            return 1;
        }
        std::cout << "COM" << com << ": " << meter.comLinkPath() << " -> " << meter.devicePath() << '\n';
    }
    std::cout << "Stop with Ctrl+C." << std::endl;

    int received = 0;
    sigwait(&signals, &received);
    meter.stop();

    if (!transcriptFile.empty()) {
        std::ofstream file(transcriptFile, std::ios::binary);
        file << sim::formatTranscript(meter.transcript());
        if (!file)
            std::cerr << "q7300sim: cannot write " << transcriptFile << '\n';
    }
    return 0;
}
