#pragma once

#include <QString>

// Hands a finished document (a PDF, a workbook) to the desktop's program for its type. False when the
// desktop names no such program or it cannot be started, so the caller can say where the file is instead
// of showing nothing.
bool OpenInDesktop(const QString& path);
