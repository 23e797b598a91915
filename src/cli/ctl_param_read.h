#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

struct ConfigMeter;
struct Catalogue;

// One parameter as the tool reports it: the meter's reply, and its value formatted by the catalogue with
// its unit, as the service list shows it.
struct CtlParamRead {
    int number = 0;
    bool replied = false;
    QString reply;
    QString name; // the catalogue's name; empty for a number the catalogue does not know
    QString text; // formatted with its unit; "no_resp/" without a reply
    QString unit;
    QString value; // the value as the meter gave it (after the reply's second blank)

    QJsonObject json() const;
};

CtlParamRead ReadCtlParam(const ConfigMeter& meter, const Catalogue& catalogue, int number);

// A number in the meter's form ("0.5", "-3", "1e-1"), whatever the locale; nothing unless the whole text
// (blanks around it aside) is one.
std::optional<double> MeterNumber(const QString& text);

// The protocol numbers parameters from 0 to this; the catalogue describes the first Catalogue::kParamSlots,
// and the backup holds some beyond them.
inline constexpr int kLastProtocolParam = 700;

// A parameter number as typed: a whole number from 0 to kLastProtocolParam.
bool ParseParamNumber(const QString& text, int& number);

// Whether what the meter kept stands for what was written, by the restore's rule (BackupValuesMatch):
// a number within 1 % (exactly 0 for 0), a text as it was sent.
bool KeptAsWritten(const QString& written, const QString& kept);
