#include "sim/meter_model.h"

#include "sim/bus_rules.h"

#include <algorithm>
#include <cmath>

namespace sim {

namespace {

// Flow unit per Nm3/h (mass units per kg/h) for each flow unit code; 12 to 14 are unused codes.
constexpr double kFlowFactors[28] = {0.588577791,
                                     35.31466746,
                                     1,
                                     0.016666666,
                                     1,
                                     0.016666666,
                                     0.00027777777,
                                     2.204622622,
                                     0.0367437,
                                     0.00061239517,
                                     1000,
                                     16.66666666,
                                     0,
                                     0,
                                     0,
                                     0.00084755203,
                                     52.91094293,
                                     16.66666666,
                                     0.27777777,
                                     0.84755202,
                                     1,
                                     0.001,
                                     24,
                                     5.8857779E-07,
                                     847.55199,
                                     0.84755202,
                                     0.016666666,
                                     24};
// Seconds in the time base of each flow unit (per minute, hour, second or day).
constexpr double kTimeBase[28] = {60,   3600, 3600,  60, 3600,  60,    1,     3600, 60, 1,
                                  3600, 60,   60,    60, 60,    86400, 86400, 60,   1,  86400,
                                  3600, 3600, 86400, 60, 86400, 86400, 60,    86400};
constexpr int kMassCodes[] = {4, 5, 6, 7, 8, 9, 16, 21};
constexpr int kInchCodes[] = {0, 1, 7, 8, 9, 12, 13, 14, 15, 16, 19, 23, 24, 25};
// Pressure unit codes 0 mmHg, 1 psia, 2 bara, in bar.
constexpr double kBarPerUnit[3] = {0.00133322, 0.0689476, 1};

// 125 SCFM of air: a mid-range reading for the default 4" line.
constexpr double kNominalFlowNm3h = 125.0 / 0.588577791;
constexpr double kNominalTempC = 21.94;
constexpr double kNominalCsvVolts = 1.23456;

// Values the meter computes rather than stores; a setParam pins them.
constexpr int kComputed[] = {0, 7, 8, 9, 11, 12, 15, 17, 20, 21, 24, 57, 100, 101, 234, 241, 268};

template <typename Range> bool contains(const Range& range, int value) {
    return std::find(std::begin(range), std::end(range), value) != std::end(range);
}

// Status word bits of a failed sensor.
constexpr long long kSensorOutOfRange = 1 << 5;
constexpr long long kBridgeShutdown = 1 << 13;

// The gas codes the meter knows: the pure gases, 9 (an older mix code) and 250 (a mix).
bool knownGasCode(double code) {
    return code == std::floor(code) && ((code >= 0 && code <= 11) || code == 250);
}

bool inchCode(int code) {
    return contains(kInchCodes, code);
}

// The data that the meter's CRC covers: its configuration and calibration, not the live values.
bool critical(int number) {
    return (number >= 22 && number <= 56) || (number >= 102 && number <= 105) || number == 231 ||
           (number >= 436 && number <= 475) || (number >= 496 && number <= 513);
}

} // namespace

MeterModel::MeterModel(const SimOptions& options, Clock::time_point now)
    : store_(defaultParameters(options)), passwords_(options.passwords),
      userPasswordLevel_(options.userPasswordLevel), checksums_(options.checksums),
      zeroSeconds_(options.zeroCountdownSeconds > 0 ? options.zeroCountdownSeconds : 0.001),
      zeroClock_(options.zeroClock), last_(now) {
    if (passwords_.empty())
        passwords_ = {{"4093", 4}, {"7051", 3}, {"9264", 1}, {"?", 0}};
    recomputeCrc();
}

std::optional<Reply> MeterModel::handle(const Command& command, Clock::time_point now) {
    if (command.number > kMaxParameter)
        return std::nullopt;
    Reply reply{command.letter, command.number, {}};
    if (command.letter == 'R') {
        reply.value = read(command.number, now);
    } else {
        write(command.number, command.value, now);
        reply.value = command.value;
    }
    return reply;
}

void MeterModel::advance(Clock::time_point now) {
    if (now <= last_)
        return;
    const double hours = std::chrono::duration<double>(now - last_).count() / 3600.0;
    last_ = now;
    elapsedHours_ += hours;
    totalNm3_ += flowNow(false) / flowFactor(flowUnitCode()) * hours;
}

std::string MeterModel::read(int number, Clock::time_point now) {
    advance(now);
    if (const auto pin = pinned_.find(number); pin != pinned_.end())
        return pin->second;
    if (auto live = liveValue(number, now))
        return *live;
    const auto stored = store_.find(number);
    return stored != store_.end() ? stored->second : "0";
}

void MeterModel::set(int number, const std::string& value, Clock::time_point now) {
    advance(now);
    double v = 0;
    const bool numeric = parseNumber(value, v);
    if (!contains(kComputed, number)) {
        store_[number] = value;
        return;
    }
    if (numeric && (number == 17 || number == 20 || number == 21 || number == 100 || number == 241)) {
        pinned_.erase(number);
        if (number == 17)
            level_ = static_cast<int>(v);
        else if (number == 20)
            totalNm3_ = v / totalFactor(flowUnitCode());
        else if (number == 21)
            elapsedHours_ = v;
        else if (number == 100)
            simWord_ = static_cast<int>(v) & 127, simRunning_ = (static_cast<int>(v) & 128) != 0;
        else
            checksums_ = v == 0;
        return;
    }
    pinned_[number] = value;
}

void MeterModel::release(int number) {
    pinned_.erase(number);
}

void MeterModel::setReadOnly(int number, bool readOnly) {
    if (readOnly)
        readOnly_.insert(number);
    else
        readOnly_.erase(number);
}

void MeterModel::write(int number, const std::string& value, Clock::time_point now) {
    advance(now);
    double v = 0;
    const bool numeric = parseNumber(value, v);
    switch (number) {
    case 24:
        logIn(value);
        return;
    case 57:
        if (numeric)
            action(static_cast<int>(std::lround(v)), now);
        return;
    case 100:
        // The enable word; bit 128 belongs to the meter and is set by the start action only.
        if (numeric)
            simWord_ = static_cast<int>(std::lround(v)) & 127;
        return;
    case 241:
        if (numeric)
            checksums_ = v == 0;
        return;
    default:
        break;
    }
    if (readOnly_.count(number) || contains(kComputed, number) || number == 106 || number == 266 ||
        level_ < writeRules_.levelFor(number) || !writeRules_.accepts(number, value))
        return;
    if (busWriteRefused(store_, number, value))
        return;
    if (number == 22 || number == 36 || number == 38) {
        if (numeric)
            changeUnit(number, static_cast<int>(std::lround(v)));
        return;
    }
    if (number == 28 && !(numeric && knownGasCode(v)))
        return;
    store_[number] = writeRules_.stored(number, value);
}

void MeterModel::logIn(const std::string& password) {
    int level = 0;
    if (const auto known = passwords_.find(password); known != passwords_.end())
        level = known->second;
    if (!password.empty() && password == store_[42])
        level = std::max(level, userPasswordLevel_);
    level_ = level;
}

void MeterModel::action(int code, Clock::time_point now) {
    switch (code) {
    case 2:
        totalNm3_ = 0;
        elapsedHours_ = 0;
        break;
    case 3:
        simRunning_ = true;
        break;
    case 4:
        simRunning_ = false;
        break;
    case 159:
        recomputeCrc();
        break;
    case 173:
        zeroRunning_ = true;
        zeroStart_ = zeroNow(now);
        break;
    case 174:
        zeroRunning_ = false;
        break;
    default:
        break;
    }
}

// The meter keeps its settings in the selected units, so a unit change converts what depends on it.
void MeterModel::changeUnit(int number, int code) {
    if (number == 22) {
        if (code < 0 || code > 27 || kFlowFactors[code] == 0)
            return;
        const int old = flowUnitCode();
        const double ratio = flowFactor(code) / flowFactor(old);
        for (int setting : {29, 44, 45, 102, 103})
            convertSetting(setting, ratio);
        if (valueOf(31) == 0) {
            convertSetting(25, ratio);
            convertSetting(26, ratio);
        }
        if (inchCode(old) != inchCode(code))
            convertSetting(32, inchCode(code) ? 1 / 25.4 : 25.4);
    } else if (number == 38) {
        if (code < 0 || code > 1)
            return;
        if (code != (tempInCelsius() ? 1 : 0)) {
            const double factor = code == 1 ? 1 / 1.8 : 1.8;
            const double offset = code == 1 ? -32 / 1.8 : 32;
            for (int setting : {27, 37, 46, 104, 105})
                convertSetting(setting, factor, offset);
            if (valueOf(31) == 1) {
                convertSetting(25, factor, offset);
                convertSetting(26, factor, offset);
            }
        }
    } else {
        if (code < 0 || code > 2)
            return;
        const int old = std::clamp(static_cast<int>(valueOf(36)), 0, 2);
        convertSetting(35, kBarPerUnit[old] / kBarPerUnit[code]);
    }
    store_[number] = std::to_string(code);
}

void MeterModel::convertSetting(int number, double factor, double offset) {
    double v = 0;
    if (parseNumber(store_[number], v))
        store_[number] = shortNumberText(v * factor + offset);
}

void MeterModel::recomputeCrc() {
    unsigned crc = 0xFFFF;
    for (const auto& [number, value] : store_) {
        if (!critical(number))
            continue;
        const std::string item = std::to_string(number) + '=' + value + '\n';
        for (char c : item) {
            crc ^= static_cast<unsigned>(static_cast<unsigned char>(c)) << 8;
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc & 0x8000) ? ((crc << 1) ^ 0x1021) & 0xFFFF : (crc << 1) & 0xFFFF;
        }
    }
    // Each firmware family keeps its CRC at its own number.
    for (int number : {134, 215, 217})
        store_[number] = std::to_string(crc);
}

