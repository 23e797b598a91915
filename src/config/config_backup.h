#pragma once

#include "context/write_recording.h"

#include <QString>
#include <QStringList>

#include <functional>

class Prompter;
class SettingsStore;
struct ConfigMeter;

// The configuration backup: the meter's replies to the reads of the backup's parameters, one per line, in a
// Windows-1252 text file with CR LF line ends ("R 22 3"); an empty line stands for a read that failed.
// Written back to the same or another meter line by line, each write verified by reading it back.

// Where the last saved backup went: section "Configuration", key "Filename".
inline const QString kConfigurationSection = QStringLiteral("Configuration");
inline const QString kBackupFilenameKey = QStringLiteral("Filename");

// The numbers of the window's parameter list in its order, as written there ("022", "036", ...): each item
// runs up to the next comma; the last, after the last comma, is three characters long.
QStringList SplitSaveParamList(const QString& list);

// The path the save and the restore propose: the last saved backup, or config.txt in the user's Documents
// folder when none was saved yet.
QString ProposedBackupPath(const SettingsStore& settings);
// The path the file chooser opens on for a save or a recall: the proposed one. When its folder is missing
// (no Documents folder yet, the last backup's folder removed) the user is first offered to create it, as a
// save to a missing folder is; the chooser would otherwise open in an unrelated folder.
QString BackupChooserPath(const SettingsStore& settings, Prompter& prompter);

// The save's questions before anything is read: whether to save to path at all, and, when its folder is
// missing, whether to create it (an error that prevents it is told). False when the save is not to go on.
bool ConfirmBackupSave(const QString& path, Prompter& prompter);

struct BackupSaveResult {
    enum class Outcome {
        Saved,           // every parameter read, the file written
        SavedIncomplete, // a new file, with an empty line for each read that failed
        KeptEarlier,     // reads failed, so the backup already at the path was left as it was
        WriteFailed,     // the file could not be written; whatever was there before is untouched
    };
    Outcome outcome = Outcome::WriteFailed;
    QStringList unread; // the numbers, as listed, whose read failed
    QString writeError; // WriteFailed: what failed, with the system's reason
    bool written() const { return outcome == Outcome::Saved || outcome == Outcome::SavedIncomplete; }
};
// Called before each read: its place in the list (from 0), the list's length and the number as listed.
using BackupSaveProgress = std::function<void(int index, int count, const QString& number)>;

// The configuration as a backup holds it: the reply to each listed parameter's read ("R 022"), an empty
// line for a read that failed.
struct ConfigurationRead {
    QStringList lines;
    QStringList unread; // the numbers, as listed, whose read failed
    QString serial;     // the meter's serial number, when it was read for the configuration's record
};
ConfigurationRead ReadConfiguration(const ConfigMeter& meter, const QStringList& numbers,
                                    const BackupSaveProgress& progress);

// Reads every listed parameter ("R 022") and writes the replies to path. Nothing is written until every
// read has been made, and the file is then put in place whole, so a save cut short leaves the file that
// was there before as it was; a save in which any read failed never replaces an existing file.
BackupSaveResult SaveConfigBackup(const ConfigMeter& meter, const QString& path, const QStringList& numbers,
                                  const BackupSaveProgress& progress = {});

// What the user is told after a save; empty when everything was saved.
QString BackupSaveReport(const BackupSaveResult& result, const QString& path);

// The question before a restore.
QString RecallQuestion(const QString& path);

// No configuration backup comes near this (95 lines of a dozen characters); a larger file is refused before
// it is read, so a wrong file cannot tie up the window or its memory.
inline constexpr qint64 kMaxBackupFileBytes = 64 * 1024;

struct BackupFileCheck {
    enum class Status {
        Ok,
        NotFound,
        Unreadable,
        NotRegular, // a device, a pipe: never read
        TooLarge,
        Empty,
        BadLine,
        ForeignParameter,
        RepeatedParameter,
        TooManyLines,
        CutShort, // the last line has no line end
    };
    Status status = Status::Unreadable;
    QStringList lines;  // Ok: the lines to restore, in file order
    int lineNumber = 0; // BadLine, ForeignParameter: the line refused, counted from 1
    QString line;       // its text
    int parameter = -1; // ForeignParameter, RepeatedParameter: the parameter it names
    qint64 size = 0;    // TooLarge: the file's size; TooManyLines: its number of lines
    bool ok() const { return status == Status::Ok; }
};
// Reads a backup file and checks every line before anything is written to the meter: each must be "R", a
// blank, the parameter number, a blank and a value that is a number in the meter's form (a point, nothing
// after it, no control character), and name one of the backup's parameters (allowed, as listed), each at
// most once. So a crafted line cannot reset the total, log in or change the password, and a damaged file
// (edited by hand, cut short, two lines run together) writes nothing at all. Only a regular file of at
// most kMaxBackupFileBytes is read. Lines may end in CR LF, LF or CR; the last must be ended too, or the
// file may have been cut short. A file with fewer lines than the backup (an older one) is fine.
BackupFileCheck CheckBackupFile(const QString& path, const QStringList& allowed);

// The message for a file that is not restored ("File Not Found", or the read error with the line refused).
QString BackupFileError(const BackupFileCheck& check, const QString& path);

enum class MismatchChoice { Continue, Stop };
// Called before each line is restored (or, by the comparisons, read): its place (from 0), the number of
// lines and the line.
using RestoreProgress = std::function<void(int index, int count, const QString& line)>;
// Called when a line's value did not read back within three attempts, with the last read-back reply (empty
// when the meter did not answer); decides whether the restore goes on with the next line.
using RestoreMismatch = std::function<MismatchChoice(const QString& line, const QString& lastReply)>;

struct RestoreResult {
    int done = 0;           // lines handled, verified or not
    QStringList mismatched; // the lines whose value did not read back
    bool stopped = false;   // the user stopped the restore at a mismatch
};
// Writes each line of a checked backup ("R 29 .5" as "S 29 .5"), waits, and reads it back ("R 29"), up to
// three times until the value read matches the one written.
RestoreResult RestoreConfigBackup(const ConfigMeter& meter, const QStringList& lines,
                                  const RestoreProgress& progress, const RestoreMismatch& mismatch);

// "Error in setting data into the meter." with the file's line and the meter's last reply.
QString RestoreMismatchText(const QString& line, const QString& lastReply);

// The question before the CRC of the meter's critical data is computed and stored again.
inline const QString kResetCrcQuestion =
    QStringLiteral("You are about to re-calculate and set the CRC for critical data.  OK to proceed ?");
// Action 159 on parameter 57; false when the meter did not answer.
[[nodiscard]] bool ResetCrc(const ConfigMeter& meter);
