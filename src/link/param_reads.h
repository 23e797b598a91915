#pragma once

#include "link/meter_units.h"

#include <QString>

struct Catalogue;
class MeterLink;
class Prompter;

// Reads of single parameters as numbers or as display texts with their units, and the refresh of the
// meter's current units. Each read is one transaction; failures come back as values (-1e9, "no_resp/",
// "????"), and each caller decides what to show.
// Whether a text from ReadParamText is one of its failure texts rather than a value the meter gave.
bool IsFailedReadText(const QString& text);

class ParamReader {
public:
    static constexpr double kReadFailed = -1e9;

    ParamReader(MeterLink& link, Prompter& prompter, const Catalogue& catalogue);

    // The number after the reply's second blank, or kReadFailed.
    double ReadParamValue(int number);
    // The value formatted by the display row's pattern with the row's unit appended, the text as received
    // for a text parameter, "no_resp/" without a reply, "????" for a reply without a value, or "NaN" when
    // the meter marks the value as not a number. meterValue, when given, receives the number as the meter
    // gave it, before the display pattern rounds it.
    QString ReadParamText(int number, int displayRow, double* meterValue = nullptr);
    // ReadParamText's number re-formatted by its magnitude, without unit ("0.00000" after a failure).
    QString ReadParamScaled(int number, int displayRow);
    // Reads the flow, temperature and pressure unit codes; a failed read or a code outside the tables leaves
    // that unit as it was.
    void RefreshUnitNames();
    // The same reads without the wait in front, which lets a write made just before settle: for a session
    // that has written nothing yet.
    void ReadUnitNames();

    const CurrentUnits& units() const { return units_; }

    // The NaN question for a reply that holds "NaN", unless the user has switched it off; other windows'
    // reads ask it through here too, so one answer counts for the whole program.
    void askAboutNan(int number, const QString& reply);

    // The user has switched the NaN question off for the rest of the run.
    bool NanWarningOff = false;

private:
    QString unitFor(int displayRow, qint32 unitKind) const;
    bool readUnitCode(const char* command, int& code);

    MeterLink& link_;
    Prompter& prompter_;
    const Catalogue& catalogue_;
    CurrentUnits units_;
};
