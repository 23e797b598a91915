/*
 * Saves the log as text under a name the user confirms or changes, and speaks up only when the
 * write fails.
 */
#include "link/comm_log_file.h"

#include "link/comm_log.h"
#include "platform/prompter.h"
#include "util/text_file.h"

#include <QDir>

QString DefaultCommLogPath() {
    // Native separators, because the user sees this path as the suggestion in the input box.
    return QDir::toNativeSeparators(QDir::homePath() + QStringLiteral("/log.xls"));
}

void SaveCommLog(const CommLogRing& log, Prompter& prompter) {
    const QString path = prompter.input(QStringLiteral("Enter Log Filename"), QStringLiteral("Log Filename"),
                                        DefaultCommLogPath());
    // A name the user has cleared ends here too, without a message.
    if (path.isEmpty())
        return;
    // The old file stays until the new one is complete.
    if (const FileWriteResult written = WriteTextLines(path, log.lines()); !written)
        prompter.message(QStringLiteral("The communication log could not be written to ") + path +
                             QStringLiteral(" (") + written.error +
                             QStringLiteral("); whatever the file held before is unchanged."),
                         kAppTitle, PromptButtons::Ok, PromptIcon::Warning);
}
