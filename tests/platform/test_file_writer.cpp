// The one file writer: the earlier file stays whole unless the new one is complete on disk, and every
// failing step is told.
#include "platform/file_writer.h"
#include "support/small_disk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

// Gives the marker text when the file cannot be opened, so a file that has vanished fails a
// comparison by showing "<missing>" and is not mistaken for an empty one.
QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Built with the same strerror call at run time, so the comparisons hold in whatever language the
// system reports its errors.
QString SystemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Sets up the earlier file with plain QFile, so the starting state does not depend on the writer
// under test. QVERIFY returns from this helper only: a failure here marks the test as failed, but
// the calling test goes on.
void Put(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data fills the table for the
// slot of the same name. The slots share no members: each makes its own folder or small disk, so
// they can run alone or in another order. Failures come in two ways, from a fault function that
// picks the failing step and from a disk that is really full.
class FileWriterTest : public QObject {
    Q_OBJECT
private slots:
    void failingStepLeavesTheEarlierFile_data() {
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("error");
        // A fragment the error must contain: the program's own words for create and rename, the
        // system's reason for the other steps.
        QTest::addColumn<QString>("said");
        // The system's reason is in the user's language (strerror), after the program's own words.
        QTest::newRow("create") << int(FileWriteStep::Create) << EACCES << "Cannot create a file in";
        QTest::newRow("write: disk full") << int(FileWriteStep::Write) << ENOSPC << SystemReason(ENOSPC);
        QTest::newRow("sync: device gone") << int(FileWriteStep::Sync) << EIO << SystemReason(EIO);
        QTest::newRow("close: quota") << int(FileWriteStep::Close) << EDQUOT << SystemReason(EDQUOT);
        QTest::newRow("rename") << int(FileWriteStep::Rename) << EXDEV << "Cannot put";
    }
    void failingStepLeavesTheEarlierFile() {
        QFETCH(int, step);
        QFETCH(int, error);
        QFETCH(QString, said);
        // Both ways of writing must pass each row. The folder is new for each round, so a leftover
        // from one cannot hide or cause a failure in the other.
        for (const bool append : {false, true}) {
            QTemporaryDir dir;
            const QString path = dir.filePath("backup.txt");
            Put(path, "good\r\n");
            // Zero lets a step go on; an errno value makes it fail with that error. The step is
            // compared as an int because the table's column holds ints.
            const FileWriteFault fault = [&](FileWriteStep s) { return int(s) == step ? error : 0; };
            const FileWriteResult result = append ? AppendToFileWhole(path, "more\r\n", fault)
                                                  : WriteFileWhole(path, "new content\r\n", fault);
            QVERIFY(!result.ok());
            QVERIFY2(result.error.contains(said), qPrintable(result.error));
            QCOMPARE(Bytes(path), QByteArray("good\r\n"));
            // Nothing left aside.
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"backup.txt"});
        }
    }

    void replacesAndAppendsKeepingWhatTheFileIs() {
        QTemporaryDir dir;
        const QString real = dir.filePath("real.txt");
        const QString link = dir.filePath("link.txt");
        Put(real, "old\r\n");
        QVERIFY(QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(QFile::link(real, link));
        // Written through the link on purpose: renaming a new file onto the link's own name would
        // turn the link into a regular file and leave real.txt with its old text.
        QVERIFY(WriteFileWhole(link, "new\r\n").ok());
        QVERIFY(AppendToFileWhole(link, "next\r\n").ok());
        QCOMPARE(Bytes(real), QByteArray("new\r\nnext\r\n"));
        QVERIFY(QFileInfo(link).isSymLink());
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(real).constData(), &info), 0);
        // The mask drops the file type bits that st_mode also carries, leaving the permissions
        // alone.
        QCOMPARE(info.st_mode & 0777, mode_t(0600)); // a private file stays private
        // A new file, and an append that creates one.
        QVERIFY(WriteFileWhole(dir.filePath("new.txt"), "a").ok());
        QVERIFY(AppendToFileWhole(dir.filePath("appended.txt"), "b").ok());
        QCOMPARE(Bytes(dir.filePath("appended.txt")), QByteArray("b"));
    }

    void onlyRegularFilesAreWritten() {
        QTemporaryDir dir;
        const QString fifo = dir.filePath("fifo");
        // Opening a FIFO for writing normally blocks until a reader comes, and there is none here,
        // so a writer that opened it before checking its kind could hang the test.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QVERIFY(QDir(dir.path()).mkdir("folder"));
        for (const QString& path : {fifo, dir.filePath("folder"), QStringLiteral("/dev/null")}) {
            const FileWriteResult written = WriteFileWhole(path, "x");
            QVERIFY2(written.error.contains("is not a regular file"), qPrintable(written.error));
            QVERIFY(!AppendToFileWhole(path, "x").ok());
        }
        // Still there and still no regular file, so the refused write did not put an ordinary file
        // in its place.
        QVERIFY(QFileInfo(fifo).exists() && !QFileInfo(fifo).isFile());
        // A missing parent folder is an error; the writer is not expected to make it.
        QVERIFY(!WriteFileWhole(dir.filePath("missing/x.txt"), "x").ok());
    }

    // A real full disk, where the write goes through and only the flush to the disk notices.
    void fullDiskLeavesTheEarlierFile() {
        SmallDisk disk;
        if (!disk.mounted())
            QSKIP("mounting a small tmpfs needs root");
        const QString path = disk.path("good.txt");
        const QByteArray good(4000, 'g');
        QVERIFY(WriteFileWhole(path, good).ok());
        QVERIFY(disk.fill());
        const FileWriteResult written = WriteFileWhole(path, QByteArray(8000, 'n'));
        QVERIFY2(written.error.contains(SystemReason(ENOSPC)), qPrintable(written.error));
        QCOMPARE(Bytes(path), good);
        const FileWriteResult appended = AppendToFileWhole(path, QByteArray(8000, 'a'));
        QVERIFY(!appended.ok());
        QCOMPARE(Bytes(path), good);
        // The filler is what fill() left on the disk; apart from it only the earlier file may
        // remain, with no half-written scratch file.
        QCOMPARE(QDir(disk.path(QString())).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{"filler", "good.txt"}));
    }

    // A log that grows record by record: a failing step keeps the earlier file whole, and what was written
    // is kept, as whole records, where the error says.
    void streamedFileKeepsTheEarlierOneAndWhatWasWritten_data() {
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("said");
        QTest::newRow("write") << int(FileWriteStep::Write) << "Cannot write to";
        QTest::newRow("sync") << int(FileWriteStep::Sync) << "Cannot write to";
        QTest::newRow("close") << int(FileWriteStep::Close) << "Cannot write to";
        QTest::newRow("rename") << int(FileWriteStep::Rename) << "Cannot put";
    }
    void streamedFileKeepsTheEarlierOneAndWhatWasWritten() {
        QFETCH(int, step);
        QFETCH(QString, said);
        for (const bool replacing : {true, false}) {
            if (!replacing && step == int(FileWriteStep::Rename))
                continue; // a new file grows under its own name
            QTemporaryDir dir;
            const QString path = dir.filePath("log.csv");
            if (replacing)
                Put(path, "earlier\r\n");
            int writes = 0; // the heading and the first record go through, the second fails
            // Writes are counted over the file's whole life: the heading is 1, "one" is 2 and
            // "two" is 3, so only the third fails in the write row. The other steps fail whenever
            // they are reached, so open and the first append must succeed without them.
            const FileWriteFault fault = [&](FileWriteStep s) {
                if (s == FileWriteStep::Write)
                    ++writes;
                return int(s) == step && (s != FileWriteStep::Write || writes == 3) ? EIO : 0;
            };
            StreamedFile file(fault);
            QVERIFY(file.open(path, "head\r\n").ok());
            QVERIFY(file.append("one\r\n").ok());
            // In the write row this append fails and finish is skipped; in the other rows it may
            // succeed, and the failure then comes from finish.
            FileWriteResult result = file.append("two\r\n");
            if (result.ok())
                result = file.finish();
            QVERIFY(!result.ok());
            QVERIFY(!file.isOpen());
            QVERIFY2(result.error.startsWith(said + " " + path) && result.error.contains(SystemReason(EIO)),
                     qPrintable(result.error));
            // The record whose write failed must leave no trace, not even a part; when a later
            // step fails, all three writes are in the file.
            const QByteArray written =
                step == int(FileWriteStep::Write) ? "head\r\none\r\n" : "head\r\none\r\ntwo\r\n";
            if (replacing) {
                QCOMPARE(Bytes(path), QByteArray("earlier\r\n"));
                const QString scratch = file.writingTo();
                // The scratch file lies beside the target because a rename cannot cross file
                // systems.
                QVERIFY(scratch != path && QFileInfo(scratch).dir() == QDir(dir.path()));
                QVERIFY2(result.error.endsWith("The earlier log.csv is kept; what was written is in " +
                                               scratch + "."),
                         qPrintable(result.error));
                QCOMPARE(Bytes(scratch), written);
            } else {
                QVERIFY2(result.error.endsWith("What was written before is in " + path + "."),
                         qPrintable(result.error));
                QCOMPARE(Bytes(path), written);
            }
            // A failed file stays closed: a later append is refused and does not start the file
            // anew.
            QVERIFY(!file.append("three\r\n").ok());
        }
    }

    // Finished, a replacement takes the earlier file's place and its permissions; a new file is where it
    // grew; only a regular file is replaced, and nothing is left by an open that failed.
    void streamedFileInPlace() {
        QTemporaryDir dir;
        const QString path = dir.filePath("log.csv");
        Put(path, "earlier\r\n");
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        StreamedFile file;
        QVERIFY(file.open(path, "head\r\n").ok());
        QVERIFY(file.append("one\r\n").ok());
        QCOMPARE(Bytes(path), QByteArray("earlier\r\n")); // until finished
        QVERIFY(file.finish().ok());
        QCOMPARE(Bytes(path), QByteArray("head\r\none\r\n"));
        // The mask leaves out Qt's separate owner bits and keeps those for user, group and others,
        // so equality also shows that group and others have no access.
        QCOMPARE(QFile::permissions(path) & 0x0FFF, QFile::ReadUser | QFile::WriteUser);
        QCOMPARE(file.writingTo(), path);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"log.csv"});

        const QString fresh = dir.filePath("fresh.csv");
        StreamedFile grown;
        QVERIFY(grown.open(fresh, "head\r\n").ok());
        QCOMPARE(Bytes(fresh), QByteArray("head\r\n")); // watched as it grows
        QVERIFY(grown.finish().ok());

        QVERIFY(QDir(dir.path()).mkdir("folder"));
        StreamedFile refused;
        const FileWriteResult onFolder = refused.open(dir.filePath("folder"), "head");
        QVERIFY2(onFolder.error.startsWith("Cannot create " + dir.filePath("folder") + ": "),
                 qPrintable(onFolder.error));
        QVERIFY(!refused.open("/dev/null", "head").ok());
        // Fails the first write, which is the heading, so the failure falls inside open itself.
        StreamedFile full([](FileWriteStep s) { return s == FileWriteStep::Write ? ENOSPC : 0; });
        QVERIFY(!full.open(dir.filePath("other.csv"), "head").ok());
        // The same failure over an existing file: the scratch file must go and log.csv must keep
        // its finished content.
        QVERIFY(!full.open(path, "head").ok());
        QCOMPARE(Bytes(path), QByteArray("head\r\none\r\n"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{"fresh.csv", "log.csv"}));
    }

    // A real disk filling up while a log replaces an earlier one: the earlier one is kept, and the new
    // records are whole in the file the error names.
    void fullDiskDuringAStreamedReplacement() {
        SmallDisk disk;
        if (!disk.mounted())
            QSKIP("mounting a small tmpfs needs root");
        const QString path = disk.path("log.csv");
        const QByteArray earlier(3000, 'e');
        QVERIFY(WriteFileWhole(path, earlier).ok());
        QVERIFY(disk.fill());
        // Room for a few records and no more.
        QVERIFY(QFile::resize(disk.path("filler"), QFileInfo(disk.path("filler")).size() - 8192));
        StreamedFile file;
        QVERIFY(file.open(path, "head\r\n").ok());
        const QByteArray record = QByteArray(998, 'r') + "\r\n";
        FileWriteResult result;
        int records = 0;
        // The limit of 100 ends the loop if no append ever fails. The failed result stays in
        // result for the checks below, and records counts only the appends that succeeded.
        while (records < 100 && (result = file.append(record)).ok())
            ++records;
        QVERIFY(records > 0 && records < 100);
        QVERIFY2(result.error.contains(SystemReason(ENOSPC)), qPrintable(result.error));
        QCOMPARE(Bytes(path), earlier);
        // The name is still available after the failure. The content must be exactly the heading
        // and the counted records, with no piece of the one that did not fit.
        QCOMPARE(Bytes(file.writingTo()), "head\r\n" + record.repeated(records));
    }
};

QTEST_MAIN(FileWriterTest)
#include "test_file_writer.moc"
