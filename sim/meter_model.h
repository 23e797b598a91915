#pragma once

// What the meter knows and does, apart from the wire: its parameters, the live measurement, log-in,
// the actions on parameter 57, simulation and the zero verification countdown. Not thread-safe; the
// simulator serialises every call.

#include "sim/meter_simulator.h"
#include "sim/wire_format.h"
#include "sim/write_rules.h"

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>

namespace sim {

using Clock = std::chrono::steady_clock;

class MeterModel {
public:
    static constexpr int kMaxParameter = 700;

    MeterModel(const SimOptions& options, Clock::time_point now);

    // The reply to a command, or nothing when the meter stays silent.
    std::optional<Reply> handle(const Command& command, Clock::time_point now);

    std::string read(int number, Clock::time_point now);
    void set(int number, const std::string& value, Clock::time_point now);
    void release(int number);
    void setReadOnly(int number, bool readOnly);
    WriteRules& writeRules() { return writeRules_; }

    bool checksums() const { return checksums_; }
    void setChecksums(bool on) { checksums_ = on; }
    int accessLevel() const { return level_; }
    bool simulationRunning() const { return simRunning_; }
    void failSensor(bool failed) { sensorFailed_ = failed; }

private:
    void advance(Clock::time_point now);
    void write(int number, const std::string& value, Clock::time_point now);
    void logIn(const std::string& password);
    void action(int code, Clock::time_point now);
    void changeUnit(int number, int code);
    void convertSetting(int number, double factor, double offset = 0);
    void recomputeCrc();

    double valueOf(int parameter) const;
    int flowUnitCode() const;
    double flowFactor(int code) const;  // flow in the unit of code per Nm3/h
    double totalFactor(int code) const; // total in the unit of code per Nm3
    bool tempInCelsius() const;
    double flowNow(bool noisy); // in the current flow unit
    double noise(double amplitude);
    std::optional<std::string> liveValue(int number, Clock::time_point now);
    int zeroCountdown(Clock::time_point now);
    Clock::time_point zeroNow(Clock::time_point now) const { return zeroClock_ ? zeroClock_() : now; }

    std::map<int, std::string> store_;
    std::map<int, std::string> pinned_;
    std::set<int> readOnly_;
    WriteRules writeRules_;
    std::map<std::string, int> passwords_;
    int userPasswordLevel_ = 2;
    bool checksums_ = true;
    int level_ = 0;
    int simWord_ = 0;
    bool simRunning_ = false;
    bool zeroRunning_ = false;
    Clock::time_point zeroStart_;
    double zeroSeconds_ = 60;
    std::function<Clock::time_point()> zeroClock_;
    bool sensorFailed_ = false;
    double totalNm3_ = 0;
    double elapsedHours_ = 0;
    Clock::time_point last_;
    std::mt19937 rng_{7300};
};

// The parameter values a meter leaves the factory with, version and model texts included.
std::map<int, std::string> defaultParameters(const SimOptions& options);
std::string defaultVersionText();

// Locale-independent number texts: the meter always writes a point.
std::string numberText(double value, int decimals);
std::string shortNumberText(double value); // up to 6 significant digits, no trailing zeros
bool parseNumber(const std::string& text, double& value);

} // namespace sim
