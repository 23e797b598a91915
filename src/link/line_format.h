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

#include <optional>

// The parameter number a command addresses, or nothing when the command must not be sent: the first
// blank not second, a number of more than three characters or above 700, or more than 30 characters.
std::optional<int> CommandParameter(const QString& command);

// Whether a reply (the text before its carriage return) answers a command with this letter and number. The
// echoed number must be written in digits: "R ? 5" answers no command.
bool ReplyAnswers(const QString& reply, QChar letter, int parameter);

// Passwords (the log-in, parameter 24, and the meter's user password, 42) never reach the communication log
// in clear. Whether a line is masked is decided by the command that was sent, not by the shape of the line
// logged, so line noise or an odd echo cannot let a password through. A command whose parameter cannot be
// told is treated as carrying one.
bool CarriesPassword(const QString& command);
// The request as logged: everything after the command's parameter number becomes asterisks.
QString MaskedRequest(const QString& line);
// A reply or error line to such a command: the echo's letter and number stay when the line starts with
// them, everything else becomes asterisks (a fixed count, so not even the length shows).
QString MaskedReply(const QString& raw);
