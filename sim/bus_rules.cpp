/*
 * Decides from the stored parameters whether a write to a bus setting is turned down.
 * busWriteRefused reads the present bus type from 125, and for a change of type the option bits
 * from 247, then tests the new value by its parameter. It changes nothing itself, so the bus type
 * must be stored before the settings that depend on it.
 */
#include "sim/bus_rules.h"

#include "sim/meter_model.h"

#include <cmath>
#include <optional>

namespace sim {

namespace {

enum BusType { kNone = 0, kModbus = 1, kHart = 4, kBacnet = 5 };

// Option bits (247): 1 puts the pulse and digital outputs where the RS-485 bus would be; 4 adds HART.
constexpr int kPulseBoard = 1;
constexpr int kHartBoard = 4;

std::optional<long long> whole(const std::string& text) {
    double v = 0;
    // NaN fails the comparison with its floor, and the bound of 1e12 keeps the cast within long
    // long.
    if (!parseNumber(text, v) || v != std::floor(v) || std::fabs(v) > 1e12)
        return std::nullopt;
    return static_cast<long long>(v);
}

long long stored(const std::map<int, std::string>& store, int number) {
    const auto found = store.find(number);
    const auto value = found == store.end() ? std::nullopt : whole(found->second);
    // A parameter that is absent or not a whole number counts as 0: no bus, no options.
    return value.value_or(0);
}

bool inRange(const std::optional<long long>& v, long long low, long long high) {
    return v && *v >= low && *v <= high;
}

bool busTypeFitted(long long type, long long options) {
    switch (type) {
    case kNone:
        return true;
    case kModbus:
    case kBacnet:
        return (options & kPulseBoard) == 0;
    case kHart:
        return (options & kHartBoard) != 0;
    default:
        return false;
    }
}

} // namespace

bool busWriteRefused(const std::map<int, std::string>& store, int number, const std::string& value) {
    const long long bus = stored(store, 125);
    const std::optional<long long> v = whole(value);
    switch (number) {
    case 125:
        return !v || !busTypeFitted(*v, stored(store, 247));
    case 121:
        // Modbus runs at 19200 baud and below (codes 0 to 4), BACnet MS/TP at 9600 and above.
        if (bus == kModbus)
            return !inRange(v, 0, 4);
        // Codes 0, 1 and 5 to 8 pass. The range test comes first, so v holds a value when it is
        // read.
        if (bus == kBacnet)
            return !inRange(v, 0, 8) || (*v >= 2 && *v <= 4);
        return true;
    case 122:
        return bus != kModbus || !inRange(v, 0, 2);
    case 39:
        return bus != kModbus || !inRange(v, 1, 247);
    case 280:
        return bus != kBacnet || !inRange(v, 0, 127);
    case 281:
        return bus != kBacnet || !inRange(v, 1, 127);
    case 282:
        return bus != kBacnet || value.empty();
    case 283:
        return bus != kBacnet || !inRange(v, 0, 4194302);
    case 419:
        return bus != kHart || !inRange(v, 0, 63);
    default:
        return false;
    }
}

} // namespace sim
