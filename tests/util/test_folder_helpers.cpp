// Folder creation and the folder write tests, in a temporary folder holding the folders "a" and "old.logs"
// and a file "file".
#include "support/scripted_prompter.h"
#include "util/folder_helpers.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

// Runs CreateFolderPath, CheckFolderForFile and TestFolderWritable against a real temporary folder
// and compares its listing before and after the call. Data slots supply paths with a "%1"
// placeholder, which the fixture turns into absolute paths below its own root. A fresh fixture for
// each row keeps one row's leftovers out of the next. Prompts go to a ScriptedPrompter, which is
// given its answers beforehand and records what was shown. Declaring its record as a metatype lets
// lists of it serve as a test data column.
Q_DECLARE_METATYPE(ScriptedPrompter::Shown)

namespace {

const QString kAsk = QStringLiteral("Directory Does Dot Exist, Create a new one?");

// Builds an expected prompt record. The first and last fields only complete the structure:
// checkFolderForFile compares text, title, buttons and icon.
ScriptedPrompter::Shown Box(const QString& text, const QString& title, PromptButtons buttons,
                            PromptIcon icon = PromptIcon::None) {
    return {QStringLiteral("message"), text, title, buttons, icon, QString()};
}

// The code is the four-digit form of CreateFolderPath's result: a file in the way gives 3 there
// and "0003" in the message.
QString CreateError(const QString& code) {
    return QStringLiteral("Error in Creating Folder, Err =") + code;
}

struct Fixture {
    // Must stay declared before root, which is initialised from its path. Its destructor removes
    // the whole tree.
    QTemporaryDir temp;
    QString root;

    Fixture() : root(temp.path()) {
        QDir(root).mkdir(QStringLiteral("a"));
        QDir(root).mkdir(QStringLiteral("old.logs"));
        QFile file(root + QStringLiteral("/file"));
        if (file.open(QIODevice::WriteOnly))
            file.write("in the way\n");
    }
    QString at(const QString& relative) const {
        // Works on a copy. Text without "%1" comes back unchanged, which keeps the relative and
        // empty rows relative and empty.
        QString path = relative;
        return path.replace(QStringLiteral("%1"), root);
    }
    // Everything below the root, relative to it and sorted, so a check sees any file left behind.
    QStringList entries() const {
        QStringList found;
        // Hidden reveals dot files, and System is needed for dangling links, which Qt otherwise
        // leaves out of the listing.
        QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            found << QDir(root).relativeFilePath(it.next());
        found.sort();
        return found;
    }
};

// Read-only for the life of the object, writable again afterwards so the temporary folder can go.
struct ReadOnlyFolder {
    QString path;
    explicit ReadOnlyFolder(const QString& folder) : path(folder) {
        // The execute bit stays so that the folder can still be entered; only creating entries in
        // it fails.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
    }
    ~ReadOnlyFolder() { QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); }
};

} // namespace

