#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <utility>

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

// A file written as it grows, one whole record at a time (a data log), under the same rule: a file already
// at the path stays whole until the new one is finished, the new one growing in a scratch file beside it
// that the user can find; a new file grows under its own name, so its rows can be watched. A record that
// cannot be written is cut back, so what was written is whole records, and it is kept: the error says
// where. Once a step has failed the file takes nothing more.
class StreamedFile {
public:
    explicit StreamedFile(FileWriteFault fault = {}) : fault_(std::move(fault)) {}
    // Ends without finishing: a replacement stays in its scratch file, the earlier file in place.
    ~StreamedFile();
    StreamedFile(const StreamedFile&) = delete;
    StreamedFile& operator=(const StreamedFile&) = delete;

    // Starts the file at path with its first bytes (a heading): "Cannot create <path>: <reason>" when it
    // cannot, and nothing is left then. A path that names something other than a regular file is refused
    // untouched.
    [[nodiscard]] FileWriteResult open(const QString& path, const QByteArray& first = {});
    // Adds bytes, all of them or none.
    [[nodiscard]] FileWriteResult append(const QByteArray& bytes);
    // Flushes to the disk, closes and, for a replacement, puts the new file in the earlier one's place.
    [[nodiscard]] FileWriteResult finish();

    bool isOpen() const { return fd_ >= 0; }
    // Where the bytes go: the path itself, or the scratch file that will replace it.
    QString writingTo() const { return writingTo_; }

private:
    FileWriteResult failed(int error, const QString& what);
    int injected(FileWriteStep step) const { return fault_ ? fault_(step) : 0; }

    FileWriteFault fault_;
    int fd_ = -1;
    qint64 written_ = 0;
    QString path_;      // as the caller named it
    QString target_;    // the file it names (through a symbolic link)
    QString writingTo_; // target_, or the scratch file beside it
};
