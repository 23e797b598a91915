#pragma once

#include <QString>
#include <QStringList>

// Where the program finds its own files. A build, or a copy run from its folder, keeps them beside the
// executable; an installed copy keeps the executable in <prefix>/bin, the templates in
// <prefix>/share/q7300view/templates and the LibreOffice module in <prefix>/lib/<architecture>/q7300view.

// The folder that holds the certificate templates: the executable's own when they are there, otherwise
// the installed share folder when they are there. The executable's folder when neither holds them, so the
// message about a missing template names the folder a user copies it to.
QString TemplateFolder(const QString& executableDir);

// The folders the LibreOffice module is looked for in, in order.
QStringList OfficeModuleFolders(const QString& executableDir);
