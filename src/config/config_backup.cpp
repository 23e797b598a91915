/*
 * Saves a list of meter parameters to a text file and later writes such a file back. A save
 * confirms the path, reads every parameter into memory and only then writes the file; its outcome
 * is turned into a message by BackupSaveReport. A restore starts with CheckBackupFile, which goes
 * through the whole file without touching the meter, and hands the accepted lines to
 * RestoreConfigBackup. That function does no checking of its own, so it must be given lines that
 * passed. The functions keep no state between calls: results travel in the returned structs.
 */
#include "config/config_backup.h"

#include "config/backup_line.h"
#include "config/config_meter.h"
#include "link/line_format.h"
#include "link/meter_link.h"
#include "platform/prompter.h"
#include "platform/settings_store.h"
#include "util/folder_helpers.h"
#include "util/text_fields.h"
#include "util/text_file.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cmath>
#include <optional>

// The last item is cut to three characters, so "022,036,0451" ends in "045". A trailing comma adds
// no empty item, because the loop ends once pos reaches the end, but two commas in a row do give
// an empty one.
QStringList SplitSaveParamList(const QString& list) {
    QStringList numbers;
    qsizetype pos = 0;
    while (pos < list.size()) {
        const qsizetype comma = list.indexOf(u',', pos);
        if (comma < 0) {
            numbers << list.mid(pos, 3);
            break;
        }
        numbers << list.mid(pos, comma - pos);
        pos = comma + 1;
    }
    return numbers;
}

QString ProposedBackupPath(const SettingsStore& settings) {
    const QString stored = settings.value(kConfigurationSection, kBackupFilenameKey, QString());
    // A stored path is returned exactly as stored, without checking that it still exists;
    // BackupChooserPath and ConfirmBackupSave deal with a missing folder.
    if (!stored.isEmpty())
        return stored;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir::toNativeSeparators(QDir(documents).filePath(QStringLiteral("config.txt")));
}

QString BackupChooserPath(const SettingsStore& settings, Prompter& prompter) {
    const QString path = ProposedBackupPath(settings);
    const QString folder = FolderOf(path);
    // The answer to the offer is not looked at: the same path is returned whether or not the
    // folder was made. A path without a folder part raises no question.
    if (!folder.isEmpty() && !QFileInfo(folder).exists())
        OfferToCreateFolder(folder, prompter);
    return path;
}

bool ConfirmBackupSave(const QString& path, Prompter& prompter) {
    // Any answer other than Ok, not just Cancel, ends the save before the folder is considered.
    if (prompter.message(QStringLiteral("Saving configuration to ") + path + QStringLiteral(" ?"), kAppTitle,
                         PromptButtons::OkCancel) != PromptAnswer::Ok)
        return false;
    const QString folder = FolderOf(path);
    // Tests for a directory, not mere existence, so an ordinary file with the folder's name leads
    // to the offer and its result decides.
    return QFileInfo(folder).isDir() || OfferToCreateFolder(folder, prompter);
}

ConfigurationRead ReadConfiguration(const ConfigMeter& meter, const QStringList& numbers,
                                    const BackupSaveProgress& progress) {
    ConfigurationRead read;
    const int count = static_cast<int>(numbers.size());
    for (int i = 0; i < count; ++i) {
        if (progress)
            progress(i, count, numbers.at(i));
        // Each reply in a variable of its own: page updates run inside the wait. Read through the meter, so
        // the values are the ones a later write's record finds before it.
        const QString reply = meter.read(QStringLiteral("R ") + numbers.at(i));
        if (reply.isEmpty())
            read.unread << numbers.at(i);
        // The reply is added even when empty, which keeps lines in step with numbers: if 036 fails
        // among 022, 036 and 045, there are three lines with the second one empty, and unread
        // holds "036".
        read.lines << reply;
    }
    return read;
}

BackupSaveResult SaveConfigBackup(const ConfigMeter& meter, const QString& path, const QStringList& numbers,
                                  const BackupSaveProgress& progress) {
    BackupSaveResult result;
    ConfigurationRead read = ReadConfiguration(meter, numbers, progress);
    const QStringList& lines = read.lines;
    // Only the list of unread numbers is moved out of read; lines still refers to the replies
    // inside it, so read must live until the file is written.
    result.unread = std::move(read.unread);
    const bool complete = result.unread.isEmpty();
    const QFileInfo existing(path);
    // Decided after the reads, since only then is it known whether the save is complete. exists()
    // follows a link and is false when its target is gone, so the link test keeps such a path from
    // being replaced too.
    if (!complete && (existing.exists() || existing.isSymLink())) {
        result.outcome = BackupSaveResult::Outcome::KeptEarlier;
        return result;
    }
    if (const FileWriteResult written = WriteTextLines(path, lines); !written) {
        result.outcome = BackupSaveResult::Outcome::WriteFailed;
        result.writeError = written.error;
        return result;
    }
    result.outcome = complete ? BackupSaveResult::Outcome::Saved : BackupSaveResult::Outcome::SavedIncomplete;
    return result;
}

