#include "platform/document_opener.h"

#include <QMimeDatabase>
#include <QProcess>

bool OpenInDesktop(const QString& path) {
    // xdg-open starts and succeeds even when nothing takes the file: ask first who would.
    const QString type = QMimeDatabase().mimeTypeForFile(path).name();
    QProcess query;
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), type});
    if (!query.waitForFinished(5000) || query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0 ||
        query.readAllStandardOutput().trimmed().isEmpty())
        return false;
    return QProcess::startDetached(QStringLiteral("xdg-open"), {path});
}
