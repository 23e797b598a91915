// The configuration backup as the configuration window makes and restores it: the same file, the same
// checks, the same verification of every line written.
#include "cli/ctl_command.h"
#include "config/config_backup.h"
#include "config/config_meter.h"
#include "config/save_param_list.h"
#include "util/folder_helpers.h"

#include <QFileInfo>
#include <QJsonArray>

namespace {

QStringList BackupNumbers() {
    return SplitSaveParamList(BuildSaveParamList());
}

void ShowStep(CtlOutput& output, const QString& text, int index, int count) {
    output.progress(QStringLiteral("[%1/%2] ").arg(index + 1).arg(count) + text);
}

CtlExit RunBackup(CtlCall& call) {
    if (call.arguments.size() != 1)
        return call.usage(QStringLiteral("backup takes the file to write"));
    const QString path = QFileInfo(call.arguments.first()).absoluteFilePath();
    if (!QFileInfo(FolderOf(path)).isDir()) {
        call.output.error(QStringLiteral("the folder of %1 does not exist").arg(path));
        return CtlExit::FileFailed;
    }
    CtlSession& session = call.session();
    if (const CtlExit connected = session.connect(); connected != CtlExit::Ok)
        return connected;
    const BackupSaveResult result = SaveConfigBackup(
        session.meter(), path, BackupNumbers(), [&call](int index, int count, const QString& n) {
            ShowStep(call.output, QStringLiteral("Saving parm ") + n, index, count);
        });
    const QString report = BackupSaveReport(result, path);
    if (!report.isEmpty())
        call.output.error(QString(report).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    call.output.result({{QStringLiteral("file"), path},
                        {QStringLiteral("written"), result.written()},
                        {QStringLiteral("complete"), result.outcome == BackupSaveResult::Outcome::Saved},
                        {QStringLiteral("unread"), QJsonArray::fromStringList(result.unread)}},
                       result.outcome == BackupSaveResult::Outcome::Saved ? QStringLiteral("Saved ") + path
                                                                          : QString());
    switch (result.outcome) {
    case BackupSaveResult::Outcome::Saved:
        return CtlExit::Ok;
    case BackupSaveResult::Outcome::SavedIncomplete:
    case BackupSaveResult::Outcome::KeptEarlier:
        return CtlExit::MeterFailed;
    case BackupSaveResult::Outcome::WriteFailed:
        break;
    }
    return CtlExit::FileFailed;
}

// The file checked as the window checks it before anything is written. A file that is not there or
// cannot be read is a file error; a file with a line the restore refuses is refused, naming the line.
CtlExit CheckedBackup(CtlCall& call, const QString& path, BackupFileCheck& check) {
    check = CheckBackupFile(path, BackupNumbers());
    if (check.ok())
        return CtlExit::Ok;
    call.output.error(QStringLiteral("%1: ").arg(path) +
                      BackupFileError(check, path).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    switch (check.status) {
    case BackupFileCheck::Status::NotFound:
    case BackupFileCheck::Status::Unreadable:
        return CtlExit::FileFailed;
    default:
        return CtlExit::MeterFailed;
    }
}

// Follows a restore: shows each line as it goes, and names each line that did not read back, with its
// place in the file and the meter's last reply. Every line is tried, as a window user who answers each
// mismatch with OK would, so the report names all of them at once.
struct RestoreWatch {
    CtlOutput& output;
    int current = 0;

    RestoreProgress progress() {
        return [this](int index, int count, const QString& line) {
            current = index;
            ShowStep(output, QStringLiteral("Downloading parm: ") + line, index, count);
        };
    }
    RestoreMismatch mismatch() {
        return [this](const QString& line, const QString& lastReply) {
            output.error(QStringLiteral("line %1 did not read back: %2 (meter: %3)")
                             .arg(current + 1)
                             .arg(line, lastReply.isEmpty() ? QStringLiteral("no reply") : lastReply));
            return MismatchChoice::Continue;
        };
    }
};

CtlExit RunRestore(CtlCall& call) {
    if (call.arguments.size() != 1)
        return call.usage(QStringLiteral("restore takes the backup file"));
    const QString path = QFileInfo(call.arguments.first()).absoluteFilePath();
    BackupFileCheck file;
    if (const CtlExit checked = CheckedBackup(call, path, file); checked != CtlExit::Ok)
        return checked;
    CtlSession& session = call.session();
    if (const CtlExit connected = session.connect(); connected != CtlExit::Ok)
        return connected;
    if (const CtlExit in = session.logIn(); in != CtlExit::Ok)
        return in;
    RestoreWatch watch{call.output};
    const RestoreResult result =
        RestoreConfigBackup(session.meter(), file.lines, watch.progress(), watch.mismatch());
    call.output.result(
        {{QStringLiteral("file"), path},
         {QStringLiteral("lines"), result.done},
         {QStringLiteral("mismatched"), QJsonArray::fromStringList(result.mismatched)}},
        result.mismatched.isEmpty()
            ? QStringLiteral("Restored %1 lines from %2, each read back").arg(result.done).arg(path)
            : QString());
    return result.mismatched.isEmpty() ? CtlExit::Ok : CtlExit::MeterFailed;
}

} // namespace

QList<CtlCommand> BackupCommands() {
    return {CtlCommand{QStringLiteral("backup"),
                       QStringLiteral("Save the meter's configuration to a file, as the configuration window "
                                      "does."),
                       QStringLiteral("FILE"),
                       QStringLiteral("Each parameter of the backup is read; the file is written only when "
                                      "all of them could be read, or is new.\nExample: q7300ctl backup "
                                      "meter-42.txt"),
                       {},
                       RunBackup},
            CtlCommand{QStringLiteral("restore"),
                       QStringLiteral("Write a backup file to the meter and read every line back."),
                       QStringLiteral("FILE"),
                       QStringLiteral("The file is checked whole first; a line the restore refuses writes "
                                      "nothing. A line that does not read back is named, and the exit code "
                                      "is 1.\nExample: Q7300_PASSWORD=... q7300ctl restore meter-42.txt"),
                       {},
                       RunRestore}};
}
