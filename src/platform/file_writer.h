#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// The one way the program puts a file on disk. The new content goes to a scratch file beside the target,
// every write, the flush to the disk, the close and the rename are checked, and only a complete file takes
// the target's place: a full disk, a pulled stick or a refused folder leaves the earlier file whole and
// says what failed. A symbolic link is written through, so the link stays.

// The steps of a write, in order; a test fails any of them.
enum class FileWriteStep { Create, Write, Sync, Close, Rename };

// For tests: the errno to fail a step with, or 0 to let it run.
using FileWriteFault = std::function<int(FileWriteStep)>;

struct FileWriteResult {
    QString error; // empty when the file is complete on disk; else what failed, with the system's reason
    bool ok() const { return error.isEmpty(); }
    explicit operator bool() const { return ok(); }
};

// Replaces (or creates) the file at path with bytes. An existing file keeps its permissions; a new one
// gets the user's default. A path that names something other than a regular file (a folder, a device, a
// pipe) is refused untouched.
[[nodiscard]] FileWriteResult WriteFileWhole(const QString& path, const QByteArray& bytes,
                                             const FileWriteFault& fault = {});

// WriteFileWhole for a file that holds secrets (the settings, with their access codes): it is left readable
// and writable by the user alone, whatever it was before.
[[nodiscard]] FileWriteResult WritePrivateFileWhole(const QString& path, const QByteArray& bytes,
                                                    const FileWriteFault& fault = {});

// The bytes of path with more added at the end, put in place by WriteFileWhole, so a failed append leaves
// the file as it was rather than with half a line. For files appended to now and then (a log of runs),
// not for streams.
[[nodiscard]] FileWriteResult AppendToFileWhole(const QString& path, const QByteArray& more,
                                                const FileWriteFault& fault = {});