QString BackupSaveReport(const BackupSaveResult& result, const QString& path) {
    const QString unread = result.unread.join(QStringLiteral(", "));
    switch (result.outcome) {
    case BackupSaveResult::Outcome::Saved:
        return QString();
    case BackupSaveResult::Outcome::SavedIncomplete:
        // The warning holds because CheckBackupFile finds no fields in an empty line and refuses
        // the file with BadLine.
        return QStringLiteral("The meter did not answer for parameter(s) ") + unread +
               QStringLiteral(". Their lines in ") + path +
               QStringLiteral(" are empty; the file cannot be recalled until it is saved again.");
    case BackupSaveResult::Outcome::KeptEarlier:
        return QStringLiteral("The meter did not answer for parameter(s) ") + unread +
               QStringLiteral(". The backup already in ") + path +
               QStringLiteral(" was kept as it was; nothing was saved.");
    case BackupSaveResult::Outcome::WriteFailed:
        break;
    }
    const QString reason =
        result.writeError.isEmpty() ? QString() : QStringLiteral(" (") + result.writeError + u')';
    return QStringLiteral("The file ") + path + QStringLiteral(" could not be written") + reason +
           QStringLiteral("; whatever it held before is unchanged.");
}

QString RecallQuestion(const QString& path) {
    return QStringLiteral("Recall configuration from ") + path +
           QStringLiteral(" ?  ** Current calibration data will be lost **");
}

BackupFileCheck CheckBackupFile(const QString& path, const QStringList& allowed) {
    BackupFileCheck check;
    // The size limit is passed to the read itself, so an oversized file comes back as a status
    // with its size and its contents are never decoded.
    const BoundedFileRead file = ReadBoundedFile(path, kMaxBackupFileBytes);
    switch (file.status) {
    case BoundedFileRead::Status::Ok:
        break;
    case BoundedFileRead::Status::NotFound:
        check.status = BackupFileCheck::Status::NotFound;
        return check;
    case BoundedFileRead::Status::NotRegular:
        check.status = BackupFileCheck::Status::NotRegular;
        return check;
    case BoundedFileRead::Status::TooLarge:
        check.status = BackupFileCheck::Status::TooLarge;
        check.size = file.size;
        return check;
    case BoundedFileRead::Status::Unreadable:
        check.status = BackupFileCheck::Status::Unreadable;
        return check;
    }
    const QStringList lines = DecodeTextLines(file.bytes);
    if (lines.isEmpty()) {
        check.status = BackupFileCheck::Status::Empty;
        return check;
    }
    // Each parameter may appear once, so a file with more lines than allowed has parameters must
    // contain a repeated or foreign one. Refusing it here also bounds the loop below.
    if (lines.size() > allowed.size()) {
        check.status = BackupFileCheck::Status::TooManyLines;
        check.size = lines.size();
        return check;
    }
    QList<int> numbers;
    // Compared as numbers, so the listed "022" accepts a line written "R 22 3".
    for (const QString& number : allowed)
        numbers << number.toInt();
    // Holds numbers too, so "R 22 3" followed by "R 022 4" counts as a repeat although the texts
    // differ.
    QList<int> seen;
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        // Filled in before the tests, so whichever one refuses the line already has its place and
        // text for BackupFileError.
        check.lineNumber = i + 1;
        check.line = line;
        const std::optional<BackupLineFields> fields = ParseBackupLine(line);
        // The write made of it must be a command the link sends as it is, with a number the meter reads as
        // the file means it.
        if (!fields || !IsMeterNumber(fields->value) || !CommandParameter(BackupWriteCommand(line) + u'\r')) {
            check.status = BackupFileCheck::Status::BadLine;
            return check;
        }
        // Set only once a line has parsed. After a BadLine it can still hold the number of the
        // line before, so it is meaningful just for the foreign and repeated cases.
        check.parameter = fields->parameter;
        if (!numbers.contains(fields->parameter)) {
            check.status = BackupFileCheck::Status::ForeignParameter;
            return check;
        }
        if (seen.contains(fields->parameter)) {
            check.status = BackupFileCheck::Status::RepeatedParameter;
            return check;
        }
        seen << fields->parameter;
    }
    // Comes after the loop, so a bad last line is reported as such first. The line number and text
    // left by the loop are those of the last line, which the message for this case shows.
    if (!EndsWithLineEnd(file.bytes)) {
        check.status = BackupFileCheck::Status::CutShort;
        return check;
    }
    // Clears the line, its number and the parameter left over from the loop, so an accepted file
    // carries nothing but its status and lines.
    check = BackupFileCheck{};
    check.status = BackupFileCheck::Status::Ok;
    check.lines = lines;
    return check;
}

