#include "util/file_dialog_rules.h"

#include "util/folder_helpers.h"

#include <QDir>

namespace {

bool IsSeparator(QChar c) {
    return c == u'/' || c == QDir::separator();
}

// Absolute in the file system's sense (Qt would also take ":/name" for one of its own resources).
bool IsComplete(const QString& path) {
    return !path.startsWith(u':') && QDir::isAbsolutePath(path);
}

} // namespace

QString JoinDialogPath(const QString& folder, const QString& typed) {
    const QChar separator = QDir::separator();
    QString path = IsComplete(typed) ? typed : folder + separator + typed;
#ifdef Q_OS_WIN
    const qsizetype from = 1; // a network path keeps its leading pair
#else
    const qsizetype from = 0;
#endif
    const qsizetype pair = path.indexOf(QString(separator) + separator, from);
    if (pair >= 0)
        path.remove(pair, 1);
    return path;
}

std::optional<QString> FileDialogPath(const QString& folder, const QString& typed) {
    const QString path = JoinDialogPath(folder, typed);
    if (!IsComplete(path) || IsSeparator(path.back()))
        return std::nullopt;
    return path;
}

ProposedPath SplitProposedPath(const QString& proposed) {
    const QString folder = FolderOf(proposed);
    return {folder, proposed.mid(folder.size())};
}
