/*
 * Turns meter replies into the texts of the curve grid, and typed grid entries into parameter
 * writes. ReadCurve first collects unit code, divisor and diameter into a CurveSetup, because each
 * point's flow is computed from it. CurveEntryFor needs that same setup, kept in the returned
 * table, to turn a flow back into a velocity, and WriteCurveValue then sends the resulting text.
 * Nothing is remembered between calls, so the caller carries the setup along.
 */
#include "verify/kfactor_curve.h"

#include "link/meter_link.h"
#include "link/reply_fields.h"
#include "trend/chart_setup_rules.h"
#include "util/number_format.h"
#include "util/text_fields.h"
#include "verify/typed_value.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace {

// A factor of 0 marks a unit without a conversion; CurveEntryFor tests for it before it divides.
struct CurveUnit {
    const char* name;
    double factor;
};

// The position in the table is the unit code, so the three placeholders must stay: they keep
// MMSCFD at 15 and the units behind it at their codes.
constexpr CurveUnit kCurveUnits[28] = {
    {"SCFM", 0.588577791},
    {"SCFH", 35.31466746},
    {"NM3/HR", 1},
    {"NM3/M", 0.016666666},
    {"KG/HR", 1},
    {"KG/M", 0.016666666},
    {"KG/S", 0.00027777777},
    {"LBS/HR", 2.204622622},
    {"LBS/M", 0.0367437},
    {"LBS/S", 0.00061239517},
    {"NLPH", 1000},
    {"NLPM", 16.66666666},
    {"----", 0},
    {"----", 0},
    {"----", 0},
    {"MMSCFD", 0.00084755203},
    {"LBS/D", 52.91094293},
    {"SLPM", 16.66666666},
    {"NLPS", 0.27777777},
    {"MSCFD", 0.84755202},
    {"SM3/HR", 1},
    {"MT/HR", 0.001},
    {"NM3/D", 24},
    {"MMSCFM", 5.8857779E-07},
    {"SCFD", 847.55199},
    {"MCFD", 0.84755202},
    {"SM3/M", 0.016666666},
    {"SM3/D", 24},
};

// Both lists hold positions in kCurveUnits and must change with it. Code 7 (LBS/HR) is in both: a
// mass unit on a pipe measured in inches.
constexpr int kMassCodes[] = {4, 5, 6, 7, 8, 9, 16, 21};
constexpr int kInchCodes[] = {0, 1, 7, 8, 9, 15, 16, 19, 23, 24, 25};

// Velocity and correction parameters alternate from here: point 1 has 436 and 437, point 20 has
// 474 and 475.
constexpr int kFirstVelocityParameter = 436;
constexpr double kMmPerInch = 25.4;
constexpr double kPi = 3.14159; // as the meter's own flow computation has it
constexpr double kSecondsPerHour = 3600;

const QString kNoValue = QStringLiteral(" = -----");

template <typename Range> bool Contains(const Range& range, int value) {
    return std::find(std::begin(range), std::end(range), value) != std::end(range);
}

bool KnownCode(int code) {
    return code >= 0 && code < static_cast<int>(std::size(kCurveUnits));
}

// A failed transaction yields an empty text whatever it left in the reply, so callers need only
// one test for a missing value.
QString Read(MeterLink& link, const QString& command) {
    QString reply;
    if (!link.MeterTransact(command + QLatin1Char('\r'), reply))
        reply.clear();
    return reply;
}

QString ParameterText(int parameter) {
    return QStringLiteral("%1").arg(parameter, 3, 10, QLatin1Char('0'));
}

// The meter writes a value it cannot produce as "NaN" or "Nan".
bool IsNanText(QStringView value) {
    return value.trimmed().startsWith(QLatin1String("nan"), Qt::CaseInsensitive);
}

// The velocity cell; the value stands after the reply's second blank.
QString VelocityCell(const QString& prefix, const QString& reply, double& velocity) {
    int second = 2;
    const int blank = FindNthOccurrence(QStringLiteral(" "), second, reply);
    velocity = 0;
    if (blank == 0)
        return prefix + kNoValue;
    const QStringView value = ReplyText(reply, blank);
    if (IsNanText(value))
        return prefix + QStringLiteral(" = ") + value.trimmed().toString();
    velocity = ReplyNumber(reply, blank);
    return prefix + QStringLiteral(" = ") + FormatNumber(velocity, u"0.#####");
}

