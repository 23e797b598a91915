#pragma once

#include <QStringView>

// The leading number of a text, as the meter's replies are read: leading blanks skipped, the longest
// leading number taken ("1e3" is 1000), 0 when there is none.
double LeadingNumber(QStringView text);

// Rounds half-way values to the even neighbour (2.5 gives 2, 3.5 gives 4).
long long RoundHalfEven(double value);
