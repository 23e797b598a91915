#pragma once

#include "context/write_recording.h"

#include <QLocale>
#include <QString>
#include <QtGlobal>

#include <array>
#include <functional>
#include <optional>

class MeterLink;

// The meter's K-factor correction curve: 20 points, each a velocity and a correction in percent, shown with
// the flow each velocity means in the meter's current flow unit. Plain procedures: the curve window shows
// what they return, and a tool can run them as well.

inline constexpr int kCurvePoints = 20;
inline constexpr int kCurveColumns = 3; // velocity, correction, flow

// The unit names and the factors from m3/h (or kg/h) into each flow unit, by the meter's flow unit code
// as read (0 to 27). The unused codes 12 to 14 have no factor.
QString CurveUnitName(int code);
double CurveUnitFactor(int code);
bool IsMassUnitCode(int code);
// The meter gives the pipe diameter in inches for these units, in millimetres for all others.
bool IsInchUnitCode(int code);

// What a flow is computed from: the meter's unit code, the value the mass flow is divided by for a
// volumetric unit, and the pipe's inside area.
struct CurveSetup {
    qint32 unitCode = 0;
    double rho = 0;
    double diameterMm = 0;
    double area = 0; // square metres

    // The diameter as the meter gives it, in inches for an inch unit.
    static CurveSetup from(qint32 unitCode, double rho, double meterDiameter);
};

// The flow of a velocity in the setup's unit; NaN when a volumetric unit's divisor is 0 and the velocity
// is not.
double PointFlow(double velocity, const CurveSetup& setup);

// The velocity that gives the flow; nothing when the unit has no factor or the pipe no area, where the
// conversion would divide by zero, or when a volumetric unit's divisor is 0, which would turn every flow
// into a zero velocity (and a zero velocity ends the curve).
std::optional<double> FlowToVelocity(double flow, const CurveSetup& setup);

// The grid's texts: the header row and the 20 point rows, each with velocity, correction and flow.
struct CurveTable {
    CurveSetup setup;
    std::array<QString, kCurveColumns> header;
    std::array<std::array<QString, kCurveColumns>, kCurvePoints> cells;
};

// The two header texts that do not depend on the meter.
QString CurveHeader(int column);

// Called after each point with the count done; false stops the reading there, leaving the rest of the
// table empty.
using CurveProgress = std::function<bool(int pointsDone)>;

// Reads the unit, the divisor, the diameter and the 20 points. A failed step is skipped: a failed unit read
// gives code 0, a failed diameter an area of 0, a point without a value "-----" and the flow of 0.
CurveTable ReadCurve(MeterLink& link, const CurveProgress& progress = {});

// The parameter a grid cell edits: the velocity of point r for columns 0 and 2, its correction for column
// 1. Nothing for the header row (0), a row past the last point or a column outside the grid.
std::optional<int> CurveCellParameter(int row, int column);

// The input box of a column.
struct CurvePrompt {
    QString prompt;
    QString title;
};
CurvePrompt CurveCellPrompt(int column);

// What a typed entry for a cell becomes.
struct CurveEntry {
    enum class Outcome {
        Send,    // text holds what goes to the meter
        Nothing, // an empty answer (or Cancel)
        Refused, // message says why; nothing is sent
    };
    Outcome outcome = Outcome::Nothing;
    QString text;
    QString message;
};

// A velocity or correction goes to the meter as typed, the meter decides what it takes; only a number in
// the user's regional form is rewritten with the meter's point. A flow (column 2) is converted into the
// velocity, written "0.###"; a text that is no number, or a setup in which no flow can be converted, is
// refused.
CurveEntry CurveEntryFor(int column, const QString& typed, const CurveSetup& setup,
                         const QLocale& locale = QLocale());

// Writes a point's value and reads it back; false when the meter did not answer the write.
bool WriteCurveValue(MeterLink& link, int parameter, const QString& text, const WriteRecording& recording);
