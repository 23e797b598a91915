#include "util/text_file.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace {

constexpr char kCodePage[] = "windows-1252";

// Whether the code page holds the text: it comes back the same from its bytes. The converter does not
// always report what it lacks (it puts its own substitute, 0x1A, in silence), so the round trip decides.
bool Holds(const QString& text) {
    QStringEncoder encoder(kCodePage);
    const QByteArray bytes = encoder.encode(text);
    QStringDecoder decoder(kCodePage);
    return !encoder.hasError() && QString(decoder.decode(bytes)) == text;
}

// Each conversion gets a fresh encoder: resetState() does not clear an earlier error here.
QByteArray EncodeLine(const QString& line) {
    QStringEncoder encoder(kCodePage);
    QByteArray bytes = encoder.encode(line);
    if (Holds(line))
        return bytes;
    // The files use '?' for what the code page lacks, never the converter's own substitute. A character at
    // a time, so a real 0x1A in the text stays what it is.
    bytes.clear();
    for (const char32_t c : line.toUcs4()) {
        const QString one = QString::fromUcs4(&c, 1);
        bytes += Holds(one) ? QStringEncoder(kCodePage).encode(one) : QByteArrayLiteral("?");
    }
    return bytes;
}

std::optional<QByteArray> Encode(const QStringList& lines) {
    if (!QStringEncoder(kCodePage).isValid())
        return std::nullopt;
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += EncodeLine(line);
        bytes += "\r\n";
    }
    return bytes;
}

} // namespace

FileWriteResult WriteTextLines(const QString& path, const QStringList& lines, const FileWriteFault& fault) {
    const std::optional<QByteArray> bytes = Encode(lines);
    if (!bytes)
        return {QStringLiteral("Cannot write ") + path + QStringLiteral(": no Windows-1252 converter.")};
    return WriteFileWhole(path, *bytes, fault);
}

FileWriteResult AppendTextLine(const QString& path, const QString& line, const FileWriteFault& fault) {
    const std::optional<QByteArray> bytes = Encode({line});
    if (!bytes)
        return {QStringLiteral("Cannot write ") + path + QStringLiteral(": no Windows-1252 converter.")};
    return AppendToFileWhole(path, *bytes, fault);
}

QString CharactersTextFilesLack(const QString& text) {
    QString lacking;
    for (const char32_t c : text.toUcs4()) {
        const QString one = QString::fromUcs4(&c, 1);
        if (!Holds(one) && !lacking.contains(one))
            lacking += one;
    }
    return lacking;
}

std::optional<QStringList> ReadTextLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    if (!QStringDecoder(kCodePage).isValid())
        return std::nullopt;
    return DecodeTextLines(file.readAll());
}

QStringList DecodeTextLines(const QByteArray& bytes) {
    QStringDecoder decoder(kCodePage);
    const QString text = decoder.decode(bytes);
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineEnd);
    if (lines.last().isEmpty())
        lines.removeLast(); // the end of the last line, or an empty file
    return lines;
}

bool EndsWithLineEnd(const QByteArray& bytes) {
    return bytes.endsWith('\r') || bytes.endsWith('\n');
}

BoundedFileRead ReadBoundedFile(const QString& path, qint64 maxBytes) {
    BoundedFileRead read;
    // Opened without waiting, then looked at: a pipe put in the file's place cannot block the open, and
    // what is checked is what is read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        read.status = errno == ENOENT || errno == ENOTDIR ? BoundedFileRead::Status::NotFound
                                                          : BoundedFileRead::Status::Unreadable;
        return read;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return read;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return read;
    if (S_ISDIR(info.st_mode)) {
        read.status = BoundedFileRead::Status::NotFound;
        return read;
    }
    if (!S_ISREG(info.st_mode)) {
        read.status = BoundedFileRead::Status::NotRegular;
        return read;
    }
    read.size = info.st_size;
    if (read.size > maxBytes) {
        read.status = BoundedFileRead::Status::TooLarge;
        return read;
    }
    // A file that grows while it is read is still read no further than the limit.
    read.bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return read;
    read.size = read.bytes.size();
    read.status = read.size > maxBytes ? BoundedFileRead::Status::TooLarge : BoundedFileRead::Status::Ok;
    if (!read.ok())
        read.bytes.clear();
    return read;
}
