#pragma once

#include "platform/clock.h"

#include <QString>

#include <chrono>
#include <optional>

class ParamReader;

// One value box: its text, and whether the text is a reading. A value the meter did not give is shown as
// not read, never as a number, so a silent meter cannot pass for one at zero flow.
struct LiveValue {
    QString text;
    bool read = false;
    double number = 0; // the reading, when read
    QString unit;
};

// The four live values of the main window, as shown.
struct LiveValueTexts {
    LiveValue flow;
    LiveValue temperature;
    LiveValue total;
    LiveValue elapsedTime; // keeps its failure text ("no_resp/ Hr"), marked as not read
};

// Reads the current units, then flow, temperature, total and elapsed time, each with its unit. A value the
// meter does not give reads "-----" with its unit and is marked as not read.
LiveValueTexts ReadLiveValues(ParamReader& reads);

// What the boxes show while another window has the meter to itself.
LiveValueTexts BlankLiveValues();

// The live values refresh every half second however often the window's timer ticks. The schedule runs on
// steady time, so a change of the system clock neither stops the refresh nor makes it race.
struct ValueSchedule {
    static constexpr std::chrono::milliseconds kInterval{500};
    std::optional<SteadyTime> NextValuesDue; // nothing until started
    std::chrono::milliseconds ValuesInterval = kInterval;

    void start(SteadyTime now) {
        ValuesInterval = kInterval;
        NextValuesDue = now + ValuesInterval;
    }
    // True when a refresh is due at now; the due time then moves one interval on, so a refresh that came
    // late repeats on the following ticks until the due time has caught up.
    bool takeDue(SteadyTime now) {
        if (!NextValuesDue || !(now > *NextValuesDue))
            return false;
        *NextValuesDue += ValuesInterval;
        return true;
    }
};
