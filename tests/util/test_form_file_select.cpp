// The file name dialog: its path rules, and the dialog itself driven as a user would while its caller
// waits for it.
#include "support/scripted_prompter.h"
#include "util/file_dialog_rules.h"
#include "util/form_file_select.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <functional>

namespace {

// Steps run one after the other on a timer while the test waits in ChooseFileName, as a user would act on
// the dialog: each step is tried until it returns true. A step that never does is reported, and the
// dialog is cancelled so the test goes on.
class UserScript : public QObject {
public:
    using Step = std::function<bool()>;

    // The timer starts at once, but a step can only run while events are processed, that is inside
    // ChooseFileName. Steps may therefore be added after construction, as long as that is before
    // the wait.
    explicit UserScript(Form_file_select& dialog) : dialog_(dialog) {
        connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
        timer_.start(20);
    }
    // Returning the script lets steps be chained. Steps capture the test's locals by reference, so
    // those locals must live until the wait is over.
    UserScript& then(const QString& what, Step step) {
        steps_.append({what, std::move(step)});
        return *this;
    }
    // Filled only when a step runs out of tries. The tests compare it with an empty list once
    // ChooseFileName has returned.
    QStringList problems;

private:
    // At most one step is tried per tick, so the dialog handles its own events between two steps
    // and between two tries of the same step.
    void tick() {
        // A finished script keeps ticking until it is destroyed. This return keeps it idle while a
        // later script in the same test drives the same dialog.
        if (steps_.isEmpty())
            return;
        if (steps_.first().second()) {
            steps_.removeFirst();
            // The count belongs to the current step. At 20 ms a tick, a step that fails 501 times
            // in a row is given up after about ten seconds.
            tries_ = 0;
        } else if (++tries_ > 500) {
            // The name has to be read before the list is cleared. Clearing then keeps the later
            // steps from acting on a dialog that is being cancelled, and the reject ends the wait
            // in ChooseFileName.
            problems << QStringLiteral("never: ") + steps_.first().first;
            steps_.clear();
            dialog_.reject();
        }
    }

    Form_file_select& dialog_;
    QTimer timer_;
    QList<std::pair<QString, Step>> steps_;
    int tries_ = 0;
};

// Looks a widget up by type and object name and gives null when there is none. Callers use the
// result unchecked, so renaming a widget in the dialog breaks these tests at once.
template <typename T> T* child(Form_file_select& dialog, const char* name) {
    return dialog.findChild<T*>(QString::fromLatin1(name));
}

// The current text of the box is what stands in its edit line, so a typed name that is in no list
// entry is read as well.
QString NameText(Form_file_select& dialog) {
    return child<QComboBox>(dialog, "textFilename")->currentText();
}

// The names the file list shows.
QStringList ListedFiles(Form_file_select& dialog) {
    // Only the rows under the view's root index are read, since that index is the folder on show.
    // Sorting makes the result independent of the view's order.
    auto* list = child<QListView>(dialog, "FileListBox");
    QStringList names;
    for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row)
        names << list->model()->index(row, 0, list->rootIndex()).data().toString();
    names.sort();
    return names;
}

// The constant true lets a click be the last expression of a step, which then counts as done and
// is not repeated.
bool Click(Form_file_select& dialog, const char* button) {
    child<QPushButton>(dialog, button)->click();
    return true;
}

// Creates an empty file, or empties an existing one. QVERIFY leaves only this helper when it
// fails: the failure is recorded, but the calling test carries on.
void Touch(const QString& path) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

} // namespace

