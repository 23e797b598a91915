#include "util/leading_number.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {

bool IsDigit(QStringView text, qsizetype k) {
    return k < text.size() && text[k] >= u'0' && text[k] <= u'9';
}

// Exponents past this are out of range whatever the digits; capping them keeps the sum below from
// overflowing on an exponent of a hundred digits.
constexpr long long kExponentCap = 1'000'000'000;

} // namespace

// std::from_chars and not strtod: strtod takes its decimal point from the C locale, which Qt sets from
// the user's environment, so under a decimal-comma locale "125.048" read as 125. The meter and our own
// files always write ".".
double LeadingNumber(QStringView text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-'; // from_chars takes no '+', and the sign goes back on at the end
    std::string digits;
    // The power of ten just above the number's first significant digit, as if there were no exponent:
    // 3 for 125.048, -1 for 0.05. It tells an overflow from an underflow when from_chars refuses the value.
    long long scale = 0;
    bool significant = false;
    bool any = false;
    while (IsDigit(text, i)) {
        significant = significant || text[i] != u'0';
        scale += significant ? 1 : 0;
        digits += static_cast<char>(text[i++].unicode());
        any = true;
    }
    if (i < n && text[i] == u'.') {
        digits += '.';
        ++i;
        while (IsDigit(text, i)) {
            significant = significant || text[i] != u'0';
            scale -= significant ? 0 : 1;
            digits += static_cast<char>(text[i++].unicode());
            any = true;
        }
    }
    if (!any)
        return 0.0;
    // An exponent counts only when digits follow it; "1e" is just 1.
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype k = i + 1;
        std::string exponentText = "e";
        bool negativeExponent = false;
        if (k < n && (text[k] == u'+' || text[k] == u'-')) {
            negativeExponent = text[k] == u'-';
            exponentText += static_cast<char>(text[k++].unicode());
        }
        if (IsDigit(text, k)) {
            long long exponent = 0;
            while (IsDigit(text, k)) {
                exponent = std::min(kExponentCap, exponent * 10 + (text[k].unicode() - u'0'));
                exponentText += static_cast<char>(text[k++].unicode());
            }
            digits += exponentText;
            scale += negativeExponent ? -exponent : exponent;
        }
    }

    double value = 0.0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // from_chars leaves the value alone here; strtod gave infinity above the range and zero below it.
        value = significant && scale > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return negative ? -value : value;
}

long long RoundHalfEven(double value) {
    if (std::isnan(value))
        return 0;
    const double whole = std::nearbyint(value); // the default rounding mode is to nearest even
    // 2^63 exactly: the first double above the long long range. Its negative is the range's lowest value.
    constexpr double kTwoTo63 = 9223372036854775808.0;
    if (whole >= kTwoTo63)
        return std::numeric_limits<long long>::max();
    if (whole <= -kTwoTo63)
        return std::numeric_limits<long long>::min();
    return static_cast<long long>(whole);
}

std::optional<double> TypedNumber(const QString& text, const QLocale& locale) {
    const QString trimmed = text.trimmed();
    bool ok = false;
    double value = trimmed.toDouble(&ok); // the program's own form, whatever the locale
    if (!ok && locale.decimalPoint() != QStringLiteral(".")) {
        // Digit grouping is refused: under a decimal-comma locale "1.000" would otherwise read as a thousand.
        QLocale regional = locale;
        regional.setNumberOptions(QLocale::RejectGroupSeparator);
        value = regional.toDouble(trimmed, &ok);
    }
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}
