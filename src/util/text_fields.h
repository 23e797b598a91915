#pragma once

#include <QString>

// The n-th field (from 1) of a tab-separated line. A line with fewer fields gives its last field; n below 1
// gives the first.
QString TabField(const QString& line, int n);

// TabField padded on the right with blanks to width characters; a longer field is returned whole, so the
// columns after it shift.
QString PaddedTabField(const QString& line, int n, int width);

// The position (from 1) of the n-th occurrence of find in text, or 0. Occurrences may overlap: each search
// starts one character after the previous hit. n is decremented for every hit, so it is 0 after a success
// and tells how many occurrences were missing after a failure. n <= 0 gives 0 and leaves n alone; so does
// an empty find, which would otherwise match at every position.
int FindNthOccurrence(const QString& find, int& n, const QString& text);

// A text from outside (a line of a file, a reply) made safe to show in a message or on a terminal: control
// characters written as \xNN, and at most maxChars characters of it, "..." marking a cut.
QString VisibleText(const QString& text, int maxChars = 80);
