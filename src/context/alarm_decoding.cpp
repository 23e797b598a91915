#include "context/alarm_decoding.h"

#include "link/reply_fields.h"
#include "util/leading_number.h"

#include <array>
#include <cmath>

namespace {

struct BitText {
    const char* main;
    const char* config;
};

// Bit n of the status word; the last entry stands for every bit from 15 up.
constexpr std::array<BitText, 16> kBitTexts{{
    {"System Initializing", "System Initializing"},
    {"Flow is over high limit", "Flow over high limit"},
    {"Flow is below low limit", "Flow below low limit"},
    {"Temperature is over high limit", "Temperature over high limit"},
    {"Temperature is below low limit", "Temperature below low limit"},
    {"Sensor is out of range", "Sensor out of range"},
    {"Gas mix is not 100%", "Gas mix error"},
    {"Check settings", "Check settings"},
    {"In simulation mode", "In simulation mode"},
    {"Frequency output is out of range", "Frequency output out of range"},
    {"4-20 mA flow rate is out of range", "4-20 mA flow rate out of range"},
    {"4-20 mA temperature is out of range", "4-20 mA temperature out of range"},
    {"Meter is Busy", "Meter Busy"},
    {"Sensor Bridge Shutdown", "Sensor Bridge Shutdown"},
    {"Corrupted Database Error", "Database Error"},
    {"Error Detected with Total", "Error with Total"},
}};

constexpr int kTopBit = 15;

QString BitLabel(int bit, AlarmWording wording) {
    const BitText& t = kBitTexts[static_cast<size_t>(bit)];
    return QString::fromLatin1(wording == AlarmWording::Main ? t.main : t.config);
}

} // namespace

int AlarmLabelCount(AlarmWording wording) {
    return wording == AlarmWording::Main ? 4 : 6;
}

QStringList StatusAlarmTexts(const QString& reply, AlarmWording wording) {
    if (reply == QLatin1String("R 106 0") || reply.contains(QLatin1String("None")))
        return {QStringLiteral("No alarms")};
    bool isNumber = false;
    const double number = ReplyText(reply, 6).trimmed().toDouble(&isNumber);
    // Beyond the range of whole numbers the word cannot be read bit by bit.
    constexpr double kLimit = 9.2e18;
    if (!isNumber || !std::isfinite(number) || std::fabs(number) >= kLimit)
        return {QStringLiteral("Unknown alarm")};
    // Negative words are read in two's complement, as the meter sends a signed status. A word of 32768 or
    // more does not fit the main window's 16 bits; it shows the bits that are set like any other word.
    const long long value = RoundHalfEven(number);
    QStringList all;
    for (int bit = 0; bit < kTopBit; ++bit)
        if ((static_cast<unsigned long long>(value) >> bit) & 1U)
            all << BitLabel(bit, wording);
    if (value < 0 || value >= (1LL << kTopBit))
        all << BitLabel(kTopBit, wording);
    return all;
}

AlarmLabels DecodeAlarms(bool replied, const QString& reply, AlarmWording wording) {
    AlarmLabels out;
    out.replied = replied;
    if (!replied)
        return out;
    const QStringList all = StatusAlarmTexts(reply, wording);
    const int room = AlarmLabelCount(wording);
    out.texts = all.mid(0, room);
    // The main window drops the texts it has no label for; the configuration window says so.
    if (wording == AlarmWording::Config && all.size() > room)
        out.overflowMessage =
            QStringLiteral("Alarm label issue:") + QStringLiteral("Label %1 does not exist").arg(room + 1);
    return out;
}

void ApplyAlarmLabels(const AlarmLabels& alarms, QStringList& labels) {
    if (!alarms.replied) {
        if (!labels.isEmpty())
            labels[0] = QStringLiteral("No response");
        return;
    }
    for (qsizetype i = 0; i < labels.size(); ++i)
        labels[i] = i < alarms.texts.size() ? alarms.texts.at(i) : QString();
}