double MeterModel::valueOf(int parameter) const {
    const auto stored = store_.find(parameter);
    double v = 0;
    if (stored == store_.end() || !parseNumber(stored->second, v))
        return 0;
    return v;
}

int MeterModel::flowUnitCode() const {
    const int code = static_cast<int>(valueOf(22));
    return code >= 0 && code <= 27 ? code : 0;
}

double MeterModel::flowFactor(int code) const {
    if (code < 0 || code > 27 || kFlowFactors[code] == 0)
        code = 0;
    const double density = valueOf(43) > 0 ? valueOf(43) : 1.2047;
    return kFlowFactors[code] * (contains(kMassCodes, code) ? density : 1);
}

double MeterModel::totalFactor(int code) const {
    if (code < 0 || code > 27 || kFlowFactors[code] == 0)
        code = 0;
    return flowFactor(code) * 3600 / kTimeBase[code];
}

bool MeterModel::tempInCelsius() const {
    return valueOf(38) == 1;
}

double MeterModel::noise(double amplitude) {
    return std::uniform_real_distribution<double>(-amplitude, amplitude)(rng_);
}

double MeterModel::flowNow(bool noisy) {
    double v = 0;
    if (const auto pin = pinned_.find(0); pin != pinned_.end())
        return parseNumber(pin->second, v) ? v : 0;
    if (simRunning_ && (simWord_ & 2))
        return valueOf(45);
    const double flow = kNominalFlowNm3h * flowFactor(flowUnitCode()) * (1 + (noisy ? noise(0.003) : 0));
    return flow < valueOf(29) ? 0 : flow;
}

