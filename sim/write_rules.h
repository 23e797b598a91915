#pragma once

// How the meter takes a written setting: the access level it asks for, and the limits and resolution of
// the number it keeps. A write the level does not allow is echoed but changes nothing, as on the meter.

#include <map>
#include <optional>
#include <string>

namespace sim {

class WriteRules {
public:
    WriteRules(); // the meter's own rules: every setting needs a log-in, a few are kept coarser

    // The level a write to number needs; every stored setting needs at least 1.
    int levelFor(int number) const;
    void setLevel(int number, int level);

    // Values are clamped into [low, high] and kept in steps of step (0 = as written), e.g. a step of
    // 0.012 keeps 0.5 as 0.504. Only numbers with a rule are rewritten: text settings stay as written.
    void setLimits(int number, double low, double high);
    void setStep(int number, double step);

    // A write outside [lowest, highest], or not a number, is refused: the meter keeps the value it had.
    void setAccepted(int number, double lowest, double highest);
    bool accepts(int number, const std::string& value) const;

    // The text the meter keeps for a write of value to number; the value itself when no rule applies.
    std::string stored(int number, const std::string& value) const;

private:
    struct Rule {
        std::optional<double> low;
        std::optional<double> high;
        double step = 0;
    };
    std::map<int, int> levels_;
    std::map<int, Rule> rules_;
    std::map<int, std::pair<double, double>> accepted_;
};

} // namespace sim