// Qt Test pairs the slots by name: a slot ending in _data fills the table, and the slot without
// that ending runs once for each row.
class FormFileSelectTest : public QObject {
    Q_OBJECT
private slots:
    void pathRules_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("path"); // empty: refused
        QTest::newRow("name in the folder") << "/home/u"
                                            << "config.txt"
                                            << "/home/u/config.txt";
        // Joining "/" and "data.xls" with a separator gives "//data.xls", and reducing the pair
        // leaves "/data.xls".
        QTest::newRow("drive root: doubled separator reduced") << "/"
                                                               << "data.xls"
                                                               << "/data.xls";
        QTest::newRow("typed absolute path replaces the folder") << "/home/u"
                                                                 << "/var/logs/x.xls"
                                                                 << "/var/logs/x.xls";
        QTest::newRow("a folder below") << "/home/u"
                                        << "sub/x.txt"
                                        << "/home/u/sub/x.txt";
        // A pair inside the typed text is reduced just as one at the join is, but the second pair
        // stays: "a//b//c.txt" becomes "a/b//c.txt".
        QTest::newRow("only the first pair reduced") << "/home/u"
                                                     << "a//b//c.txt"
                                                     << "/home/u/a/b//c.txt";
        // The folder "data" has no root, so the joined path would not be absolute and is refused.
        QTest::newRow("relative") << "data"
                                  << "x.txt"
                                  << "";
        QTest::newRow("no name") << "/home/u"
                                 << ""
                                 << "";
        // The text is an absolute path but ends in a separator, which leaves no file name after
        // it.
        QTest::newRow("a folder typed") << "/home/u"
                                        << "/var/logs/"
                                        << "";
    }
    void pathRules() {
        QFETCH(QString, folder);
        QFETCH(QString, typed);
        QFETCH(QString, path);
        // A refused path is turned into an empty string to fit the table. That alone could not
        // tell a refusal from an accepted empty path, so the next check asks for the missing value
        // itself.
        QCOMPARE(FileDialogPath(folder, typed).value_or(QString()), path);
        if (path.isEmpty())
            QVERIFY(!FileDialogPath(folder, typed));
    }

    void proposedPathSplits_data() {
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::newRow("path") << "/home/u/Documents/config.txt"
                              << "/home/u/Documents/"
                              << "config.txt";
        // With no separator the whole text is the name and the folder is empty. In each row folder
        // and name put together give back the proposed text, because the folder keeps its closing
        // separator.
        QTest::newRow("name only") << "config.txt"
                                   << ""
                                   << "config.txt";
        QTest::newRow("folder only") << "/home/u/"
                                     << "/home/u/"
                                     << "";
    }
    void proposedPathSplits() {
        QFETCH(QString, proposed);
        const ProposedPath parts = SplitProposedPath(proposed);
        QTEST(parts.folder, "folder");
        QTEST(parts.name, "name");
    }

    // Opened on a proposed path: its folder, its name and the folder's files; a click on a file takes its
    // name. The caller waits with the program's timers running.
    void opensOnTheProposedPathAndReturnsTheChoice() {
        // The dialog starts in one folder and the proposal names a file in another, so the folder
        // seen later can only come from the proposal.
        QTemporaryDir home, dir;
        Touch(dir.filePath("a.txt"));
        Touch(dir.filePath("config.txt"));
        // The subfolder is there to be left out: the list is expected to hold the two files and
        // nothing else.
        QVERIFY(QDir(dir.path()).mkdir("sub"));
        ScriptedPrompter prompter;
        Form_file_select dialog(prompter, home.path());
        QCOMPARE(dialog.folder(), home.path());
        QCOMPARE(dialog.windowTitle(), QString("Enter or Select filename"));

        // Counts the ticks of an unrelated timer. A count above zero at the end proves that
        // ChooseFileName let other timers run while it waited.
        int ticks = 0;
        QTimer other;
        connect(&other, &QTimer::timeout, [&] { ++ticks; });
        other.start(10);
        UserScript user(dialog);
        // All conditions are tested together and retried, so it does not matter in which order the
        // folder, the name and the file list become ready.
        user.then("the folder and name shown",
                  [&] {
                      return dialog.isVisible() && dialog.folder() == dir.path() &&
                             NameText(dialog) == "config.txt" &&
                             ListedFiles(dialog) == QStringList{"a.txt", "config.txt"};
                  })
            .then("a.txt clicked",
                  [&] {
                      auto* list = child<QListView>(dialog, "FileListBox");
                      // The row order is not taken for granted: a.txt is either the first of the
                      // two files or the one after it.
                      const QModelIndex first = list->model()->index(0, 0, list->rootIndex());
                      const QModelIndex a =
                          first.data().toString() == "a.txt" ? first : first.siblingAtRow(1);
                      // Item views take mouse events on their viewport, and visualRect is in
                      // viewport coordinates. If the name has not changed after the click, the
                      // step fails and clicks again on the next tick.
                      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(a).center());
                      return NameText(dialog) == "a.txt";
                  })
            .then("OK", [&] { return Click(dialog, "Command_OK"); });
        // This call returns only when the dialog is done, so the script has to be complete before
        // it.
        const QString chosen = dialog.ChooseFileName(dir.filePath("config.txt"));
        QCOMPARE(user.problems, QStringList());
        QCOMPARE(chosen, dir.filePath("a.txt"));
        QCOMPARE(dialog.outputFilename(), chosen);
        // The result is 2 after OK and 1 after Cancel, as the other tests here check for the
        // second case.
        QCOMPARE(dialog.FileDialogResult(), 2);
        QVERIFY(!dialog.isVisible());
        QVERIFY(ticks > 0);
        QCOMPARE(prompter.shown.size(), 0);
    }

    // OK with what the lists and the name box hold, by the path rules; a path that names no file is said
    // and the dialog stays until Cancel.
    void okFollowsThePathRules_data() {
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<QString>("typed"); // replaces the proposed name when not empty
        QTest::addColumn<bool>("enter");    // OK by the Enter key rather than a click
        QTest::addColumn<QString>("chosen");
        // A %1 in this table stands for the temporary folder, which does not exist yet when the
        // rows are built. This row has none, so its proposal is used as it stands.
        QTest::newRow("drive root") << "/data.xls"
                                    << "" << false << "/data.xls";
        QTest::newRow("typed absolute path") << "%1/config.txt"
                                             << "/var/tmp/x.xls" << true << "/var/tmp/x.xls";
        QTest::newRow("no name") << "%1/"
                                 << "" << false << "";
        QTest::newRow("no name, Enter") << "%1/"
                                        << "" << true << "";
    }
    void okFollowsThePathRules() {
        QFETCH(QString, proposed);
        QFETCH(QString, typed);
        QFETCH(bool, enter);
        QFETCH(QString, chosen);
        QTemporaryDir dir;
        ScriptedPrompter prompter;
        Form_file_select dialog(prompter, dir.path());
        UserScript user(dialog);
        // Typing and confirming happen in one step, so they are done once. Only the wait for the
        // dialog to become visible is retried.
        user.then("typed", [&] {
            if (!dialog.isVisible())
                return false;
            auto* name = child<QComboBox>(dialog, "textFilename");
            if (!typed.isEmpty())
                name->setEditText(typed);
            if (enter)
                QTest::keyClick(name->lineEdit(), Qt::Key_Return);
            else
                Click(dialog, "Command_OK");
            return true;
        });
        // A refused name leaves the dialog open, so a second step must cancel it or the wait would
        // not end. Its visibility check also proves that the refusal did not close it.
        if (chosen.isEmpty())
            user.then("still open, cancelled",
                      [&] { return dialog.isVisible() && Click(dialog, "Command_cancel"); });
        // QString::arg prints a warning when the text has no place marker, hence the check first.
        if (proposed.contains("%1"))
            proposed = proposed.arg(dir.path());
        // The message comes up during the wait, so the answer has to be prepared before it. The
        // blank after the slash stands where the missing file name would be.
        if (chosen.isEmpty())
            prompter.expect("Illegal Filename (" + dir.path() + "/ ), change Filename and try again");
        QCOMPARE(dialog.ChooseFileName(proposed), chosen);
        QCOMPARE(user.problems, QStringList());
        QCOMPARE(dialog.FileDialogResult(), chosen.isEmpty() ? 1 : 2);
        if (chosen.isEmpty()) {
            // Comparing the whole list also proves that the message came exactly once, for the
            // Enter key as for the click.
            QCOMPARE(prompter.messageTexts(),
                     QStringList{"Illegal Filename (" + dir.path() + "/ ), change Filename and try again"});
            QCOMPARE(prompter.shown.first().title, QString("Q-7300View"));
        } else {
            QCOMPARE(prompter.shown.size(), 0);
        }
    }

    // Loaded once: the next use starts where the last one ended, a proposed folder that does not exist
    // leaves the lists where they were; Enter is OK, Escape and the close box are Cancel.
    void keepsItsPlaceBetweenUses() {
        // One dialog object serves all four uses below, because what it keeps from one use to the
        // next is the thing tested.
        QTemporaryDir home, dir;
        ScriptedPrompter prompter;
        Form_file_select dialog(prompter, home.path());
        UserScript first(dialog);
        first.then("OK", [&] { return dialog.isVisible() && Click(dialog, "Command_OK"); });
        // The file config.txt is never created: a name for a file that does not exist yet is
        // accepted. This use leaves the dialog in dir.
        QCOMPARE(dialog.ChooseFileName(dir.filePath("config.txt")), dir.filePath("config.txt"));

        UserScript second(dialog);
        second.then("Enter", [&] {
            if (!dialog.isVisible())
                return false;
            QTest::keyClick(child<QComboBox>(dialog, "textFilename")->lineEdit(), Qt::Key_Return);
            return true;
        });
        // The folder "missing" does not exist, so the lists stay in dir while the name x.txt is
        // still taken over. The two together give x.txt in dir.
        QCOMPARE(dialog.ChooseFileName(dir.filePath("missing/x.txt")), dir.filePath("x.txt"));
        QCOMPARE(second.problems, QStringList());

        UserScript third(dialog);
        third.then("Escape", [&] {
            // An empty proposal changes neither the folder nor the name, so both must still be
            // those of the second use.
            if (!dialog.isVisible() || dialog.folder() != dir.path() || NameText(dialog) != "x.txt")
                return false;
            QTest::keyClick(child<QComboBox>(dialog, "textFilename")->lineEdit(), Qt::Key_Escape);
            return true;
        });
        QCOMPARE(dialog.ChooseFileName(QString()), QString());
        QCOMPARE(third.problems, QStringList());
        QCOMPARE(dialog.FileDialogResult(), 1);

        UserScript fourth(dialog);
        // QWidget::close returns true once the widget has closed, which also ends the step. The
        // empty result below shows that y.txt was proposed but not chosen.
        fourth.then("closed", [&] { return dialog.isVisible() && dialog.close(); });
        QCOMPARE(dialog.ChooseFileName(dir.filePath("y.txt")), QString());
        QCOMPARE(fourth.problems, QStringList());
        QCOMPARE(prompter.shown.size(), 0);
    }

    // The drive list holds the mounted volumes, the system's root first; choosing one shows its root.
    void driveListGoesToTheVolumesRoot() {
        // No script is needed here: the dialog is never shown, and its widgets are driven
        // directly.
        QTemporaryDir home;
        ScriptedPrompter prompter;
        Form_file_select dialog(prompter, home.path());
        auto* drives = child<QComboBox>(dialog, "Drive1");
        QVERIFY(drives->count() >= 1);
        QCOMPARE(drives->itemData(0).toString(), QDir::rootPath());
        // The preselected entry is the volume that holds the starting folder, which need not be
        // the first. If /tmp is a mount of its own, the list can start on "/tmp" while entry 0 is
        // "/".
        QCOMPARE(drives->currentData().toString(), QStorageInfo(home.path()).rootPath());
        // Setting the index from code does not send activated, which Qt keeps for a choice by the
        // user. The signal is therefore sent by hand, and it arrives even if entry 0 was already
        // current.
        drives->setCurrentIndex(0);
        emit drives->activated(0);
        QCOMPARE(dialog.folder(), QDir::rootPath());
        auto* folders = child<QTreeView>(dialog, "DirListBox");
        // The folder tree has to follow the drive list too. The cast relies on the tree's model
        // being a QFileSystemModel.
        QCOMPARE(static_cast<QFileSystemModel*>(folders->model())->filePath(folders->currentIndex()),
                 QDir::rootPath());
    }
};

QTEST_MAIN(FormFileSelectTest)
#include "test_form_file_select.moc"
