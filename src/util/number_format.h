#pragma once

#include <QLocale>
#include <QString>
#include <QStringView>

// Number texts as the windows show them. Every formatter rounds the exact binary value to the nearest
// text; a value exactly half-way rounds to the even neighbour, as RoundHalfEven does for whole numbers.

// A value through a number pattern: "0" a digit always shown, "#" a digit shown only when significant
// (no leading zero before the point, no trailing zero after it), the point written whenever the pattern
// has one ("0." gives 20469. for 20468.7; "#.0" gives .5 for 0.5). An integer part made only of "#" still
// shows a lone 0 for a value below one when nothing else would be shown. A value that rounds to zero
// carries no minus sign.
QString FormatNumber(double value, QStringView pattern);

// The pattern by magnitude that most computed values use: "0." above 10000 down to "0.#########".
QString FormatDecimals(double x);

// The pattern by magnitude of the main window's live values: "0" above 10000 down to "0.00000".
QString ScaledNumberText(double v);

// The shortest general form (up to 15 significant digits, "." as the point, no zero before the point
// between -1 and 1, exponent form such as 1E+16 or 1E-05 only for very large or very small magnitudes).
QString GeneralNumberText(double x);

// GeneralNumberText with a leading blank where a minus sign would stand: " 12.5", " .5", "-3".
QString SignedNumberText(double x);

// A value with a fixed number of decimals in a regional format: its decimal separator and its digit
// grouping (from 1000 up).
QString RegionalFixedText(double value, int decimals, const QLocale& locale = QLocale::system());
