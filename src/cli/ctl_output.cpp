#include "cli/ctl_output.h"

#include <QCoreApplication>
#include <QJsonDocument>

void CtlOutput::result(const QJsonObject& object, const QString& text) {
    if (json_)
        write(out_, QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)) + u'\n');
    else if (!text.isEmpty())
        write(out_, text.endsWith(u'\n') ? text : text + u'\n');
    // Each result is out before the next wait for the meter, so a pipe to another program sees it at once.
    std::fflush(out_);
}

void CtlOutput::progress(const QString& text) {
    if (!quiet_)
        write(err_, text + u'\n');
}

void CtlOutput::error(const QString& text) {
    write(err_, QCoreApplication::applicationName() + QStringLiteral(": ") + text + u'\n');
}

void CtlOutput::print(const QString& text) {
    write(out_, text);
    std::fflush(out_);
}

void CtlOutput::write(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
}