// The second blank only proves that a value is there; the value itself is taken from position 6. A
// reply too short for that is still searched for NaN before the dashes are shown.
QString CorrectionCell(const QString& prefix, const QString& reply) {
    int second = 2;
    if (FindNthOccurrence(QStringLiteral(" "), second, reply) == 0)
        return prefix + (reply.contains(QLatin1String("NaN")) ? QStringLiteral(" = Nan") : kNoValue);
    if (IsNanText(ReplyText(reply, 6)))
        return prefix + QStringLiteral(" = Nan");
    return prefix + QStringLiteral(" = ") + FormatNumber(ReplyNumber(reply, 6), u"0.####");
}

} // namespace

QString CurveUnitName(int code) {
    // The code comes straight from a meter reply, so it is checked before it indexes the table.
    return KnownCode(code) ? QString::fromLatin1(kCurveUnits[code].name) : QStringLiteral("----");
}

double CurveUnitFactor(int code) {
    return KnownCode(code) ? kCurveUnits[code].factor : 0;
}

bool IsMassUnitCode(int code) {
    return Contains(kMassCodes, code);
}

bool IsInchUnitCode(int code) {
    return Contains(kInchCodes, code);
}

CurveSetup CurveSetup::from(qint32 unitCode, double rho, double meterDiameter) {
    CurveSetup setup;
    setup.unitCode = unitCode;
    setup.rho = rho;
    // A 2 inch pipe becomes 50.8 mm, which gives an area of about 0.002027 square metres.
    setup.diameterMm = IsInchUnitCode(unitCode) ? meterDiameter * kMmPerInch : meterDiameter;
    const double metres = setup.diameterMm * 0.001;
    setup.area = metres * metres * kPi / 4;
    return setup;
}

double PointFlow(double velocity, const CurveSetup& setup) {
    const double mass = velocity * setup.area * kSecondsPerHour;
    const double factor = CurveUnitFactor(setup.unitCode);
    if (IsMassUnitCode(setup.unitCode))
        return mass * factor;
    // Tested before the division, so a point without velocity has flow 0 even when the divisor is
    // 0.
    if (mass == 0)
        return 0;
    return setup.rho != 0 ? mass / setup.rho * factor : std::numeric_limits<double>::quiet_NaN();
}

std::optional<double> FlowToVelocity(double flow, const CurveSetup& setup) {
    const double factor = CurveUnitFactor(setup.unitCode);
    if (factor == 0 || setup.area == 0 || (!IsMassUnitCode(setup.unitCode) && setup.rho == 0))
        return std::nullopt;
    // Undoes PointFlow step by step: 47.12385 in code 2 with divisor 1.2 and area 0.007853975
    // leads back to velocity 2.
    double x = flow / kSecondsPerHour / factor;
    if (!IsMassUnitCode(setup.unitCode))
        x *= setup.rho;
    return x / setup.area;
}

QString CurveHeader(int column) {
    switch (column) {
    case 0:
        return QStringLiteral("  Velocity [mol/s]");
    case 1:
        return QStringLiteral("  Correction [%]");
    default:
        return QStringLiteral("  Flow ");
    }
}

CurveTable ReadCurve(MeterLink& link, const CurveProgress& progress) {
    // Each reply in a variable of its own: other windows' timers run inside every read.
    const QString unitReply = Read(link, QStringLiteral("R 22"));
    const QString rhoReply = Read(link, QStringLiteral("R 41"));
    std::ignore = Read(link, QStringLiteral("R 127"));
    const QString diameterReply = Read(link, QStringLiteral("R 32"));
    // The values of these two-digit parameters are read from position 5, those of the three-digit
    // corrections from position 6.
    const auto code = static_cast<qint32>(ReplyWhole(unitReply, 5));

    CurveTable table;
    table.setup = CurveSetup::from(code, ReplyNumber(rhoReply, 5), ReplyNumber(diameterReply, 5));
    table.header = {CurveHeader(0), CurveHeader(1),
                    CurveHeader(2) + QLatin1Char('[') + CurveUnitName(code) + QLatin1Char(']')};
    link.WaitMs(10);

    // The loop does not stop at a zero velocity, so points behind the end of the curve are read
    // and shown too.
    for (int k = 1; k <= kCurvePoints; ++k) {
        auto& row = table.cells[static_cast<size_t>(k - 1)];
        const int velocityParameter = kFirstVelocityParameter + 2 * (k - 1);
        const QString number = QString::number(k);

        const QString velocityReply = Read(link, QStringLiteral("R ") + ParameterText(velocityParameter));
        double velocity = 0;
        row[0] = VelocityCell(QStringLiteral("Vel") + number, velocityReply, velocity);
        // Uses the number as parsed, not the cell's text, which is cut to five decimals.
        const double flow = PointFlow(velocity, table.setup);
        row[2] = QStringLiteral("Flow") + number +
                 (std::isfinite(flow) ? QStringLiteral(" = ") + FormatDecimals(flow) : kNoValue);

        const QString correctionReply =
            Read(link, QStringLiteral("R ") + ParameterText(velocityParameter + 1));
        row[1] = CorrectionCell(QStringLiteral("Corr") + number, correctionReply);

        // Runs once the row is complete, so a stop never leaves a half-filled point; setup and
        // header are valid in either case.
        if (progress && !progress(k))
            break;
    }
    return table;
}

