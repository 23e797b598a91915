#pragma once

#include <QDateTime>
#include <QString>

class ParamReader;

// The four live values of the main window, as shown.
struct LiveValueTexts {
    QString flow;
    QString temperature;
    QString total;
    QString elapsedTime;
};

// Reads the current units, then flow, temperature, total and elapsed time, each with its unit; a value the
// meter does not give shows its failure text ("0.00000", "no_resp/").
LiveValueTexts ReadLiveValues(ParamReader& reads);

// What the boxes show while another window has the meter to itself.
LiveValueTexts BlankLiveValues();

// The live values refresh every half second however often the window's timer ticks.
struct ValueSchedule {
    static constexpr qint64 kIntervalMs = 500;
    QDateTime NextValuesDue;
    qint64 ValuesIntervalMs = kIntervalMs;

    void start(const QDateTime& now) {
        ValuesIntervalMs = kIntervalMs;
        NextValuesDue = now.addMSecs(ValuesIntervalMs);
    }
    // True when a refresh is due at now; the due time then moves one interval on, so a refresh that came
    // late repeats on the following ticks until the due time has caught up.
    bool takeDue(const QDateTime& now) {
        if (!NextValuesDue.isValid() || !(now > NextValuesDue))
            return false;
        NextValuesDue = NextValuesDue.addMSecs(ValuesIntervalMs);
        return true;
    }
};
