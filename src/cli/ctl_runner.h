#pragma once

#include <QStringList>

#include <cstdio>

// The tool's whole run: the command line (program name first) in, the exit code out. Results go to out,
// progress and errors to err; a password asked for with --password - is read from in.
int RunCtl(const QStringList& arguments, std::FILE* in, std::FILE* out, std::FILE* err);
