#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The program's text files (configuration backup, verification log, communication log) are Windows-1252
// with CR LF after every line on every platform, so they move between installations.

// Replaces the file with the lines. Characters that Windows-1252 lacks are written as '?'. False when the
// file cannot be written.
[[nodiscard]] bool WriteTextLines(const QString& path, const QStringList& lines);

// Appends one line, creating the file when it is missing. False when the file cannot be written.
[[nodiscard]] bool AppendTextLine(const QString& path, const QString& line);

// The lines of the file. CR LF, a lone LF and a lone CR all end a line, so a file edited elsewhere still
// reads; a line end at the very end adds no empty line. Nothing when the file cannot be opened.
[[nodiscard]] std::optional<QStringList> ReadTextLines(const QString& path);
