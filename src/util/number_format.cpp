/*
 * Turns numbers into display text in two ways. Pattern, magnitude and regional texts round the
 * absolute value to fixed decimals first, then trim or group the digits and put the sign back
 * last; general texts take 15 significant digits directly. The magnitude formatters only choose a
 * pattern and hand the value to FormatNumber. Infinities and NaN leave early through
 * NonFiniteText, so the digit handling sees finite values only.
 */
#include "util/number_format.h"

#include <array>
#include <charconv>
#include <cmath>

namespace {

// std::to_chars and not printf: it ignores the C locale, which Qt sets from the user's environment, and
// rounds the exact binary value (half-way to even), the one rounding all our texts share.
QString FixedDigits(double magnitude, int decimals) {
    // The largest double has 309 digits before the point, so about 200 decimals always fit; a
    // longer request fails below and goes to QString::number.
    std::array<char, 512> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                      std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return QString::number(magnitude, 'f', decimals);
    return QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
}

QString NonFiniteText(double value) {
    if (std::isnan(value))
        return QStringLiteral("NaN");
    return value < 0 ? QStringLiteral("-Inf") : QStringLiteral("Inf");
}

// What a pattern asks for: "#.0##" gives minInt 0, minFrac 1, maxFrac 3.
struct Pattern {
    bool hasPoint = false;
    int minInt = 0;
    int minFrac = 0;
    int maxFrac = 0;
};

Pattern ParsePattern(QStringView pattern) {
    Pattern p;
    for (QChar c : pattern) {
        if (c == u'.') {
            p.hasPoint = true;
        } else if (!p.hasPoint) {
            // A "#" before the point counts for nothing, since digits there are never cut, only
            // leading zeros.
            p.minInt += c == u'0' ? 1 : 0;
        } else if (c == u'0' || c == u'#') {
            p.maxFrac += 1;
            p.minFrac += c == u'0' ? 1 : 0;
        }
    }
    return p;
}

bool HasNonZeroDigit(const QString& digits) {
    for (QChar c : digits)
        if (c >= u'1' && c <= u'9')
            return true;
    return false;
}

} // namespace

QString FormatNumber(double value, QStringView pattern) {
    if (!std::isfinite(value))
        return NonFiniteText(value);
    const Pattern p = ParsePattern(pattern);
    // Rounding happens once, to the most decimals the pattern allows; the steps after it only drop
    // or add zeros. With "#.0", 0.5 becomes "0.5", loses its leading zero and ends as ".5".
    const QString digits = FixedDigits(std::fabs(value), p.maxFrac);
    const qsizetype point = digits.indexOf(u'.');
    QString whole = point < 0 ? digits : digits.left(point);
    QString fraction = point < 0 ? QString() : digits.mid(point + 1);

    while (fraction.size() > p.minFrac && fraction.endsWith(u'0'))
        fraction.chop(1);
    while (whole.size() > p.minInt && whole.startsWith(u'0'))
        whole.remove(0, 1);
    if (whole.size() < p.minInt)
        whole.prepend(QString(p.minInt - whole.size(), u'0'));
    if (whole.isEmpty() && fraction.isEmpty())
        whole = QStringLiteral("0");

    QString text;
    // The sign follows the rounded digits, not the value: -0.004 through "0.00" shows 0.00.
    if (value < 0 && (HasNonZeroDigit(whole) || HasNonZeroDigit(fraction)))
        text += u'-';
    text += whole;
    if (p.hasPoint)
        text += u'.' + fraction;
    return text;
}

namespace {

// The first pattern whose strict lower bound the value exceeds; the last one takes everything else.
struct MagnitudeStep {
    double above;
    QStringView pattern;
};

// Steps must run from the highest bound down, because the first match wins: in FormatDecimals 250
// passes over 10000 and 1000 and stops at 100, giving "0.##". A value equal to a bound falls to
// the next step.
template <size_t N>
QString FormatByMagnitude(double x, const MagnitudeStep (&steps)[N], QStringView otherwise) {
    for (const MagnitudeStep& step : steps)
        if (x > step.above)
            return FormatNumber(x, step.pattern);
    return FormatNumber(x, otherwise);
}

} // namespace

QString FormatDecimals(double x) {
    static constexpr MagnitudeStep kSteps[] = {
        {10000, u"0."},  {1000, u"0.#"},     {100, u"0.##"},       {10, u"0.####"},
        {1, u"0.#####"}, {0.1, u"0.######"}, {0.01, u"0.#######"}, {0.001, u"0.########"},
    };
    return FormatByMagnitude(x, kSteps, u"0.#########");
}

QString ScaledNumberText(double v) {
    static constexpr MagnitudeStep kSteps[] = {
        {10000, u"0"}, {1000, u"0.#"}, {100, u"0.##"}, {10, u"0.###"}, {1, u"0.####"},
    };
    // The zeros keep five decimals at 1 and below, so 0.5 shows as 0.50000 while 1.5 stays 1.5.
    return FormatByMagnitude(v, kSteps, u"0.00000");
}

QString GeneralNumberText(double x) {
    if (!std::isfinite(x))
        return NonFiniteText(x);
    if (x == 0)
        return QStringLiteral("0"); // also for -0
    std::array<char, 64> buffer{};
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), x, std::chars_format::general, 15);
    QString text = QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
    text.replace(u'e', u'E'); // the exponent already has at least two digits: 1E-05, 1E+16
    // Only plain decimals start this way: 0.5 becomes .5 and -0.5 becomes -.5, while an exponent
    // form starts with a nonzero digit and is left as it is.
    if (text.startsWith(QLatin1String("0.")))
        text.remove(0, 1);
    else if (text.startsWith(QLatin1String("-0.")))
        text.remove(1, 1);
    return text;
}

QString SignedNumberText(double x) {
    const QString text = GeneralNumberText(x);
    return text.startsWith(u'-') ? text : u' ' + text;
}

QString RegionalFixedText(double value, int decimals, const QLocale& locale) {
    if (!std::isfinite(value))
        return NonFiniteText(value);
    const QString digits = FixedDigits(std::fabs(value), decimals);
    const qsizetype point = digits.indexOf(u'.');
    QString whole = point < 0 ? digits : digits.left(point);
    if (!(locale.numberOptions() & QLocale::OmitGroupSeparator))
        for (qsizetype at = whole.size() - 3; at > 0; at -= 3)
            whole.insert(at, locale.groupSeparator());
    QString text;
    if (value < 0 && HasNonZeroDigit(digits))
        text += locale.negativeSign();
    text += whole;
    if (point >= 0)
        text += locale.decimalPoint() + digits.mid(point + 1);
    return text;
}
