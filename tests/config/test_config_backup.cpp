// The configuration backup as plain procedures, against the simulated meter: the save and its file, the
// check of a file before a restore, the restore with its read-back, and the CRC action.
#include "config/config_backup.h"
#include "config/save_param_list.h"
#include "config_rig.h"
#include "support/locale_scope.h"
#include "support/memory_settings.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// The marker keeps a file that cannot be opened apart from an empty one, which would give an empty
// array.
QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// QVERIFY leaves the function it stands in with a plain return, so this helper must return void.
// On a failure the test is marked as failed, but the calling test still goes on with its next
// statement.
void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Built once before main runs and shared by the tests as a constant. Its order is also the order
// of the lines in a saved file, so tests look up a line by the position of its number in this
// list.
const QStringList kAllowed = SplitSaveParamList(BuildSaveParamList());

// The writes the meter received, a retry of the link folded into its first send.
QStringList Writes(const ConfigRig& rig) {
    QStringList out;
    // Folding removes repeats that follow each other directly. The three equal writes of a retried
    // restore stay three, because a read-back lies between them.
    for (const QString& command : rig.sim.distinctCommands())
        if (command.startsWith(u'S'))
            out << command;
    return out;
}

} // namespace

// Tests use their own temporary folder, and those that need a meter start their own rig, so no
// file or meter state passes between them. The save tests come first, then the check of a file,
// then the restore and the CRC action.
class ConfigBackupTest : public QObject {
    Q_OBJECT
private slots:
    void splitsTheParameterList_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QStringList>("numbers");
        QTest::newRow("two") << "022,036" << QStringList{"022", "036"};
        QTest::newRow("one") << "022" << QStringList{"022"};
        // The last entry is cut to three characters like the others, so "0367" gives "036" and the
        // 7 is dropped.
        QTest::newRow("last is three characters") << "022,0367" << QStringList{"022", "036"};
        // An empty list gives no entries, not one empty entry that would later be sent as a read
        // without a number.
        QTest::newRow("empty") << "" << QStringList{};
    }
    void splitsTheParameterList() {
        QFETCH(QString, list);
        QTEST(SplitSaveParamList(list), "numbers");
    }

    void theWindowsListHoldsTheBackupsParameters() {
        // Other tests rest on this count: 95 parameters give progress up to 94/95 and 96 pieces
        // when a saved file is split at its line ends. A change to the list must be carried
        // through to them.
        QCOMPARE(kAllowed.size(), 95);
        QCOMPARE(kAllowed.first(), QString("022"));
        QCOMPARE(kAllowed.mid(1, 2), (QStringList{"036", "038"}));
        QCOMPARE(kAllowed.last(), QString("513"));
        QCOMPARE(kAllowed.indexOf("496"), 77);
    }

    void proposesTheLastSavedPathOrDocuments() {
        // Starts without a stored file name, so the first call has to fall back to the documents
        // folder.
        MemorySettings settings;
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QCOMPARE(ProposedBackupPath(settings), QDir::toNativeSeparators(documents + "/config.txt"));
        // Once a path is stored it is proposed unchanged, and the documents folder plays no part.
        settings.setValue("Configuration", "Filename", "/data/meter7.txt");
        QCOMPARE(ProposedBackupPath(settings), QString("/data/meter7.txt"));
    }

    // The questions before a save; answered No or Cancel, nothing is created.
    void saveQuestions_data() {
        QTest::addColumn<QString>("file"); // below the temporary folder
        QTest::addColumn<QList<PromptAnswer>>("answers");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<bool>("goOn");
        QTest::addColumn<bool>("folderAfter");
        // The path is known only when the test has made its temporary folder, so the placeholder
        // stays here and is filled in there.
        const QString ask = "Saving configuration to %1 ?";
        const QString missing = "Directory Does Dot Exist, Create a new one?";
        QTest::newRow("existing folder")
            << "config.txt" << QList<PromptAnswer>{PromptAnswer::Ok} << QStringList{ask} << true << true;
        QTest::newRow("cancelled") << "config.txt" << QList<PromptAnswer>{PromptAnswer::Cancel}
                                   << QStringList{ask} << false << true;
        // The answers are used in the order of the boxes: Ok to the save, then No to the new
        // folder. The missing folder must still be missing afterwards.
        QTest::newRow("missing folder, No")
            << "Documents/config.txt" << QList<PromptAnswer>{PromptAnswer::Ok, PromptAnswer::No}
            << QStringList{ask, missing} << false << false;
        // Two levels are missing, "a" and "Documents" below it, and one Yes creates both.
        QTest::newRow("missing folders, Yes")
            << "a/Documents/config.txt" << QList<PromptAnswer>{PromptAnswer::Ok, PromptAnswer::Yes}
            << QStringList{ask, missing} << true << true;
        // "blocker" is a plain file, so no folder can be created below it. The third answer closes
        // the error box, and the save does not go on.
        QTest::newRow("a file in the way")
            << "blocker/Documents/config.txt"
            << QList<PromptAnswer>{PromptAnswer::Ok, PromptAnswer::Yes, PromptAnswer::Ok}
            << QStringList{ask, missing, "Error in Creating Folder, Err =0003"} << false << false;
    }
    void saveQuestions() {
        QFETCH(QString, file);
        QFETCH(QList<PromptAnswer>, answers);
        QFETCH(QStringList, boxes);
        QTemporaryDir dir;
        // The file is made for each row, but only the last row has a path that leads through it.
        WriteBytes(dir.filePath("blocker"), "not a folder");
        const QString path = dir.filePath(file);
        ScriptedPrompter prompter;
        prompter.messageAnswers = answers;
        QTEST(ConfirmBackupSave(path, prompter), "goOn");
        boxes.first() = boxes.first().arg(path);
        QCOMPARE(prompter.messageTexts(), boxes);
        QCOMPARE(prompter.shown.first().buttons, PromptButtons::OkCancel);
        QCOMPARE(prompter.shown.first().title, QString("Q-7300View"));
        // Looks at the folder that would hold the backup, not at the file: for
        // "a/Documents/config.txt" that is "a/Documents".
        QTEST(QFileInfo(QFileInfo(path).path()).isDir(), "folderAfter");
        // Even when the save may go on, this step creates at most the folder. The file itself is
        // left to SaveConfigBackup.
        QVERIFY(!QFile::exists(path));
    }

    // Every reply as it came, one per line, CR LF, in the list's order.
    void saveWritesTheRepliesInOrder() {
        ConfigRig rig;
        QVERIFY(rig.start());
        QTemporaryDir dir;
        const QString path = dir.filePath("config.txt");
        QStringList progress;
        const BackupSaveResult result =
            SaveConfigBackup(rig.meter(), path, kAllowed, [&](int index, int count, const QString& number) {
                // The index counts from 0, so the last of 95 calls reports 94/95 and a finished
                // save never reports 95/95.
                progress << QStringLiteral("%1/%2 %3").arg(index).arg(count).arg(number);
            });
        QCOMPARE(result.outcome, BackupSaveResult::Outcome::Saved);
        QCOMPARE(result.unread, QStringList());
        // An empty report means there is nothing to tell the user.
        QCOMPARE(BackupSaveReport(result, path), QString());
        QStringList reads;
        for (const QString& number : kAllowed)
            reads << "R " + number;
        // Proves that each parameter is read once, in list order, and that the save sends the
        // meter nothing else.
        QCOMPARE(rig.sim.distinctCommands(), reads);
        QCOMPARE(progress.size(), 95);
        QCOMPARE(progress.first(), QString("0/95 022"));
        QCOMPARE(progress.last(), QString("94/95 513"));

        const QByteArray bytes = FileBytes(path);
        // Splitting at LF leaves the CR at the end of each line, so the expected lines below end
        // in "\r". The 95 lines give 96 pieces, because the last line end is followed by an empty
        // one.
        const QList<QByteArray> lines = bytes.split('\n');
        QCOMPARE(lines.size(), 96); // the last line end too
        QVERIFY(lines.last().isEmpty());
        // The request was "R 022", but the file holds the reply as the meter sent it, with the
        // number as 22. The file check therefore has to accept numbers without leading zeros.
        QCOMPARE(lines.at(0), QByteArray("R 22 0\r"));
        QCOMPARE(lines.at(7), QByteArray("R 29 0.5\r"));
        QCOMPARE(lines.at(kAllowed.indexOf("105")), QByteArray("R 105 -40\r"));
        QCOMPARE(lines.at(94), QByteArray("R 513 0\r"));
    }

    // A meter that stops answering halfway: the missing parameters are named, and an earlier backup stays
    // as it was; without one the file is written with an empty line for each.
    void silentMeterDuringASave_data() {
        QTest::addColumn<bool>("earlier");
        QTest::newRow("earlier backup") << true;
        QTest::newRow("no earlier backup") << false;
    }
    void silentMeterDuringASave() {
        QFETCH(bool, earlier);
        ConfigRig rig;
        QVERIFY(rig.start());
        QTemporaryDir dir;
        const QString path = dir.filePath("config.txt");
        // Two lines are enough here: the content need only differ from what a new save would
        // write, so that an overwrite shows up.
        const QByteArray before = "R 22 0\r\nR 36 0\r\n";
        if (earlier)
            WriteBytes(path, before);
        // The silence starts at the first read of 509, so the 90 parameters before it are answered
        // and the last five are not.
        rig.sim.meter->goSilentAt("R 509");
        const BackupSaveResult result = SaveConfigBackup(rig.meter(), path, kAllowed);
        const QStringList missing = {"509", "510", "511", "512", "513"};
        QCOMPARE(result.unread, missing);
        const QString report = BackupSaveReport(result, path);
        QVERIFY2(report.contains("509, 510, 511, 512, 513"), qPrintable(report));
        if (earlier) {
            QCOMPARE(result.outcome, BackupSaveResult::Outcome::KeptEarlier);
            // KeptEarlier counts as not written, whereas SavedIncomplete below counts as written,
            // so written() alone does not tell whether the file is complete.
            QVERIFY(!result.written());
            QCOMPARE(FileBytes(path), before);
            QVERIFY(report.contains("was kept as it was"));
        } else {
            QCOMPARE(result.outcome, BackupSaveResult::Outcome::SavedIncomplete);
            QVERIFY(result.written());
            const QList<QByteArray> lines = FileBytes(path).split('\n');
            QCOMPARE(lines.size(), 96);
            QCOMPARE(lines.at(89), QByteArray("R 508 0\r"));
            for (int i = 90; i < 95; ++i)
                QCOMPARE(lines.at(i), QByteArray("\r"));
        }
        // A save that is given up must also remove any working file it made, so the folder may
        // hold only the backup.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"config.txt"}); // nothing left aside
    }

    void unwritableFileIsSaid() {
        ConfigRig rig;
        QVERIFY(rig.start());
        QTemporaryDir dir;
        const QString path = dir.filePath("config.txt");
        // A folder of that name cannot be opened as a file for writing, which makes the save fail
        // even if the tests run with full rights.
        QVERIFY(QDir(dir.path()).mkdir("config.txt")); // a folder in the file's place
        // Three parameters are enough, since the failure lies in the file and not in what the
        // meter answers.
        const BackupSaveResult result = SaveConfigBackup(rig.meter(), path, kAllowed.mid(0, 3));
        QCOMPARE(result.outcome, BackupSaveResult::Outcome::WriteFailed);
        QCOMPARE(BackupSaveReport(result, path),
                 "The file " + path + " could not be written (" + path +
                     " is not a regular file); whatever it held before is unchanged.");
    }

    // Every line is checked before anything is written: a line that is not a backup line, or one that
    // names a parameter the backup does not hold, refuses the whole file.
    void fileCheck_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("lineNumber");
        QTest::addColumn<QString>("message");
        // A message ending in %1 or holding it gets the path filled in by the test; the parameter
        // number in the foreign text is filled in here, row by row.
        const QString readError = "Error detected while reading the file\r\n";
        const QString foreign =
            "\r\nParameter %1 is not part of a configuration backup; nothing was written.";
        QTest::newRow("a backup") << QByteArray("R 22 0\r\nR 29 .5\r\nR 105 -40\r\n")
                                  << int(BackupFileCheck::Status::Ok) << 0 << QString();
        QTest::newRow("lone LF") << QByteArray("R 22 0\nR 29 .5\n") << int(BackupFileCheck::Status::Ok) << 0
                                 << QString();
        QTest::newRow("lone CR") << QByteArray("R 22 0\rR 29 .5\r") << int(BackupFileCheck::Status::Ok) << 0
                                 << QString();
        // Without a line end, "4.0" could be the start of a longer value such as 4.05, and nothing
        // in the line would show it. The file is refused although the line reads as valid.
        QTest::newRow("cut short: no last line end")
            << QByteArray("R 22 0\r\nR 32 4.0") << int(BackupFileCheck::Status::CutShort) << 2
            << readError + "Line 2: R 32 4.0\r\nThe last line has no line end: the file may have been cut "
                           "short; nothing was written.";
        QTest::newRow("decimal comma") << QByteArray("R 29 0,7\r\n") << int(BackupFileCheck::Status::BadLine)
                                       << 1 << readError + "Line 1: R 29 0,7";
        // Two lines have run together. The value part is then "0R 26 0", which is no number, so
        // the line fails instead of passing as parameter 38 with value 0.
        QTest::newRow("lost line end")
            << QByteArray("R 38 0R 26 0\r\n") << int(BackupFileCheck::Status::BadLine) << 1
            << readError + "Line 1: R 38 0R 26 0";
        // Control characters are shown as \x and two hex digits, so the message cannot act on a
        // terminal or hide what the line holds.
        QTest::newRow("escape sequence")
            << QByteArray("R 29 0.5\x1b[2J\r\n") << int(BackupFileCheck::Status::BadLine) << 1
            << readError + "Line 1: R 29 0.5\\x1B[2J";
        // The length 9 has to be given, because the constructor would otherwise stop at the NUL
        // and the row would test "R 29 0" without a line end.
        QTest::newRow("NUL") << QByteArray("R 29 0\0\r\n", 9) << int(BackupFileCheck::Status::BadLine) << 1
                             << readError + "Line 1: R 29 0\\x00";
        QTest::newRow("tab before the value")
            << QByteArray("R 29 \t0.5\r\n") << int(BackupFileCheck::Status::BadLine) << 1
            << readError + "Line 1: R 29 \\x090.5";
        QTest::newRow("not a number") << QByteArray("R 28 Air\r\n") << int(BackupFileCheck::Status::BadLine)
                                      << 1 << readError + "Line 1: R 28 Air";
        // The text has the form of a number, but it lies beyond the largest double, about 1.8e308,
        // so it has no finite value to write or compare.
        QTest::newRow("beyond a double")
            << QByteArray("R 29 1e999\r\n") << int(BackupFileCheck::Status::BadLine) << 1
            << readError + "Line 1: R 29 1e999";
        // The message shows the first 80 characters, "R 29 " and 75 sevens, followed by three
        // dots. The x at the end makes the value invalid.
        QTest::newRow("long line shown cut") << QByteArray("R 29 ") + QByteArray(2000, '7') + "x\r\n"
                                             << int(BackupFileCheck::Status::BadLine) << 1
                                             << readError + "Line 1: R 29 " + QString(75, u'7') + "...";
        // The same parameter twice is refused even though each line is valid alone; otherwise the
        // later value would silently replace the first. The line number is that of the second one.
        QTest::newRow("repeated parameter")
            << QByteArray("R 22 0\r\nR 29 .5\r\nR 22 3\r\n")
            << int(BackupFileCheck::Status::RepeatedParameter) << 3
            << readError + "Line 3: R 22 3\r\nParameter 22 is given a second time; nothing was written.";
        // 96 lines are one more than the 95 parameters. They also repeat parameter 22, so the row
        // fixes the order of the checks: the line count is judged before repeats. Line number 0
        // means the fault concerns the whole file.
        QTest::newRow("more lines than the backup")
            << QByteArray("R 22 0\r\n").repeated(96) << int(BackupFileCheck::Status::TooManyLines) << 0
            << readError + "%1 holds 96 lines, more than a configuration backup; nothing was written.";
        // 10000 lines of 8 bytes make 80000 bytes. There are also too many lines, so the size has
        // to be checked before the line count.
        QTest::newRow("larger than any backup")
            << QByteArray("R 22 0\r\n").repeated(10000) << int(BackupFileCheck::Status::TooLarge) << 0
            << readError + "%1 holds 80000 bytes, more than any configuration backup; nothing was written.";
        QTest::newRow("another letter")
            << QByteArray("R 22 0\r\nX 29 .5\r\n") << int(BackupFileCheck::Status::BadLine) << 2
            << readError + "Line 2: X 29 .5";
        QTest::newRow("leading blank") << QByteArray(" R 22 0\r\n") << int(BackupFileCheck::Status::BadLine)
                                       << 1 << readError + "Line 1:  R 22 0";
        // SaveConfigBackup writes such an empty line for a parameter it could not read, so an
        // incomplete backup is refused here at its first gap.
        QTest::newRow("empty line of a failed read")
            << QByteArray("R 22 0\r\n\r\nR 38 0\r\n") << int(BackupFileCheck::Status::BadLine) << 2
            << readError + "Line 2: ";
        QTest::newRow("no value") << QByteArray("R 22\r\n") << int(BackupFileCheck::Status::BadLine) << 1
                                  << readError + "Line 1: R 22";
        QTest::newRow("no number") << QByteArray("R  5\r\n") << int(BackupFileCheck::Status::BadLine) << 1
                                   << readError + "Line 1: R  5";
        QTest::newRow("four digits") << QByteArray("R 0022 0\r\n") << int(BackupFileCheck::Status::BadLine)
                                     << 1 << readError + "Line 1: R 0022 0";
        // The value is a valid number; it is the length of the line that rules it out, since it
        // could not be sent as one command.
        QTest::newRow("too long for a command")
            << QByteArray("R 29 0.50000000000000000000001\r\n") << int(BackupFileCheck::Status::BadLine) << 1
            << readError + "Line 1: R 29 0.50000000000000000000001";
        // The line is well formed, so it passes the checks of its shape and is refused only
        // because 57 is not in the list of backup parameters.
        QTest::newRow("reset total") << QByteArray("R 22 0\r\nR 57 2\r\n")
                                     << int(BackupFileCheck::Status::ForeignParameter) << 2
                                     << readError + "Line 2: R 57 2" + foreign.arg(57);
        // The number is reported as 24, without the leading zero of the file, while the quoted
        // line keeps it.
        QTest::newRow("log-in") << QByteArray("R 024 4093\r\n")
                                << int(BackupFileCheck::Status::ForeignParameter) << 1
                                << readError + "Line 1: R 024 4093" + foreign.arg(24);
        QTest::newRow("password") << QByteArray("R 42 0000\r\n")
                                  << int(BackupFileCheck::Status::ForeignParameter) << 1
                                  << readError + "Line 1: R 42 0000" + foreign.arg(42);
        QTest::newRow("empty file") << QByteArray() << int(BackupFileCheck::Status::Empty) << 0
                                    << readError + "%1 is empty.";
    }
    void fileCheck() {
        QFETCH(QByteArray, content);
        QFETCH(int, status);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = dir.filePath("config.txt");
        WriteBytes(path, content);
        const BackupFileCheck check = CheckBackupFile(path, kAllowed);
        QCOMPARE(int(check.status), status);
        QTEST(check.lineNumber, "lineNumber");
        // The path is put in only where the message has a placeholder, since QString::arg warns
        // when there is none to replace.
        QCOMPARE(BackupFileError(check, path), message.contains("%1") ? message.arg(path) : message);
        // Counting the letter R gives the number of lines in the valid contents: 3 for the first
        // row and 2 for the two with lone line ends. The lines come back without their line ends,
        // whichever kind the file used.
        if (check.ok())
            QCOMPARE(check.lines, (QStringList{"R 22 0", "R 29 .5", "R 105 -40"}.mid(0, content.count('R'))));
    }

    void missingFileIsNotFound() {
        QTemporaryDir dir;
        const BackupFileCheck check = CheckBackupFile(dir.filePath("none.txt"), kAllowed);
        QCOMPARE(check.status, BackupFileCheck::Status::NotFound);
        QCOMPARE(BackupFileError(check, dir.filePath("none.txt")), QString("File Not Found"));
    }

    // A device or a pipe is never read: one would be read for ever, the other would block.
    void devicesAndPipesAreRefusedUnread() {
        QTemporaryDir dir;
        const QString fifo = dir.filePath("fifo");
        // encodeName turns the path into the bytes the file system uses, which the C call needs.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        for (const QString& path : {fifo, QStringLiteral("/dev/zero")}) {
            const BackupFileCheck check = CheckBackupFile(path, kAllowed);
            QCOMPARE(check.status, BackupFileCheck::Status::NotRegular);
            QVERIFY(BackupFileError(check, path).contains(path + " is not a regular file"));
        }
    }

    void readBackComparison_data() {
        QTest::addColumn<double>("written");
        QTest::addColumn<double>("readBack");
        QTest::addColumn<bool>("matches");
        // The difference is 0.004 and 1 % of 0.5 is 0.005, so it passes. In the next row the
        // difference is 0.01, twice what is allowed.
        QTest::newRow("0.8 % off") << 0.5 << 0.504 << true;
        QTest::newRow("2 % off") << 0.5 << 0.51 << false;
        // 1 % of 0 is 0, so a written 0 accepts nothing but an exact 0, as the next row shows with
        // 0.0001.
        QTest::newRow("0 exactly") << 0.0 << 0.0 << true;
        QTest::newRow("0 and a trace") << 0.0 << 0.0001 << false;
        // The tolerance has to be taken from the size of the value: 1 % of 5 is 0.05, and the
        // difference is 0.04. A limit worked out from -5 itself would be negative and refuse every
        // value.
        QTest::newRow("negative within 1 %") << -5.0 << -5.04 << true;
        QTest::newRow("negative, sign lost") << -5.0 << 5.0 << false;
        QTest::newRow("negative, far off") << -30.0 << -40.0 << false;
        QTest::newRow("large") << 4193307.0 << 4193300.0 << true;
        // A read-back that yields no number counts as 0 and must not pass for a written 12.
        QTest::newRow("nothing read for a value") << 12.0 << 0.0 << false;
    }
    void readBackComparison() {
        QFETCH(double, written);
        QFETCH(double, readBack);
        QTEST(ReadBackMatches(written, readBack), "matches");
    }

    // Each line is written, read back after its waits, and written again until the value holds, at most
    // three times; a meter that keeps 0.5 as 0.504 passes at once, one that keeps it as 0.51 does not.
    void restoreVerifiesEachLine_data() {
        QTest::addColumn<double>("step");
        QTest::addColumn<QStringList>("writes");
        QTest::addColumn<QStringList>("mismatches");
        QTest::newRow("as written") << 0.0 << QStringList{"S 29 0.5", "S 105 -30"} << QStringList{};
        // The step is the grid on which the simulated meter keeps the value: 42 steps of 0.012
        // make 0.504, the nearest to 0.5. In the next row 17 steps of 0.03 make 0.51.
        QTest::newRow("0.504 accepted") << 0.012 << QStringList{"S 29 0.5", "S 105 -30"} << QStringList{};
        // After the third failed try the mismatch is reported once, and the restore goes on with
        // parameter 105.
        QTest::newRow("0.51 retried") << 0.03 << QStringList{"S 29 0.5", "S 29 0.5", "S 29 0.5", "S 105 -30"}
                                      << QStringList{"R 29 0.5 | R 29 0.51"};
    }
    void restoreVerifiesEachLine() {
        QFETCH(double, step);
        DECIMAL_COMMA_OR_SKIP(comma);
        ConfigRig rig;
        QVERIFY(rig.start());
        rig.sim.meter->setWriteStep(29, step);
        rig.sim.meter->clearTranscript();
        RestoreLog log;
        const QStringList lines = {"R 29 0.5", "R 105 -30"};
        const RestoreResult result =
            RestoreConfigBackup(rig.meter(), lines, log.onProgress(), log.onMismatch());
        QTEST(Writes(rig), "writes");
        QTEST(log.mismatches, "mismatches");
        // Counts the lines dealt with, including one that did not hold, so it is 2 in the row with
        // a mismatch as well.
        QCOMPARE(result.done, 2);
        QVERIFY(!result.stopped);
        // Progress is reported once for each line, however many times the line is written.
        QCOMPARE(log.progress, (QStringList{"0/2 R 29 0.5", "1/2 R 105 -30"}));
        QCOMPARE(rig.sim.meter->param(105), std::string("-30"));
        // Every write is followed by the read of its own parameter.
        const QStringList commands = rig.sim.distinctCommands();
        // value(i + 1) gives an empty string past the end, so a write without a read after it
        // fails the comparison. section takes the second word: "S 105 -30" must be followed by "R
        // 105".
        for (qsizetype i = 0; i < commands.size(); ++i)
            if (commands.at(i).startsWith(u'S'))
                QCOMPARE(commands.value(i + 1), "R " + commands.at(i).section(u' ', 1, 1));
    }

    // Values the meter does not take: 0 accepts only 0, a negative value read back wrong is reported, and
    // so is every value written below the log-in level it asks for.
    void restoreReportsWhatDidNotHold_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("parameter");
        QTest::addColumn<QString>("held"); // what the meter keeps whatever is written
        QTest::addColumn<bool>("logIn");
        QTest::addColumn<QString>("mismatch");
        QTest::newRow("0 against a trace") << "R 26 0" << 26 << "0.001" << true << "R 26 0 | R 26 0.001";
        QTest::newRow("0 against 0") << "R 26 0" << 26 << "0" << true << "";
        QTest::newRow("negative, read back wrong")
            << "R 105 -30" << 105 << "-40" << true << "R 105 -30 | R 105 -40";
        // An empty held value leaves the parameter alone. The meter keeps its 500, because a
        // logged-out meter does not take the 450.
        QTest::newRow("not logged in") << "R 102 450" << 102 << "" << false << "R 102 450 | R 102 500";
    }
    void restoreReportsWhatDidNotHold() {
        QFETCH(QString, line);
        QFETCH(int, parameter);
        QFETCH(QString, held);
        QFETCH(bool, logIn);
        QFETCH(QString, mismatch);
        ConfigRig rig;
        QVERIFY(rig.start());
        if (!held.isEmpty()) {
            // The value is set first and then locked, so the writes of the restore cannot change
            // it and each read-back gives the held value.
            rig.sim.meter->setParam(parameter, held.toStdString());
            rig.sim.meter->setReadOnly(parameter, true);
        }
        if (!logIn)
            rig.set(17, "0"); // logged out: the meter takes no write
        RestoreLog log;
        RestoreConfigBackup(rig.meter(), {line}, log.onProgress(), log.onMismatch());
        QCOMPARE(log.mismatches, mismatch.isEmpty() ? QStringList{} : QStringList{mismatch});
        // Replacing the R of the file line by S gives the command sent: "R 26 0" becomes "S 26 0".
        // A value that holds is written once, one that does not is tried three times.
        QCOMPARE(Writes(rig).count("S" + line.mid(1)), mismatch.isEmpty() ? 1 : 3);
    }

    // Stopped at a mismatch, nothing after the line is written; a meter fallen silent leaves the last
    // read-back empty.
    void restoreStopsWhenTold() {
        ConfigRig rig;
        QVERIFY(rig.start());
        // The first line is answered in full. From the write of 102 on, the meter is silent, so no
        // read-back can arrive for that line.
        rig.sim.meter->goSilentAt("S 102");
        RestoreLog log;
        log.answer = MismatchChoice::Stop;
        const RestoreResult result = RestoreConfigBackup(rig.meter(), {"R 29 0.75", "R 102 450", "R 103 5"},
                                                         log.onProgress(), log.onMismatch());
        QVERIFY(result.stopped);
        // The line at which the restore stopped is counted as done, so 2 of 3 lines are reported
        // although the second did not hold.
        QCOMPARE(result.done, 2);
        QCOMPARE(result.mismatched, QStringList{"R 102 450"});
        QCOMPARE(log.mismatches, QStringList{"R 102 450 | "});
        // The third line is not even announced: the stop takes effect before its progress call.
        QCOMPARE(log.progress.size(), 2);
        QVERIFY(!rig.sim.commands().contains("S 103 5"));
        QCOMPARE(RestoreMismatchText("R 102 450", ""),
                 QString("Error in setting data into the meter.\r\nFile=R 102 450     Meter="));
    }

    void resetCrcRecomputesTheChecksum() {
        ConfigRig rig;
        QVERIFY(rig.start());
        const std::string before = rig.sim.meter->param(134);
        // The write goes out through read(), which sends the command text as it is given. It
        // changes a setting without any CRC action, to make the stored checksum out of date.
        rig.meter().read("S 029 0.75");
        QCOMPARE(rig.sim.meter->param(134), before); // a setting alone leaves the stored CRC
        QVERIFY(ResetCrc(rig.meter()));
        QVERIFY(rig.sim.meter->param(134) != before);
        // The recalculation is asked for by this write, which must come after the setting, since
        // it is the last write recorded.
        QCOMPARE(Writes(rig).last(), QString("S 57 159"));

        rig.sim.meter->dropReplies(-1, "S 57");
        // Without a reply to the write the result is false, so a caller can tell that the checksum
        // was not confirmed.
        QVERIFY(!ResetCrc(rig.meter()));
    }
};

QTEST_MAIN(ConfigBackupTest)
#include "test_config_backup.moc"
