#pragma once

#include <QString>
#include <QStringView>

// Fields of a reply line, counted from 1 as the meter's replies are read: "R 12 71.5" holds its value from
// position 6. A position past the end gives an empty field; a field never reaches past the reply.

// The text of length characters from position pos; a negative length runs to the end of the reply.
QStringView ReplyText(const QString& reply, qsizetype pos, qsizetype length = -1);
// The leading number of the field (0 when it holds none).
double ReplyNumber(const QString& reply, qsizetype pos, qsizetype length = -1);
// Where a reply's value starts: at its second blank ("R 12 71.5" has it before "71.5"); -1 without one.
qsizetype ValueBlank(const QString& reply);
// What follows that blank ("71.5"); empty when the reply has no second blank.
QStringView ReplyValue(const QString& reply);
// ReplyNumber rounded to a whole number, half-way values to the even neighbour.
long long ReplyWhole(const QString& reply, qsizetype pos, qsizetype length = -1);