int MeterModel::zeroCountdown(Clock::time_point now) {
    if (!zeroRunning_)
        return 0;
    const double elapsed = std::chrono::duration<double>(zeroNow(now) - zeroStart_).count();
    if (elapsed >= zeroSeconds_) {
        zeroRunning_ = false;
        return 0;
    }
    return static_cast<int>(std::ceil(std::max(0.0, valueOf(263)) * (1 - elapsed / zeroSeconds_)));
}

std::optional<std::string> MeterModel::liveValue(int number, Clock::time_point now) {
    const int code = flowUnitCode();
    switch (number) {
    case 0:
        if (simRunning_ && (simWord_ & 2))
            return store_[45];
        return numberText(flowNow(true), 3);
    case 7:
    case 8: {
        const double diameter = valueOf(32) * (inchCode(code) ? 0.0254 : 0.001);
        const double area = diameter * diameter * 3.14159265 / 4;
        const double metresPerHour = area > 0 ? flowNow(true) / flowFactor(code) / area : 0;
        if (number == 8)
            return numberText(metresPerHour, 2);
        return numberText(metresPerHour * (inchCode(code) ? 3.28084 : 1) * kTimeBase[code] / 3600, 2);
    }
    case 9: {
        const double span = valueOf(25) - valueOf(26);
        const double fraction = span != 0 ? (flowNow(false) - valueOf(26)) / span : 0;
        return numberText(std::clamp(4 + 16 * fraction, 3.8, 20.5), 3);
    }
    case 11: {
        const double maxFlow = valueOf(44);
        return numberText(maxFlow > 0 ? std::max(0.0, flowNow(false) / maxFlow * valueOf(30)) : 0, 2);
    }
    case 12: {
        if (simRunning_ && (simWord_ & 4))
            return store_[46];
        const double celsius = kNominalTempC + noise(0.05);
        return numberText(tempInCelsius() ? celsius : celsius * 1.8 + 32, 2);
    }
    case 15:
    case 234:
        if (simRunning_ && (simWord_ & 1))
            return store_[58];
        return numberText(kNominalCsvVolts + noise(0.0005), 5);
    case 17:
        return std::to_string(level_);
    case 20:
        return numberText(totalNm3_ * totalFactor(code), 3);
    case 21:
        return numberText(elapsedHours_, 5);
    case 24: // passwords are never read back
    case 57: // actions run at once; nothing stays in the register
        return "0";
    case 100:
        return std::to_string(simWord_ | (simRunning_ ? 128 : 0));
    case 101:
        return numberText(kNominalTempC + 273.15 + noise(0.05), 2);
    case 106: {
        double base = 0;
        const std::string& word = store_[106];
        if (!(simRunning_ || sensorFailed_) || !parseNumber(word, base) || base != std::floor(base))
            return word;
        long long bits = static_cast<long long>(base);
        if (simRunning_)
            bits |= 256;
        if (sensorFailed_)
            bits |= kSensorOutOfRange | kBridgeShutdown;
        return std::to_string(bits);
    }
    case 241:
        return checksums_ ? "0" : "1";
    case 268:
        return std::to_string(zeroCountdown(now));
    default:
        return std::nullopt;
    }
}

} // namespace sim
