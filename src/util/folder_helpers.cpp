/*
 * Checks and creates folders, and probes whether a file can be written in them. CreateFolderPath
 * looks a path up, refuses what it cannot or should not create, then walks down from the root
 * making each missing level. CheckFolderForFile is the path with a user in it: it cuts the folder
 * off the file name, has OfferToCreateFolder ask and create if the folder is missing, then writes
 * and deletes a test file. TestFolderWritable runs the same write test silently.
 */
#include "util/folder_helpers.h"

#include "platform/prompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace {

enum class Lookup { Missing, Folder, NotFolder, Invalid };

// Both branches keep names outside ASCII intact: wide characters on Windows, elsewhere the bytes
// QFile itself would use, so the lookups here and the QFile calls below reach the same entry.
std::filesystem::path FileSystemPath(const QString& path) {
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

Lookup LookUp(const QString& path) {
    // The system would silently stop reading the name at a NUL and look up a shorter one.
    if (path.contains(QChar(u'\0')))
        return Lookup::Invalid;
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(FileSystemPath(path), error);
    // A file standing where a parent folder should be counts as Missing too, so CreateFolderPath
    // goes on to that level and reports FolderCreateFailed instead of FolderInvalidName.
    if (status.type() == std::filesystem::file_type::not_found || error == std::errc::not_a_directory)
        return Lookup::Missing;
    if (error)
        return Lookup::Invalid;
    return std::filesystem::is_directory(status) ? Lookup::Folder : Lookup::NotFolder;
}

bool IsSeparator(QChar c) {
    return c == u'/' || c == QDir::separator();
}

// exists() follows a link and is false for one whose target is gone, yet such a link still
// occupies the name.
bool NameTaken(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Writes a file of the given content into folder and deletes it again. The test file never stands in for
// one already there (the user may well own a "junk.txt"): a taken name moves on to stem-1.txt, stem-2.txt
// and so on, and the file is created exclusively, so nothing existing is opened, emptied or deleted.
bool WriteTestFile(const QString& folder, const QString& stem, const QByteArray& content) {
    constexpr int kNamesToTry = 1000;
    for (int i = 0; i < kNamesToTry; ++i) {
        const QString name =
            i == 0 ? stem + QStringLiteral(".txt") : QStringLiteral("%1-%2.txt").arg(stem).arg(i);
        // The name is simply appended, so folder must end in a separator, as FolderOf leaves it.
        QFile file(folder + name);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // QFile buffers writes, so a full disk may only show at the flush. Empty content
            // passes with 0 == 0, which leaves creation and deletion as the test.
            const bool written = file.write(content) == content.size() && file.flush();
            file.close();
            const bool removed = file.remove();
            return written && removed;
        }
        // The open failed although the name is free, so the folder itself refuses files and
        // further names would fare no better.
        if (!NameTaken(file.fileName()))
            return false;
    }
    return false;
}

} // namespace

int CreateFolderPath(const QString& folder) {
    const Lookup found = LookUp(folder);
    if (found == Lookup::Invalid)
        return FolderInvalidName;
    if (!QDir::isAbsolutePath(folder))
        return FolderRelative;
    // An existing folder is accepted before the "." rule below, so "/data/v1.2" passes if it is
    // there and gives FolderLooksLikeFile if it is not.
    if (found == Lookup::Folder)
        return FolderOk;

    QString text = QDir::toNativeSeparators(folder);
    const QChar separator = QDir::separator();
    if (text.endsWith(separator))
        text.chop(1);
    const qsizetype lastSeparator = text.lastIndexOf(separator);
    // Only a dot in the last part counts: in "/data/v1.2/run" the last dot is at 8 and the last
    // separator at 10, so the path goes on.
    if (lastSeparator >= 0 && text.lastIndexOf(u'.') > lastSeparator)
        return FolderLooksLikeFile;

    QString current; // the root; each level adds a separator and its name
    QString rest;
#ifdef Q_OS_WIN
    if (text.startsWith(QStringLiteral("\\\\"))) {
        // A network path: the server and the share are the root.
        const qsizetype afterServer = text.indexOf(separator, 2);
        const qsizetype afterShare = afterServer < 0 ? -1 : text.indexOf(separator, afterServer + 1);
        // "\\srv\share\a\b" gives the root "\\srv\share" and the rest "a\b"; without anything
        // after the share there is nothing to create.
        current = afterShare < 0 ? text : text.left(afterShare);
        rest = afterShare < 0 ? QString() : text.mid(afterShare + 1);
    } else {
        const qsizetype colon = text.indexOf(u':');
        if (colon < 0)
            return FolderNoDrive;
        current = text.left(colon + 1);
        rest = text.mid(colon + 2);
    }
#else
    rest = text;
#endif

    // Skipping empty parts passes over the leading separator and doubled ones: "/a//b" is tried as
    // "/a", then "/a/b".
    for (const QString& part : rest.split(separator, Qt::SkipEmptyParts)) {
        current += separator + part;
        if (LookUp(current) == Lookup::Folder)
            continue;
        std::error_code error;
        std::filesystem::create_directory(FileSystemPath(current), error);
        if (error || LookUp(current) != Lookup::Folder)
            return FolderCreateFailed;
    }
    return FolderOk;
}

QString FolderOf(const QString& path) {
    qsizetype last = path.size() - 1;
    while (last >= 0 && !IsSeparator(path[last]))
        --last;
    return path.left(last + 1);
}

bool OfferToCreateFolder(const QString& folder, Prompter& prompter) {
    if (prompter.message(QStringLiteral("Directory Does Dot Exist, Create a new one?"), kAppTitle,
                         PromptButtons::YesNo) != PromptAnswer::Yes)
        return false;
    const int code = CreateFolderPath(folder);
    if (code != FolderOk || folder.size() < 3) {
        prompter.message(QStringLiteral("Error in Creating Folder, Err =") +
                             QString::number(code).rightJustified(4, u'0'),
                         kAppTitle, PromptButtons::Ok);
        return false;
    }
    return true;
}

bool CheckFolderForFile(const QString& filePath, Prompter& prompter) {
    const QString folder = FolderOf(filePath);
    // A bare name has an empty folder. Even if the user agrees to create it, CreateFolderPath
    // answers FolderRelative, so no test file lands in the working directory.
    if ((folder.isEmpty() || LookUp(folder) != Lookup::Folder) && !OfferToCreateFolder(folder, prompter))
        return false;
    if (WriteTestFile(folder, QStringLiteral("junk"), QByteArrayLiteral("\"Write Data\"\r\n")))
        return true;
    prompter.message(QStringLiteral("Error Creating Test File in Folder:") + folder + QStringLiteral(".") +
                         QStringLiteral("\r") + QStringLiteral(" Please Change Filename or Folder."),
                     QStringLiteral("Error"), PromptButtons::Ok, PromptIcon::Critical);
    return false;
}

bool TestFolderWritable(const QString& filePath) {
    const QString folder = FolderOf(filePath);
    // Without the empty check the test file would go to the current directory.
    return !folder.isEmpty() && WriteTestFile(folder, QStringLiteral("DummyFile"), QByteArray());
}
