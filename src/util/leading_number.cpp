#include "util/leading_number.h"

#include <cmath>
#include <string>

double LeadingNumber(QStringView text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    std::string digits;
    auto isDigit = [&](qsizetype k) { return k < n && text[k] >= u'0' && text[k] <= u'9'; };
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        digits += static_cast<char>(text[i++].unicode());
    bool any = false;
    while (isDigit(i)) {
        digits += static_cast<char>(text[i++].unicode());
        any = true;
    }
    if (i < n && text[i] == u'.') {
        digits += '.';
        ++i;
        while (isDigit(i)) {
            digits += static_cast<char>(text[i++].unicode());
            any = true;
        }
    }
    if (!any)
        return 0.0;
    // An exponent counts only when digits follow it; "1e" is just 1.
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype k = i + 1;
        std::string exponent = "e";
        if (k < n && (text[k] == u'+' || text[k] == u'-'))
            exponent += static_cast<char>(text[k++].unicode());
        if (isDigit(k)) {
            while (isDigit(k))
                exponent += static_cast<char>(text[k++].unicode());
            digits += exponent;
        }
    }
    return std::strtod(digits.c_str(), nullptr);
}

long long RoundHalfEven(double value) {
    if (!std::isfinite(value))
        return 0;
    return static_cast<long long>(std::nearbyint(value)); // the default rounding mode is to nearest even
}
