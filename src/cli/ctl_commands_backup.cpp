// The configuration backup as the configuration window makes and restores it: the same file, the same
// checks, the same verification of every line written.
#include "catalogue/param_catalogue.h"
#include "cli/ctl_command.h"
#include "config/backup_compare.h"
#include "config/backup_line.h"
#include "config/config_backup.h"
#include "config/config_meter.h"
#include "config/config_records.h"
#include "config/save_param_list.h"
#include "config/service_list_reads.h"
#include "context/app_context.h"
#include "link/param_reads.h"

#include <QFileInfo>
#include <QJsonArray>

namespace {

QStringList BackupNumbers() {
    return SplitSaveParamList(BuildSaveParamList());
}

// "029 zro_cutoff": a parameter as progress lines name it.
QString ParamLabel(const Catalogue& catalogue, int number) {
    const ParamDef* param = catalogue.param(number);
    const QString digits = QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0'));
    return param && !param->Name.isEmpty() ? digits + u' ' + param->Name : digits;
}

// The parameter of a backup line, labelled, and the value when asked for; the line itself when it has none.
QString LineLabel(const Catalogue& catalogue, const QString& line, bool withValue) {
    const std::optional<BackupLineFields> fields = ParseBackupLine(line);
    if (!fields)
        return line;
    const QString label = ParamLabel(catalogue, fields->parameter);
    return withValue ? label + QStringLiteral(": ") + fields->value.trimmed() : label;
}

CtlExit RunBackup(CtlCall& call) {
    if (call.arguments.size() != 1)
        return call.usage(QStringLiteral("backup takes the file to write"));
    const QString path = QFileInfo(call.arguments.first()).absoluteFilePath();
    if (call.refusesNewFile(path))
        return CtlExit::FileFailed;
    CtlSession& session = call.session();
    if (const CtlExit connected = session.connect(CtlSession::Units::NotNeeded); connected != CtlExit::Ok)
        return connected;
    const Catalogue& catalogue = session.context().catalogue;
    const BackupSaveResult result = SaveConfigBackup(
        session.meter(), path, BackupNumbers(), [&call, &catalogue](int index, int count, const QString& n) {
            call.output.step(ParamLabel(catalogue, n.toInt()), index, count);
        });
    KeepBackupRecord(session.context(), path, result);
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

// The file checked as the window checks it before anything is written. A file that is not there, cannot be
// read or is not a backup file (empty, damaged, cut short, a line the restore refuses) is a file error,
// never taken for a meter that failed; the line at fault is named.
CtlExit CheckedBackup(CtlCall& call, const QString& path, BackupFileCheck& check) {
    if (call.refusesFolder(path))
        return CtlExit::FileFailed;
    check = CheckBackupFile(path, BackupNumbers());
    if (check.ok())
        return CtlExit::Ok;
    call.output.error(QStringLiteral("%1: ").arg(path) + BackupFileError(check, path));
    return CtlExit::FileFailed;
}

// Follows a restore: shows each line as it goes, and names each line that did not read back, with its
// place in the file and the meter's last reply. Every line is tried, as a window user who answers each
// mismatch with OK would, so the report names all of them at once.
struct RestoreWatch {
    CtlOutput& output;
    const Catalogue& catalogue;
    int current = 0;

    RestoreProgress progress() {
        return [this](int index, int count, const QString& line) {
            current = index;
            output.step(LineLabel(catalogue, line, true), index, count);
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

// The configuration before or after a restore, in the meter's records.
QString KeepConfigurationForRestore(CtlCall& call, CtlSession& session, const QString& kind,
                                    const QString& foundUid = QString(), ConfigurationRead* read = nullptr) {
    const Catalogue& catalogue = session.context().catalogue;
    return KeepConfigurationRecord(
        session.context(), session.meter(), kind, BackupNumbers(),
        [&call, &catalogue, &kind](int index, int count, const QString& n) {
            call.output.step(QStringLiteral("%1 for the records: %2")
                                 .arg(kind == RecordKind::ConfigurationFound ? QStringLiteral("as found")
                                                                             : QStringLiteral("as left"),
                                      ParamLabel(catalogue, n.toInt())),
                             index, count);
        },
        foundUid, read);
}

// Only the lines the meter does not hold are written: the meter's memory sees no needless writes, and an
// unchanged configuration is confirmed by reads alone.
CtlExit RestoreChanged(CtlCall& call, CtlSession& session, const QString& path, const QStringList& lines) {
    RestoreWatch watch{call.output, session.context().catalogue};
    // The configuration as found for the records is what the meter holds: the restore compares with it
    // rather than reading every parameter a second time.
    ConfigurationRead found;
    const QString foundUid =
        KeepConfigurationForRestore(call, session, RecordKind::ConfigurationFound, QString(), &found);
    CtlExit login = CtlExit::Ok;
    const ChangedRestoreResult result = RestoreChangedOnly(
        session.meter(), lines, watch.progress(), watch.mismatch(),
        [&session, &login] {
            login = session.logIn();
            return login == CtlExit::Ok;
        },
        HeldValues(found));
    if (login != CtlExit::Ok)
        return login;
    // Read with the configuration as found; a restore that wrote nothing has left the meter as it was.
    KeepRestoreRecord(session.context(), path, result, result.written.isEmpty() ? found.serial : QString());
    FinishWriteRecords(session.context());
    // A meter that held every line is as it was found: no second reading of it.
    if (!foundUid.isEmpty() && !result.written.isEmpty())
        KeepConfigurationForRestore(call, session, RecordKind::ConfigurationLeft, foundUid);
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
    RestoreWatch watch{call.output, session.context().catalogue};
    const QString foundUid = KeepConfigurationForRestore(call, session, RecordKind::ConfigurationFound);
    const RestoreResult result =
        RestoreConfigBackup(session.meter(), file.lines, watch.progress(), watch.mismatch());
    KeepRestoreRecord(session.context(), path, result);
    FinishWriteRecords(session.context());
    if (!foundUid.isEmpty())
        KeepConfigurationForRestore(call, session, RecordKind::ConfigurationLeft, foundUid);
    call.output.result(
        {{QStringLiteral("file"), path},
         {QStringLiteral("lines"), result.done},
         {QStringLiteral("mismatched"), QJsonArray::fromStringList(result.mismatched)}},
        result.mismatched.isEmpty()
            ? QStringLiteral("Restored %1 lines from %2, each read back").arg(result.done).arg(path)
            : QString());
    return result.mismatched.isEmpty() ? CtlExit::Ok : CtlExit::MeterFailed;
}

// A difference with the parameter's name and unit from the catalogue: its line of text, and its JSON.
QJsonObject Difference(const BackupDifference& d, const Catalogue& catalogue, const CurrentUnits& units,
                       const QString& otherName, QString& text) {
    const ParamDef* param = catalogue.param(d.parameter);
    const QString name = param ? param->Name : QString();
    const QString unit =
        param ? ParamUnitOf(param->UnitKind, param->UnitText, units).value_or(QString()) : QString();
    const QString missing = QStringLiteral("(none)");
    text = d.lineNumber > 0 ? QStringLiteral("line %1: ").arg(d.lineNumber)
                            : QStringLiteral("only in %1: ").arg(otherName);
    text += QStringLiteral("%1 %2: file %3, %4 %5")
                .arg(d.parameter, 3, 10, QLatin1Char('0'))
                .arg(name, d.fileValue.isEmpty() ? missing : d.fileValue, otherName,
                     d.otherValue.isEmpty() ? missing : d.otherValue);
    if (!unit.isEmpty())
        text += u' ' + unit;
    return {{QStringLiteral("line"), d.lineNumber}, {QStringLiteral("parameter"), d.parameter},
            {QStringLiteral("name"), name},         {QStringLiteral("unit"), unit},
            {QStringLiteral("file"), d.fileValue},  {QStringLiteral("other"), d.otherValue}};
}

QString DifferenceCount(qsizetype count) {
    if (count == 0)
        return QStringLiteral("No differences");
    return count == 1 ? QStringLiteral("1 difference") : QStringLiteral("%1 differences").arg(count);
}

// The whole comparison is one result: its differences, each on a line of text, and their count.
CtlExit ShowDifferences(CtlOutput& output, const QList<BackupDifference>& differences,
                        const Catalogue& catalogue, const CurrentUnits& units, const QString& file,
                        const QString& otherName) {
    QJsonArray list;
    QStringList lines;
    for (const BackupDifference& d : differences) {
        QString line;
        list.append(Difference(d, catalogue, units, otherName, line));
        lines << line;
    }
    lines << DifferenceCount(differences.size());
    output.result({{QStringLiteral("file"), file},
                   {QStringLiteral("other"), otherName},
                   {QStringLiteral("count"), static_cast<int>(differences.size())},
                   {QStringLiteral("differences"), list}},
                  lines.join(u'\n'));
    return differences.isEmpty() ? CtlExit::Ok : CtlExit::MeterFailed;
}

CtlExit RunDiff(CtlCall& call) {
    if (call.arguments.isEmpty() || call.arguments.size() > 2)
        return call.usage(QStringLiteral("diff takes a backup file (compared with the meter) or two"));
    QList<QStringList> files;
    QStringList paths;
    for (const QString& argument : call.arguments) {
        paths << QFileInfo(argument).absoluteFilePath();
        BackupFileCheck file;
        if (const CtlExit checked = CheckedBackup(call, paths.last(), file); checked != CtlExit::Ok)
            return checked;
        files << file.lines;
    }
    if (files.size() == 2) {
        // No meter: names from the catalogue of the common version, units as the backups give them.
        Catalogue catalogue;
        BuildCatalogue(catalogue, QString());
        return ShowDifferences(call.output, CompareBackupFiles(files.at(0), files.at(1)), catalogue,
                               CurrentUnits{}, paths.at(0), paths.at(1));
    }
    CtlSession& session = call.session();
    if (const CtlExit connected = session.connect(); connected != CtlExit::Ok)
        return connected;
    AppContext& ctx = session.context();
    const QList<BackupDifference> differences = CompareBackupWithMeter(
        session.meter(), files.first(), [&call, &ctx](int index, int count, const QString& line) {
            call.output.step(LineLabel(ctx.catalogue, line, false), index, count);
        });
    return ShowDifferences(call.output, differences, ctx.catalogue, ctx.reads.units(), paths.at(0),
                           QStringLiteral("meter"));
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
                   QStringLiteral("The file is checked whole first; a file that is not a backup file "
                                  "(empty, damaged, cut short, a line the restore refuses) writes nothing "
                                  "and exits 3. A line that does not read back is named, and the exit code "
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
                                  "name and unit (with --json, one object holds them all); the exit code "
                                  "is 0 when nothing differs, 1 when something does, 3 when a file is not "
                                  "a backup file.\nExample: q7300ctl diff meter-42.txt"),
                   {},
                   RunDiff}};
}
