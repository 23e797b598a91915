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

QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QString SystemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

void Put(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class FileWriterTest : public QObject {
    Q_OBJECT
private slots:
    void failingStepLeavesTheEarlierFile_data() {
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("error");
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
        for (const bool append : {false, true}) {
            QTemporaryDir dir;
            const QString path = dir.filePath("backup.txt");
            Put(path, "good\r\n");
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
        QVERIFY(WriteFileWhole(link, "new\r\n").ok());
        QVERIFY(AppendToFileWhole(link, "next\r\n").ok());
        QCOMPARE(Bytes(real), QByteArray("new\r\nnext\r\n"));
        QVERIFY(QFileInfo(link).isSymLink());
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(real).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, mode_t(0600)); // a private file stays private
        // A new file, and an append that creates one.
        QVERIFY(WriteFileWhole(dir.filePath("new.txt"), "a").ok());
        QVERIFY(AppendToFileWhole(dir.filePath("appended.txt"), "b").ok());
        QCOMPARE(Bytes(dir.filePath("appended.txt")), QByteArray("b"));
    }

    void onlyRegularFilesAreWritten() {
        QTemporaryDir dir;
        const QString fifo = dir.filePath("fifo");
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QVERIFY(QDir(dir.path()).mkdir("folder"));
        for (const QString& path : {fifo, dir.filePath("folder"), QStringLiteral("/dev/null")}) {
            const FileWriteResult written = WriteFileWhole(path, "x");
            QVERIFY2(written.error.contains("is not a regular file"), qPrintable(written.error));
            QVERIFY(!AppendToFileWhole(path, "x").ok());
        }
        QVERIFY(QFileInfo(fifo).exists() && !QFileInfo(fifo).isFile());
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
        QCOMPARE(QDir(disk.path(QString())).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{"filler", "good.txt"}));
    }
};

QTEST_MAIN(FileWriterTest)
#include "test_file_writer.moc"
