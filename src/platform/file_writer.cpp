#include "platform/file_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString Reason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Where the bytes go: the file a symbolic link points to, so the link itself stays a link.
QString TargetOf(const QString& path) {
    const QFileInfo info(path);
    return info.isSymLink() ? info.symLinkTarget() : info.absoluteFilePath();
}

// Every byte written, a short write or an interrupted call resumed; the errno of the failure, or 0.
int WriteAll(int fd, const QByteArray& bytes) {
    const char* at = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, at, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        at += n;
        left -= n;
    }
    return 0;
}

// The folder's entry for the renamed file reaches the disk too; a folder that cannot be synced (some
// network file systems) still holds a complete file, so this is not a failure.
void SyncFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

enum class ScratchName { Hidden, Visible };

// A new name in the target's folder (so the rename cannot cross file systems) that no other file has: a
// short-lived one hidden, one that may outlive a failed run where the user looks.
QString ScratchBeside(const QString& target, ScratchName visibility) {
    const QFileInfo info(target);
    return QDir(info.absolutePath())
        .filePath(
            (visibility == ScratchName::Hidden ? QStringLiteral(".") : QString()) + info.fileName() +
            QStringLiteral(".%1.part").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
}

// Replaces the file; mode, when given, is the new file's permissions, else it keeps the earlier file's (or
// the user's default for a new one).
FileWriteResult WriteWhole(const QString& path, const QByteArray& bytes, const FileWriteFault& fault,
                           std::optional<mode_t> mode) {
    const auto injected = [&fault](FileWriteStep step) { return fault ? fault(step) : 0; };
    const QString target = TargetOf(path);
    const QByteArray targetName = QFile::encodeName(target);
    struct stat existing {};
    const bool exists = ::stat(targetName.constData(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode))
        return {path + QStringLiteral(" is not a regular file")};

    const QString folder = QFileInfo(target).absolutePath();
    const QByteArray scratchName = QFile::encodeName(ScratchBeside(target, ScratchName::Hidden));

    int error = injected(FileWriteStep::Create);
    // A new file gets the user's default permissions (the umask applies to 0666); an existing one keeps its.
    const int fd =
        error ? -1 : ::open(scratchName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (!error)
            error = errno;
        return {QStringLiteral("Cannot create a file in ") + folder + QStringLiteral(": ") + Reason(error)};
    }
    const auto fail = [&scratchName](int open, int errorNumber, const QString& what) {
        if (open >= 0)
            ::close(open);
        ::unlink(scratchName.constData());
        return FileWriteResult{what + QStringLiteral(": ") + Reason(errorNumber)};
    };
    if (mode)
        ::fchmod(fd, *mode); // the umask may have taken away more than asked; never less
    else if (exists)
        ::fchmod(fd, existing.st_mode & 07777);
    const QString cannotWrite = QStringLiteral("Cannot write ") + path;
    if ((error = injected(FileWriteStep::Write)) || (error = WriteAll(fd, bytes)))
        return fail(fd, error, cannotWrite);
    // The data on the disk before the name points at it: after a power cut the name holds the old file or
    // the new one, never an empty one.
    if ((error = injected(FileWriteStep::Sync)) || (::fsync(fd) != 0 && (error = errno)))
        return fail(fd, error, cannotWrite);
    error = injected(FileWriteStep::Close);
    if (error) {
        ::close(fd);
        return fail(-1, error, cannotWrite);
    }
    if (::close(fd) != 0)
        return fail(-1, errno, cannotWrite);
    if ((error = injected(FileWriteStep::Rename)) ||
        (::rename(scratchName.constData(), targetName.constData()) != 0 && (error = errno)))
        return fail(-1, error, QStringLiteral("Cannot put ") + path + QStringLiteral(" in place"));
    SyncFolder(folder);
    return {};
}

} // namespace

FileWriteResult WriteFileWhole(const QString& path, const QByteArray& bytes, const FileWriteFault& fault) {
    return WriteWhole(path, bytes, fault, std::nullopt);
}

FileWriteResult WritePrivateFileWhole(const QString& path, const QByteArray& bytes,
                                      const FileWriteFault& fault) {
    return WriteWhole(path, bytes, fault, S_IRUSR | S_IWUSR);
}

