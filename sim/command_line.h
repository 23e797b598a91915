#pragma once

// What q7300sim is asked to do by its arguments, read apart from main() so that the reading can be
// checked without starting a meter.

#include "sim/meter_simulator.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sim {

// Stretches of time, in seconds since the start, in which something is off: the first begins at
// `after` (when set) or else at `every`, each lasts `length`, and they come back every `every` seconds
// (only once when every is 0).
struct RecurringWindow {
    double after = -1; // < 0: not set
    double every = 0;
    double length = 5;

    bool enabled() const { return after >= 0 || every > 0; }
    bool contains(double t) const;
    // The first moment after t at which contains() changes; infinity when it never does again.
    double nextChange(double t) const;
};

struct CommandLine {
    SimOptions options;
    std::vector<std::pair<int, std::string>> params;
    std::vector<int> readOnly;
    int com = 0;
    std::string portDir;
    std::string transcriptFile;
    RecurringWindow silence;
    RecurringWindow vanish;
    bool help = false;
    bool version = false;
};

// The arguments after the program name; nothing, with a message for the user in error, when one of
// them is unknown, lacks its value or has a value that makes no sense.
std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& args, std::string& error);

// Text typed on a command line with "\r", "\n", "\t", "\\" and "\xNN" standing for the bytes they
// name; nothing when an escape is unknown or unfinished.
std::optional<std::string> decodeEscapes(const std::string& text);

} // namespace sim
