#pragma once

#include <QString>

// A fixed one-for-one substitution over the printable ASCII characters except the double quote, so that
// verification log lines cannot be read or edited as plain text. Every other character (double quote, tab,
// line ends, anything outside printable ASCII) passes through, so the length and the tab separators stay.
// UnscrambleLine(ScrambleLine(text)) == text for every text.
QString ScrambleLine(const QString& text);
QString UnscrambleLine(const QString& text);
