#include "util/text_file.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

constexpr char kCodePage[] = "windows-1252";

// Each conversion gets a fresh encoder: resetState() does not clear an earlier error here.
QByteArray EncodeLine(const QString& line) {
    QStringEncoder encoder(kCodePage);
    QByteArray bytes = encoder.encode(line);
    if (!encoder.hasError())
        return bytes;
    // The converter puts its own substitute (0x1A) for what the code page lacks; the files use '?'
    // there. A character at a time, so a real 0x1A in the text stays what it is.
    bytes.clear();
    for (const char32_t c : line.toUcs4()) {
        QStringEncoder one(kCodePage);
        const QByteArray encoded = one.encode(QString::fromUcs4(&c, 1));
        bytes += one.hasError() ? QByteArrayLiteral("?") : encoded;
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

bool WriteTextLines(const QString& path, const QStringList& lines) {
    const std::optional<QByteArray> bytes = Encode(lines);
    if (!bytes)
        return false;
    // Written aside and then put in place, so a failed write leaves the old file whole.
    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(*bytes);
    return file.commit();
}

bool AppendTextLine(const QString& path, const QString& line) {
    const std::optional<QByteArray> bytes = Encode({line});
    if (!bytes)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const bool written = file.write(*bytes) == bytes->size() && file.flush();
    file.close();
    return written && file.error() == QFileDevice::NoError;
}

std::optional<QStringList> ReadTextLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QStringDecoder decoder(kCodePage);
    if (!decoder.isValid())
        return std::nullopt;
    const QString text = decoder.decode(file.readAll());
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineEnd);
    if (lines.last().isEmpty())
        lines.removeLast(); // the end of the last line, or an empty file
    return lines;
}