// Qt Test calls a slot once for each row of the slot with the same name plus "_data";
// unwritableFolder has none and runs once.
class FolderHelpersTest : public QObject {
    Q_OBJECT
private slots:
    void createFolderPath_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("code");
        // Entries expected in addition to those of the fixture, relative to its root. Every
        // missing level is listed, not just the last.
        QTest::addColumn<QStringList>("created");
        QTest::newRow("nested below an existing level") << "%1/a/b/c" << 0 << QStringList{"a/b", "a/b/c"};
        QTest::newRow("trailing separator") << "%1/n/" << 0 << QStringList{"n"};
        QTest::newRow("doubled separator") << "%1/a//d" << 0 << QStringList{"a/d"};
        // A dot counts only in the last level: this row succeeds, while a missing "a/file.txt"
        // gives 4.
        QTest::newRow("dot in an earlier level") << "%1/v1.2/data" << 0 << QStringList{"v1.2", "v1.2/data"};
        QTest::newRow("existing") << "%1/a" << 0 << QStringList{};
        // An existing folder is accepted despite its dot, so existence outweighs the file-like
        // name.
        QTest::newRow("existing with a dot") << "%1/old.logs" << 0 << QStringList{};
        QTest::newRow("relative") << "a/b" << 1 << QStringList{};
        // Refused even though "a" exists in the current folder at the time of the call.
        QTest::newRow("relative existing") << "a" << 1 << QStringList{};
        QTest::newRow("empty") << "" << 1 << QStringList{};
        QTest::newRow("looks like a file") << "%1/a/file.txt" << 4 << QStringList{};
        QTest::newRow("looks like a file, trailing separator") << "%1/a/new.d/" << 4 << QStringList{};
        QTest::newRow("file in the way") << "%1/file/sub" << 3 << QStringList{};
        QTest::newRow("file as the folder") << "%1/file" << 3 << QStringList{};
        // Joined from pieces because a plain C string would end at the NUL when converted to
        // QString.
        QTest::newRow("NUL character")
            << QStringLiteral("%1/n") + QChar(u'\0') + QStringLiteral("ul") << 5 << QStringList{};
        // 300 characters exceed the 255 that common file systems allow for one name.
        QTest::newRow("name too long") << "%1/" + QString(300, u'x') << 5 << QStringList{};
    }
    void createFolderPath() {
        QFETCH(QString, folder);
        QFETCH(int, code);
        QFETCH(QStringList, created);
        Fixture fixture;
        // Relative paths resolve against the fixture, so a wrong creation shows up there.
        const QString previous = QDir::currentPath();
        QDir::setCurrent(fixture.root);
        const QStringList before = fixture.entries();

        const int result = CreateFolderPath(fixture.at(folder));
        // Restored before the first check, since a failing QCOMPARE returns at once and would
        // leave later rows in a deleted folder.
        QDir::setCurrent(previous);

        QCOMPARE(result, code);
        // For "%1/a/b/c" the listing a, file, old.logs plus a/b, a/b/c sorts to a, a/b, a/b/c,
        // file, old.logs.
        QStringList expected = before + created;
        expected.sort();
        QCOMPARE(fixture.entries(), expected);
        // For existing folders nothing is added, so the listing alone would not prove that the
        // path is a folder.
        if (code == FolderOk)
            QVERIFY(QFileInfo(fixture.at(folder)).isDir());
    }

    void checkFolderForFile_data() {
        QTest::addColumn<QString>("filePath");
        QTest::addColumn<PromptAnswer>("answer");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QList<ScriptedPrompter::Shown>>("boxes");
        QTest::addColumn<QStringList>("created");
        const auto ask = Box(kAsk, kAppTitle, PromptButtons::YesNo);
        QTest::newRow("existing folder") << "%1/a/log.txt" << PromptAnswer::Yes << true
                                         << QList<ScriptedPrompter::Shown>{} << QStringList{};
        QTest::newRow("missing folder, Yes") << "%1/new/sub/log.txt" << PromptAnswer::Yes << true
                                             << QList{ask} << QStringList{"new", "new/sub"};
        QTest::newRow("missing folder, No")
            << "%1/new/log.txt" << PromptAnswer::No << false << QList{ask} << QStringList{};
        // Answering Yes leads to a failed creation, hence a second box with only an Ok button.
        QTest::newRow("file in the way")
            << "%1/file/sub/log.txt" << PromptAnswer::Yes << false
            << QList{ask, Box(CreateError("0003"), kAppTitle, PromptButtons::Ok)} << QStringList{};
        QTest::newRow("no folder in the name")
            << "log.txt" << PromptAnswer::Yes << false
            << QList{ask, Box(CreateError("0001"), kAppTitle, PromptButtons::Ok)} << QStringList{};
    }
    void checkFolderForFile() {
        QFETCH(QString, filePath);
        QFETCH(PromptAnswer, answer);
        QFETCH(bool, ok);
        QFETCH(QList<ScriptedPrompter::Shown>, boxes);
        QFETCH(QStringList, created);
        Fixture fixture;
        const QStringList before = fixture.entries();
        ScriptedPrompter prompter;
        for (const ScriptedPrompter::Shown& box : boxes)
            prompter.expect(box.text);
        prompter.messageAnswers = {answer};

        QCOMPARE(CheckFolderForFile(fixture.at(filePath), prompter), ok);

        // Compared first: a mismatch ends the test here, which keeps the indexing below within
        // both lists.
        QCOMPARE(prompter.shown.size(), boxes.size());
        for (qsizetype i = 0; i < boxes.size(); ++i) {
            QCOMPARE(prompter.shown[i].text, boxes[i].text);
            QCOMPARE(prompter.shown[i].title, boxes[i].title);
            QCOMPARE(prompter.shown[i].buttons, boxes[i].buttons);
            QCOMPARE(prompter.shown[i].icon, boxes[i].icon);
        }
        QStringList expected = before + created;
        expected.sort();
        QCOMPARE(fixture.entries(), expected);
    }

    void testFolderWritable_data() {
        QTest::addColumn<QString>("filePath");
        QTest::addColumn<bool>("ok");
        QTest::newRow("existing folder") << "%1/a/log.txt" << true;
        // A path ending in a separator names the folder itself, with no file part.
        QTest::newRow("folder only") << "%1/a/" << true;
        QTest::newRow("missing folder") << "%1/new/log.txt" << false;
        QTest::newRow("file as the folder") << "%1/file/log.txt" << false;
        QTest::newRow("no folder in the name") << "log.txt" << false;
    }
    void testFolderWritable() {
        QFETCH(QString, filePath);
        QFETCH(bool, ok);
        Fixture fixture;
        const QStringList before = fixture.entries();
        QCOMPARE(TestFolderWritable(fixture.at(filePath)), ok);
        // Holds for both outcomes: a successful test leaves no test file, and a failed one creates
        // no missing folder.
        QCOMPARE(fixture.entries(), before);
    }

    void unwritableFolder() {
        // Permission bits do not stop root, so the expected failure would not occur.
        if (geteuid() == 0)
            QSKIP("root writes into read-only folders");
        Fixture fixture;
        const QString folder = fixture.root + QStringLiteral("/a/");
        // Declared after the fixture and therefore destroyed first, making the folder writable
        // again before the temporary tree is removed.
        const ReadOnlyFolder readOnly(folder);
        ScriptedPrompter prompter;

        QVERIFY(!CheckFolderForFile(folder + QStringLiteral("log.txt"), prompter));
        QCOMPARE(prompter.shown.size(), 1);
        // The folder keeps its trailing slash in the message, so the text reads "/a/." before the
        // carriage return.
        QCOMPARE(prompter.shown[0].text, QStringLiteral("Error Creating Test File in Folder:") + folder +
                                             QStringLiteral(".\r Please Change Filename or Folder."));
        QCOMPARE(prompter.shown[0].title, QStringLiteral("Error"));
        QCOMPARE(prompter.shown[0].icon, PromptIcon::Critical);
        QVERIFY(!TestFolderWritable(folder + QStringLiteral("log.txt")));
    }

    // The test files must never take the place of the user's files of the same names.
    void userFilesOfTheTestNamesSurvive_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("asLinks");
        QTest::newRow("junk.txt") << QStringList{"junk.txt"} << false;
        QTest::newRow("DummyFile.txt") << QStringList{"DummyFile.txt"} << false;
        // With the plain and the "-1" names both occupied, the functions have to succeed without
        // using either.
        QTest::newRow("first fallback taken too")
            << QStringList{"junk.txt", "junk-1.txt", "DummyFile.txt", "DummyFile-1.txt"} << false;
