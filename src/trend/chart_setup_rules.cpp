/*
 * Each rule parses a box's text, checks it and returns either the new value or the current one,
 * with the text to show. Nothing is stored here, so the caller has to put an accepted value into
 * effect. The two limit rules also read the other limit's box, so a number typed there counts even
 * before it is entered.
 */
#include "trend/chart_setup_rules.h"

#include "util/leading_number.h"
#include "util/number_format.h"

#include <cmath>

namespace {

constexpr float kLimitRange = 1000000.0f;

// Both ends count as inside, and a NaN fails the comparisons, so it is refused.
bool InRange(float value, float low, float high) {
    return value >= low && value <= high;
}

EditorResult Accepted(double value, QStringView pattern) {
    return {true, FormatNumber(value, pattern), value};
}

EditorResult Rejected(double current, QStringView pattern) {
    return {false, FormatNumber(current, pattern), current};
}

// A typed number as the 32-bit float the chart settings keep.
std::optional<float> TypedFloat(const QString& text, const QLocale& locale) {
    const std::optional<double> number = TypedNumber(text, locale);
    // Narrowing comes before the range checks, so a number just past a limit can land on it and
    // pass: 1000000.01 becomes 1000000.
    return number ? std::optional<float>(static_cast<float>(*number)) : std::nullopt;
}

// The number in the other limit's box, or its current value when the box holds none.
float OtherLimit(const QString& text, float current, const QLocale& locale) {
    return TypedFloat(text, locale).value_or(current);
}

} // namespace

EditorResult EditPointCount(const QString& text, EditorExit exit, int current, const QLocale& locale) {
    const std::optional<double> number = TypedNumber(text, locale);
    if (!number)
        return {false, text, static_cast<double>(current)};
    // Rounding comes before the range check: 4.6 becomes 5 and passes, while 4.5 goes to the even
    // 4 and is refused.
    const long long points = RoundHalfEven(*number);
    const long long most = exit == EditorExit::Enter ? 1000 : 300;
    if (points >= 5 && points <= most)
        return {true, QString::number(points), static_cast<double>(points)};
    return {false, QString::number(current), static_cast<double>(current)};
}

EditorResult EditSampleRate(const QString& text, EditorExit exit, double current, QStringView leavePattern,
                            const QLocale& locale) {
    const std::optional<float> seconds = TypedFloat(text, locale);
    // The box shows one decimal but the result keeps the float: 0.54 reads 0.5 and samples at
    // about 0.54.
    if (seconds && InRange(*seconds, 0.5f, 10.0f))
        return Accepted(*seconds, u"0.0");
    return Rejected(static_cast<float>(current), exit == EditorExit::Enter ? u"0.0" : leavePattern);
}

EditorResult EditMargin(const QString& text, float current, const QLocale& locale) {
    const std::optional<float> margin = TypedFloat(text, locale);
    if (margin && InRange(*margin, 0.0f, 100.0f))
        return Accepted(*margin, u"0.0");
    return Rejected(current, u"0.0");
}

EditorResult EditMin(const QString& text, const QString& maxText, float current, float currentMax,
                     const QLocale& locale) {
    const std::optional<float> min = TypedFloat(text, locale);
    if (min && InRange(*min, -kLimitRange, kLimitRange) && *min <= OtherLimit(maxText, currentMax, locale))
        return Accepted(*min, u"0.0000");
    return Rejected(current, u"0.0000");
}

EditorResult EditMax(const QString& text, const QString& minText, float current, float currentMin,
                     const QLocale& locale) {
    const std::optional<float> max = TypedFloat(text, locale);
    // Strictly above, unlike EditMin: with 5 in both boxes the minimum is accepted and the maximum
    // refused.
    if (max && InRange(*max, -kLimitRange, kLimitRange) && *max > OtherLimit(minText, currentMin, locale))
        return Accepted(*max, u"0.0000");
    return Rejected(current, u"0.0000");
}
