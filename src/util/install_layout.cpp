/*
 * Finds the program's files from the executable's folder alone. One known template is enough to
 * mark a folder, and the place beside the executable is tried before the installed one. The module
 * folders are returned in that same order, without looking whether they exist.
 */
#include "util/install_layout.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The templates every copy of the program carries; either one marks the folder.
const QStringList kTemplateNames{QStringLiteral("zero_check_certificate_template.xls"),
                                 QStringLiteral("valix_certificate_template.xls")};

bool HoldsTemplates(const QString& folder) {
    const QDir dir(folder);
    for (const QString& name : kTemplateNames)
        if (QFileInfo(dir.filePath(name)).isFile())
            return true;
    return false;
}

// The ".." is resolved on the text, not the disk: from /usr/bin, "../share/x" gives /usr/share/x.
QString Installed(const QString& executableDir, const QString& relative) {
    return QDir::cleanPath(QDir(executableDir).filePath(relative));
}

} // namespace

QString TemplateFolder(const QString& executableDir) {
    if (HoldsTemplates(executableDir))
        return executableDir;
    const QString installed = Installed(executableDir, QStringLiteral("../share/q7300view/templates"));
    return HoldsTemplates(installed) ? installed : executableDir;
}

QStringList OfficeModuleFolders(const QString& executableDir) {
    return {executableDir, Installed(executableDir, QStringLiteral("../" Q7300_OFFICE_INSTALL_DIR))};
}
