#pragma once

#include <QString>

#include <cstdio>
#include <optional>

// Where the meter password may come from: the environment or standard input, never the command line,
// where every user of the machine could read it in the process list.
inline constexpr char kPasswordVariable[] = "Q7300_PASSWORD";

// The password in Q7300_PASSWORD, or nothing when it is not set.
std::optional<QString> PasswordFromEnvironment();

// One line of standard input without its line end. On a terminal a prompt goes to standard error and the
// typing is not echoed. Nothing when the input ends before a line.
std::optional<QString> ReadPasswordLine(std::FILE* in, std::FILE* prompt);