FileWriteResult AppendToFileWhole(const QString& path, const QByteArray& more, const FileWriteFault& fault) {
    const QString target = TargetOf(path);
    struct stat existing {};
    if (::stat(QFile::encodeName(target).constData(), &existing) != 0)
        return WriteFileWhole(path, more, fault);
    if (!S_ISREG(existing.st_mode))
        return {path + QStringLiteral(" is not a regular file")};
    QFile file(target);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("Cannot read ") + path + QStringLiteral(": ") + file.errorString()};
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {QStringLiteral("Cannot read ") + path + QStringLiteral(": ") + file.errorString()};
    file.close();
    bytes += more;
    return WriteFileWhole(path, bytes, fault);
}

StreamedFile::~StreamedFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

FileWriteResult StreamedFile::open(const QString& path, const QByteArray& first) {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    path_ = path;
    target_ = TargetOf(path);
    written_ = 0;
    const QString cannot = QStringLiteral("Cannot create ") + path + QStringLiteral(": ");
    const QByteArray targetName = QFile::encodeName(target_);
    struct stat existing {};
    const bool exists = ::stat(targetName.constData(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        return {cannot + Reason(EISDIR)};
    if (exists && !S_ISREG(existing.st_mode))
        return {cannot + QStringLiteral("it is not a regular file")};
    writingTo_ = exists ? ScratchBeside(target_, ScratchName::Visible) : target_;
    // O_EXCL for a new file too: one that turns up meanwhile is never written over.
    int error = injected(FileWriteStep::Create);
    fd_ = error ? -1
                : ::open(QFile::encodeName(writingTo_).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                         0666);
    if (fd_ < 0)
        return {cannot + Reason(error ? error : errno)};
    if (exists)
        ::fchmod(fd_, existing.st_mode & 07777);
    if ((error = injected(FileWriteStep::Write)) || (error = WriteAll(fd_, first))) {
        ::close(fd_);
        fd_ = -1;
        ::unlink(QFile::encodeName(writingTo_).constData());
        return {cannot + Reason(error)};
    }
    written_ = first.size();
    return {};
}

FileWriteResult StreamedFile::append(const QByteArray& bytes) {
    if (fd_ < 0)
        return {path_ + QStringLiteral(" is not open for writing")};
    int error = injected(FileWriteStep::Write);
    if (!error)
        error = WriteAll(fd_, bytes);
    if (error) {
        // Half a record is worse than none: a reader would take it for a whole one.
        if (::ftruncate(fd_, written_) != 0)
            ::lseek(fd_, written_, SEEK_SET);
        return failed(error, QStringLiteral("Cannot write to ") + path_);
    }
    written_ += bytes.size();
    return {};
}

FileWriteResult StreamedFile::finish() {
    if (fd_ < 0)
        return {path_ + QStringLiteral(" is not open for writing")};
    const QString cannotWrite = QStringLiteral("Cannot write to ") + path_;
    int error = injected(FileWriteStep::Sync);
    if (error || (::fsync(fd_) != 0 && (error = errno)))
        return failed(error, cannotWrite);
    error = injected(FileWriteStep::Close);
    const int closed = ::close(fd_);
    fd_ = -1;
    if (error || (closed != 0 && (error = errno)))
        return failed(error, cannotWrite);
    if (writingTo_ != target_) {
        error = injected(FileWriteStep::Rename);
        if (error || (::rename(QFile::encodeName(writingTo_).constData(),
                               QFile::encodeName(target_).constData()) != 0 &&
                      (error = errno)))
            return failed(error, QStringLiteral("Cannot put ") + path_ + QStringLiteral(" in place"));
    }
    SyncFolder(QFileInfo(target_).absolutePath());
    writingTo_ = target_;
    return {};
}

FileWriteResult StreamedFile::failed(int error, const QString& what) {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    QString said = what + QStringLiteral(": ") + Reason(error) + QStringLiteral(". ");
    if (writingTo_ == target_)
        said += QStringLiteral("What was written before is in ") + path_ + u'.';
    else
        said += QStringLiteral("The earlier ") + QFileInfo(path_).fileName() +
                QStringLiteral(" is kept; what was written is in ") + writingTo_ + u'.';
    return {said};
}