#ifdef Q_OS_UNIX
        // A check that follows links reports a dangling one as absent, and writing through it
        // would create the "missing-" target, which the listing would show.
        QTest::newRow("dangling links") << QStringList{"junk.txt", "DummyFile.txt"} << true;
#endif
    }
    void userFilesOfTheTestNamesSurvive() {
        QFETCH(QStringList, names);
        QFETCH(bool, asLinks);
        Fixture fixture;
        const QString folder = fixture.root + QStringLiteral("/a/");
        for (const QString& name : names) {
            if (asLinks) {
                QVERIFY(QFile::link(folder + QStringLiteral("missing-") + name, folder + name));
            } else {
                QFile file(folder + name);
                QVERIFY(file.open(QIODevice::WriteOnly));
                // Each file holds its own name, such as "mine: junk.txt", so overwritten or
                // swapped contents are noticed. Leaving the scope closes the file before the
                // functions run.
                file.write("mine: " + name.toUtf8());
            }
        }
        const QStringList before = fixture.entries();
        ScriptedPrompter prompter;

        QVERIFY(CheckFolderForFile(folder + QStringLiteral("log.txt"), prompter));
        QVERIFY(TestFolderWritable(folder + QStringLiteral("log.txt")));

        QVERIFY(prompter.shown.isEmpty());
        QCOMPARE(fixture.entries(), before);
        // The listing shows names only, so contents and link status need their own check.
        for (const QString& name : names) {
            if (asLinks) {
                // True for a dangling link too, but false if a regular file had replaced it.
                QVERIFY(QFileInfo(folder + name).isSymLink());
            } else {
                QFile file(folder + name);
                QVERIFY(file.open(QIODevice::ReadOnly));
                QCOMPARE(file.readAll(), "mine: " + name.toUtf8());
            }
        }
    }
};

// No application object is created; these tests use only files and strings and need no event loop.
QTEST_APPLESS_MAIN(FolderHelpersTest)
#include "test_folder_helpers.moc"
