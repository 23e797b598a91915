#pragma once

#include "platform/file_writer.h"

#include <QString>
#include <QStringList>

#include <optional>

// The program's text files (configuration backup, verification log, communication log) are Windows-1252
// with CR LF after every line on every platform, so they move between installations.

// Replaces the file with the lines through WriteFileWhole: the earlier file stays whole unless the new one
// is complete on disk. Characters that Windows-1252 lacks are written as '?'.
[[nodiscard]] FileWriteResult WriteTextLines(const QString& path, const QStringList& lines,
                                             const FileWriteFault& fault = {});

// Appends one line, creating the file when it is missing; a failed append leaves the file as it was.
[[nodiscard]] FileWriteResult AppendTextLine(const QString& path, const QString& line,
                                             const FileWriteFault& fault = {});

// The characters of text that these files cannot hold (Windows-1252 lacks them), each once, in order;
// empty when it holds them all. They would be written as '?', so a caller refuses them instead.
QString CharactersTextFilesLack(const QString& text);

// A file read whole, after checks that need nothing read: only a regular file (a device or a pipe could
// be read for ever, or block), and only up to maxBytes, so a wrong file cannot take the memory.
struct BoundedFileRead {
    enum class Status { Ok, NotFound, NotRegular, TooLarge, Unreadable };
    Status status = Status::Unreadable;
    QByteArray bytes; // Ok: the file's content
    qint64 size = 0;  // the size found (TooLarge: more than maxBytes)
    bool ok() const { return status == Status::Ok; }
};
[[nodiscard]] BoundedFileRead ReadBoundedFile(const QString& path, qint64 maxBytes);

// Windows-1252 bytes as lines, split as ReadTextLines splits them.
QStringList DecodeTextLines(const QByteArray& bytes);

// Whether the bytes end with a line end (CR or LF): a text file cut short in the middle of its last line
// does not.
bool EndsWithLineEnd(const QByteArray& bytes);

// The lines of the file. CR LF, a lone LF and a lone CR all end a line, so a file edited elsewhere still
// reads; a line end at the very end adds no empty line. Nothing when the file cannot be opened.
[[nodiscard]] std::optional<QStringList> ReadTextLines(const QString& path);
