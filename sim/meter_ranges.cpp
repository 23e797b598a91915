#include "sim/meter_model.h"

namespace sim {

namespace {

struct Range {
    double lowest;
    double highest;
};

// The correction curve: point k has its velocity at 436 + 2(k - 1) and its correction in percent after it.
bool curveVelocity(int number) {
    return number >= 436 && number <= 474 && number % 2 == 0;
}
bool curveCorrection(int number) {
    return number >= 437 && number <= 475 && number % 2 == 1;
}

std::optional<Range> rangeOf(int number) {
    if (curveVelocity(number))
        return Range{0, 300};
    if (curveCorrection(number))
        return Range{-50, 50};
    switch (number) {
    case 32: // pipe inside diameter
        return Range{0, 10000};
    case 41: // divisor of the volumetric units
        return Range{0, 1000};
    case 45: // simulated flow, temperature and sensor signal
    case 46:
    case 58:
        return Range{-1e9, 1e9};
    default:
        return std::nullopt;
    }
}

} // namespace

// The meter keeps a value it cannot take as it was and still echoes the write; the program sees the
// refusal only when it reads the value back.
bool acceptsValue(int number, const std::string& value) {
    const std::optional<Range> range = rangeOf(number);
    if (!range)
        return true;
    double v = 0;
    return parseNumber(value, v) && v >= range->lowest && v <= range->highest;
}

} // namespace sim
