#include "link/comm_log_file.h"

#include "link/comm_log.h"
#include "platform/prompter.h"
#include "util/text_file.h"

#include <QDir>

QString DefaultCommLogPath() {
    return QDir::toNativeSeparators(QDir::homePath() + QStringLiteral("/log.xls"));
}

void SaveCommLog(const CommLogRing& log, Prompter& prompter) {
    const QString path = prompter.input(QStringLiteral("Enter Log Filename"), QStringLiteral("Log Filename"),
                                        DefaultCommLogPath());
    if (path.isEmpty())
        return;
    // The old file stays until the new one is complete.
    if (!WriteTextLines(path, log.lines()))
        prompter.message(QStringLiteral("The communication log could not be written to ") + path, kAppTitle,
                         PromptButtons::Ok, PromptIcon::Warning);
}
