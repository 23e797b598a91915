#include "link/comm_log_file.h"

#include "link/comm_log.h"
#include "platform/prompter.h"
#include "util/text_file.h"

#include <QDir>
#include <QFile>

QString DefaultCommLogPath() {
    return QDir::toNativeSeparators(QDir::homePath() + QStringLiteral("/log.xls"));
}

void SaveCommLog(const CommLogRing& log, Prompter& prompter) {
    const QString path = prompter.input(QStringLiteral("Enter Log Filename"), QStringLiteral("Log Filename"),
                                        DefaultCommLogPath());
    if (path.isEmpty())
        return;
    QFile::remove(path);
    WriteTextLines(path, log.lines());
}
