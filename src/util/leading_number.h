#pragma once

#include <QLocale>
#include <QString>
#include <QStringView>

#include <optional>

// The leading number of a text, as the meter's replies are read: leading blanks skipped, the longest
// leading number taken ("1e3" is 1000), 0 when there is none. The point is always "." whatever the
// user's locale. Beyond the range of double the result is an infinity of the number's sign; too close to
// zero for a double, a zero of that sign.
double LeadingNumber(QStringView text);

// Rounds half-way values to the even neighbour (2.5 gives 2, 3.5 gives 4). Values beyond the range of
// long long, infinities included, give the nearest limit; NaN gives 0.
long long RoundHalfEven(double value);

// A number as the user types it: the whole text (blanks around it aside) in the program's own form, with
// "." as the point, or in the user's regional form ("0,5" under a decimal-comma locale). Nothing for an
// empty text, any other text or a number beyond the range of double.
std::optional<double> TypedNumber(const QString& text, const QLocale& locale = QLocale());
