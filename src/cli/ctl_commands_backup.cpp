// The configuration backup as the configuration window makes and restores it: the same file, the same
// checks, the same verification of every line written.
#include "catalogue/param_catalogue.h"
#include "cli/ctl_command.h"
#include "config/backup_compare.h"
#include "config/config_backup.h"
#include "config/config_meter.h"
#include "config/save_param_list.h"
#include "config/service_list_reads.h"
#include "link/param_reads.h"
#include "main/app_context.h"
#include "util/folder_helpers.h"

#include <QFileInfo>
#include <QJsonArray>

namespace {

QStringList BackupNumbers() {
    return SplitSaveParamList(BuildSaveParamList());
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
    if (const CtlExit connected = session.connect(CtlSession::Units::NotNeeded); connected != CtlExit::Ok)
        return connected;
    const BackupSaveResult result = SaveConfigBackup(
        session.meter(), path, BackupNumbers(), [&call](int index, int count, const QString& n) {
            call.output.step(QStringLiteral("Saving parm ") + n, index, count);
        });
    const QString report = BackupSaveReport(result, path);
    if (!report.isEmpty())
        call.output.error(report);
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
    call.output.error(QStringLiteral("%1: ").arg(path) + BackupFileError(check, path));
    switch (check.status) {
    case BackupFileCheck::Status::NotFound:
    case BackupFileCheck::Status::Unreadable:
    case BackupFileCheck::Status::NotRegular:
    case BackupFileCheck::Status::TooLarge:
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
            output.step(QStringLiteral("Downloading parm: ") + line, index, count);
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

const QCommandLineOption
    kOnlyChanged(QStringLiteral("only-changed"),
                 QStringLiteral("Read each line's parameter first and write only those the "
                                "meter does not hold."));

// Only the lines the meter does not hold are written: the meter's memory sees no needless writes, and an
// unchanged configuration is confirmed by reads alone.
CtlExit RestoreChanged(CtlCall& call, CtlSession& session, const QString& path, const QStringList& lines) {
    RestoreWatch watch{call.output};
    CtlExit login = CtlExit::Ok;
    const ChangedRestoreResult result =
        RestoreChangedOnly(session.meter(), lines, watch.progress(), watch.mismatch(), [&session, &login] {
            login = session.logIn();
            return login == CtlExit::Ok;
        });
    if (login != CtlExit::Ok)
        return login;
    for (const QString& line : result.written)
        call.output.progress(QStringLiteral("Changed: ") + line);
    QString text =
        result.written.isEmpty()
            ? QStringLiteral("Unchanged: the meter holds all %1 lines of %2").arg(result.done).arg(path)
            : QStringLiteral("Changed %1 of %2 lines from %3:\n  ")
                      .arg(result.written.size())
                      .arg(result.done)
                      .arg(path) +
                  result.written.join(QStringLiteral("\n  "));
    call.output.result({{QStringLiteral("file"), path},
                        {QStringLiteral("lines"), result.done},
                        {QStringLiteral("written"), QJsonArray::fromStringList(result.written)},
                        {QStringLiteral("skipped"), static_cast<int>(result.skipped.size())},
                        {QStringLiteral("mismatched"), QJsonArray::fromStringList(result.mismatched)}},
                       text);
    return result.mismatched.isEmpty() ? CtlExit::Ok : CtlExit::MeterFailed;
}

CtlExit RunRestore(CtlCall& call) {
    if (call.arguments.size() != 1)
        return call.usage(QStringLiteral("restore takes the backup file"));
    const QString path = QFileInfo(call.arguments.first()).absoluteFilePath();
    BackupFileCheck file;
    if (const CtlExit checked = CheckedBackup(call, path, file); checked != CtlExit::Ok)
        return checked;
    CtlSession& session = call.session();
    if (const CtlExit connected = session.connect(CtlSession::Units::NotNeeded); connected != CtlExit::Ok)
        return connected;
    if (call.parser.isSet(kOnlyChanged))
        return RestoreChanged(call, session, path, file.lines);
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

// A difference with the parameter's name and unit from the catalogue.
void ShowDifference(CtlOutput& output, const BackupDifference& d, const Catalogue& catalogue,
                    const CurrentUnits& units, const QString& otherName) {
    const ParamDef* param = catalogue.param(d.parameter);
    const QString name = param ? param->Name : QString();
    const QString unit =
        param ? ParamUnitOf(param->UnitKind, param->UnitText, units).value_or(QString()) : QString();
    const QString missing = QStringLiteral("(none)");
    QString text = d.lineNumber > 0 ? QStringLiteral("line %1: ").arg(d.lineNumber)
                                    : QStringLiteral("only in %1: ").arg(otherName);
    text += QStringLiteral("%1 %2: file %3, %4 %5")
                .arg(d.parameter, 3, 10, QLatin1Char('0'))
                .arg(name, d.fileValue.isEmpty() ? missing : d.fileValue, otherName,
                     d.otherValue.isEmpty() ? missing : d.otherValue);
    if (!unit.isEmpty())
        text += u' ' + unit;
    output.result({{QStringLiteral("line"), d.lineNumber},
                   {QStringLiteral("parameter"), d.parameter},
                   {QStringLiteral("name"), name},
                   {QStringLiteral("unit"), unit},
                   {QStringLiteral("file"), d.fileValue},
                   {QStringLiteral("other"), d.otherValue}},
                  text);
}

CtlExit RunDiff(CtlCall& call) {
    if (call.arguments.isEmpty() || call.arguments.size() > 2)
        return call.usage(QStringLiteral("diff takes a backup file (compared with the meter) or two"));
    QList<QStringList> files;
    for (const QString& argument : call.arguments) {
        BackupFileCheck file;
        if (const CtlExit checked = CheckedBackup(call, QFileInfo(argument).absoluteFilePath(), file);
            checked != CtlExit::Ok)
            return checked;
        files << file.lines;
    }
    QList<BackupDifference> differences;
    if (files.size() == 2) {
        // No meter: names from the catalogue of the common version, units as the backups give them.
        Catalogue catalogue;
        BuildCatalogue(catalogue, QString());
        differences = CompareBackupFiles(files.at(0), files.at(1));
        for (const BackupDifference& d : differences)
            ShowDifference(call.output, d, catalogue, CurrentUnits{}, call.arguments.at(1));
    } else {
        CtlSession& session = call.session();
        if (const CtlExit connected = session.connect(); connected != CtlExit::Ok)
            return connected;
        differences = CompareBackupWithMeter(
            session.meter(), files.first(), [&call](int index, int count, const QString& line) {
                call.output.step(QStringLiteral("Reading for ") + line, index, count);
            });
        AppContext& ctx = session.context();
        for (const BackupDifference& d : differences)
            ShowDifference(call.output, d, ctx.catalogue, ctx.reads.units(), QStringLiteral("meter"));
    }
    call.output.progress(differences.isEmpty() ? QStringLiteral("No differences")
                                               : QStringLiteral("%1 differences").arg(differences.size()));
    return differences.isEmpty() ? CtlExit::Ok : CtlExit::MeterFailed;
}

} // namespace

QList<CtlCommand> BackupCommands() {
    return {
        CtlCommand{QStringLiteral("backup"),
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
                                  "is 1.\nWith --only-changed each line's parameter is read first, in "
                                  "file order (so a unit written earlier is in force), and only the lines "
                                  "the meter does not hold are written and verified.\nExample: "
                                  "Q7300_PASSWORD=... q7300ctl restore --only-changed meter-42.txt"),
                   {kOnlyChanged},
                   RunRestore},
        CtlCommand{QStringLiteral("diff"),
                   QStringLiteral("Compare a backup file with the meter, or two backup files."),
                   QStringLiteral("FILE [FILE2]"),
                   QStringLiteral("Values compare as the restore verifies them: numbers within 1 % (0 only "
                                  "to 0), text exactly. Each difference is listed with the parameter's "
                                  "name and unit; the exit code is 0 when nothing differs, 1 otherwise.\n"
                                  "Example: q7300ctl diff meter-42.txt"),
                   {},
                   RunDiff}};
}
