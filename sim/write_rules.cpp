#include "sim/write_rules.h"

#include "sim/meter_model.h"

#include <algorithm>
#include <cmath>

namespace sim {

WriteRules::WriteRules() {
    // The damping filter runs from 0.1 to 1 second in tenths; the pulse width in 5 ms steps from 5 ms.
    setLimits(300, 0.1, 1.0);
    setStep(300, 0.1);
    setLimits(116, 5, 1000);
    setStep(116, 5);
    // The correction curve: 20 points, each a velocity and a correction in percent.
    for (int point = 0; point < 20; ++point) {
        setAccepted(436 + 2 * point, 0, 300);
        setAccepted(437 + 2 * point, -50, 50);
    }
    setAccepted(32, 0, 10000); // pipe inside diameter
    setAccepted(41, 0, 1000);  // divisor of the volumetric units
    // The simulated flow, temperature and sensor signal take any number, but only a number.
    for (int number : {45, 46, 58})
        setAccepted(number, -1e9, 1e9);
    // Gas percentages are kept to a thousandth of a percent.
    for (int base : {184, 496}) {
        for (int i = 0; i < 12; ++i) {
            setLimits(base + i, 0, 100);
            setStep(base + i, 0.001);
        }
    }
}

int WriteRules::levelFor(int number) const {
    const auto found = levels_.find(number);
    return found != levels_.end() ? found->second : 1;
}

void WriteRules::setLevel(int number, int level) {
    levels_[number] = level;
}

void WriteRules::setLimits(int number, double low, double high) {
    rules_[number].low = low;
    rules_[number].high = high;
}

void WriteRules::setStep(int number, double step) {
    rules_[number].step = step;
}

void WriteRules::setAccepted(int number, double lowest, double highest) {
    accepted_[number] = {lowest, highest};
}

bool WriteRules::accepts(int number, const std::string& value) const {
    const auto found = accepted_.find(number);
    if (found == accepted_.end())
        return true;
    double v = 0;
    return parseNumber(value, v) && v >= found->second.first && v <= found->second.second;
}

std::string WriteRules::stored(int number, const std::string& value) const {
    const auto found = rules_.find(number);
    double v = 0;
    if (found == rules_.end() || !parseNumber(value, v))
        return value;
    const Rule& rule = found->second;
    if (rule.step > 0)
        v = std::round(v / rule.step) * rule.step;
    if (rule.low)
        v = std::max(v, *rule.low);
    if (rule.high)
        v = std::min(v, *rule.high);
    return shortNumberText(v);
}

} // namespace sim
