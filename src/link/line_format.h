#pragma once

#include <QByteArray>
#include <QString>

// The meter's line format: "R nnn" or "S nnn value", a carriage return, and (unless checksums are off)
// two uppercase hex digits, the XOR of every byte up to and including the first carriage return.

QString LineChecksum(const QString& text);
QByteArray LineChecksum(const QByteArray& text);
bool ReplyChecksumOk(const QByteArray& raw);
// Cuts a text before its first carriage return.
void CutAtCr(QString& text);

// Passwords written to the meter (parameters 24 and 42) must not reach the log in clear: everything after
// the number and its blank becomes asterisks.
QString MaskedForLog(const QString& line);

#include <optional>

// The parameter number a command addresses, or nothing when the command must not be sent: the first
// blank not second, a number of more than three characters or above 700, or more than 30 characters.
std::optional<int> CommandParameter(const QString& command);

// Whether a reply (the text before its carriage return) answers a command with this letter and number.
bool ReplyAnswers(const QString& reply, QChar letter, int parameter);