QString BackupFileError(const BackupFileCheck& check, const QString& path) {
    const QString readError = QStringLiteral("Error detected while reading the file");
    const QString lineText = QStringLiteral("\r\nLine ") + QString::number(check.lineNumber) +
                             QStringLiteral(": ") + VisibleText(check.line);
    const QString nothingWritten = QStringLiteral("; nothing was written.");
    const QString parameter = QStringLiteral("\r\nParameter ") + QString::number(check.parameter);
    switch (check.status) {
    case BackupFileCheck::Status::Ok:
        return QString();
    case BackupFileCheck::Status::NotFound:
        return QStringLiteral("File Not Found");
    case BackupFileCheck::Status::Unreadable:
        return readError + QStringLiteral("\r\n") + path + QStringLiteral(" cannot be opened.");
    case BackupFileCheck::Status::NotRegular:
        return readError + QStringLiteral("\r\n") + path +
               QStringLiteral(" is not a regular file (a device or a pipe)") + nothingWritten;
    // arg() binds to the literal alone and not to the joined text, so a "%1" inside the path is
    // left as it is. The line count message further down relies on the same thing.
    case BackupFileCheck::Status::TooLarge:
        return readError + QStringLiteral("\r\n") + path +
               QStringLiteral(" holds %1 bytes, more than any "
                              "configuration backup")
                   .arg(check.size) +
               nothingWritten;
    case BackupFileCheck::Status::Empty:
        return readError + QStringLiteral("\r\n") + path + QStringLiteral(" is empty.");
    case BackupFileCheck::Status::BadLine:
        return readError + lineText;
    case BackupFileCheck::Status::ForeignParameter:
        return readError + lineText + parameter + QStringLiteral(" is not part of a configuration backup") +
               nothingWritten;
    case BackupFileCheck::Status::RepeatedParameter:
        return readError + lineText + parameter + QStringLiteral(" is given a second time") + nothingWritten;
    case BackupFileCheck::Status::TooManyLines:
        return readError + QStringLiteral("\r\n") + path +
               QStringLiteral(" holds %1 lines, more than a configuration backup").arg(check.size) +
               nothingWritten;
    case BackupFileCheck::Status::CutShort:
        return readError + lineText +
               QStringLiteral("\r\nThe last line has no line end: the file may have been cut short") +
               nothingWritten;
    }
    // Reached only for a status value outside the enumeration, since every case above returns.
    return readError;
}

// Lines go out in file order, and nothing is rolled back: when the user stops at the third of ten
// lines, the first two stay written and the other seven are never sent. An empty list returns a
// result with done at 0.
RestoreResult RestoreConfigBackup(const ConfigMeter& meter, const QStringList& lines,
                                  const RestoreProgress& progress, const RestoreMismatch& mismatch) {
    RestoreResult result;
    const int count = static_cast<int>(lines.size());
    for (int i = 0; i < count; ++i) {
        const QString& line = lines.at(i);
        if (progress)
            progress(i, count, line);
        // Adds to result itself, including the stop, so the partial result is complete when the
        // loop is left early.
        if (!RestoreBackupLine(meter, line, mismatch, result))
            break;
    }
    return result;
}

// When the meter gave no reply the text simply ends after "Meter=".
QString RestoreMismatchText(const QString& line, const QString& lastReply) {
    return QStringLiteral("Error in setting data into the meter.\r\nFile=") + line +
           QStringLiteral("     Meter=") + lastReply;
}

bool ResetCrc(const ConfigMeter& meter) {
    QString reply;
    // The link needs the command with its CR, whereas the recording below gets it without one. The
    // reply's text is not examined; only whether one came counts.
    const bool answered = meter.link.TransactAndSettle(QStringLiteral("S 57 159\r"), reply);
    // Noted whether or not the meter answered, with that result alongside, because this command
    // goes straight to the link and not through meter.write.
    meter.recording().noteCommand(meter.link, QStringLiteral("S 57 159"), answered);
    return answered;
}