std::optional<int> CurveCellParameter(int row, int column) {
    if (row < 1 || row > kCurvePoints || column < 0 || column >= kCurveColumns)
        return std::nullopt;
    // Rows count from 1 here, but from 0 in CurveTable::cells. Row 3 gives 440 for velocity and
    // flow, 441 for the correction. These numbers restate kFirstVelocityParameter and must move
    // with it.
    return column == 1 ? 435 + 2 * row : 434 + 2 * row;
}

CurvePrompt CurveCellPrompt(int column) {
    switch (column) {
    case 0:
        return {QStringLiteral("Enter velocity value:"), QStringLiteral("Enter velocity value")};
    case 1:
        return {QStringLiteral("Enter correction value:"), QStringLiteral("Enter correction[%] value")};
    default:
        return {QStringLiteral("Enter flow value:"), QStringLiteral("Enter flow value")};
    }
}

CurveEntry CurveEntryFor(int column, const QString& typed, const CurveSetup& setup, const QLocale& locale) {
    CurveEntry entry;
    if (typed.isEmpty())
        return entry;
    // Refused is set up front, so each early return below only has to supply its message; the two
    // successful paths switch to Send.
    entry.outcome = CurveEntry::Outcome::Refused;
    if (column != 2) {
        const std::optional<QString> text = TypedValueForMeter(typed, locale);
        if (!text) {
            entry.message =
                QStringLiteral("The value may not hold a line break or another control character.");
            return entry;
        }
        entry.outcome = CurveEntry::Outcome::Send;
        entry.text = *text;
        return entry;
    }
    // A flow that is no number would write a velocity of 0, and a zero velocity ends the curve.
    const std::optional<double> flow = TypedNumber(typed, locale);
    if (!flow) {
        entry.message = QStringLiteral("\"%1\" is not a flow. Enter the flow as a number.").arg(typed);
        return entry;
    }
    // Unit and area are tested separately, ahead of the conversion, so that the user learns which
    // of them prevents it.
    if (CurveUnitFactor(setup.unitCode) == 0) {
        entry.message = QStringLiteral("A flow cannot be converted into a velocity: the meter's flow unit "
                                       "(code %1) has no conversion. Enter the velocity instead.")
                            .arg(setup.unitCode);
        return entry;
    }
    if (setup.area == 0) {
        entry.message = QStringLiteral("A flow cannot be converted into a velocity: the pipe's inside "
                                       "diameter is 0. Enter the velocity instead.");
        return entry;
    }
    const std::optional<double> velocity = FlowToVelocity(*flow, setup);
    // Factor and area are known to be non-zero by now, so an empty result means a volumetric unit
    // with a divisor of 0.
    if (!velocity || !std::isfinite(*velocity)) {
        entry.message = QStringLiteral("A flow cannot be converted into a velocity: the meter gives 0 for "
                                       "the divisor of its volumetric units (parameter 41). Enter the "
                                       "velocity instead.");
        return entry;
    }
    entry.outcome = CurveEntry::Outcome::Send;
    // Three decimals make the flow read back differ slightly from the one typed: 50 in code 2 with
    // divisor 1.2 and a 100 mm pipe is sent as 2.122, which shows as about 49.998.
    entry.text = FormatNumber(*velocity, u"0.###");
    return entry;
}

bool WriteCurveValue(MeterLink& link, int parameter, const QString& text, const WriteRecording& recording) {
    QString reply;
    const QString write = QStringLiteral("S ") + ParameterText(parameter) + QLatin1Char(' ') + text;
    // Noted before sending, so the attempt is on record even if the meter never answers.
    recording.noteWrite(link, write);
    const bool answered = link.TransactAndSettle(write + QLatin1Char('\r'), reply);
    const QString read = QStringLiteral("R ") + ParameterText(parameter);
    // The read-back follows an unanswered write as well, since the value may have changed anyway.
    // The return value speaks only for the write and does not compare the two values.
    recording.noteRead(link, read, Read(link, read));
    return answered;
}
