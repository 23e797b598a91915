// The configuration window's Save Config, Recall Config, Reset Total and Reset CRC buttons in the running
// program, against the simulated meter, with the window's real timers running.
#include "config/config_backup.h"
#include "config/form_unit_select1_backup.h"
#include "config_window_rig.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>

namespace {

// The program as main() assembles it, the configuration window opened with the save and restore code.
struct BackupRig : ConfigWindowRig {
    QTemporaryDir files;
    // The user's home, with a Documents folder: the save proposes config.txt there.
    QTemporaryDir home;
    QByteArray homeBefore = qgetenv("HOME");

    BackupRig() {
        QDir(home.path()).mkdir(QStringLiteral("Documents"));
        qputenv("HOME", home.path().toLocal8Bit());
    }
    ~BackupRig() { qputenv("HOME", homeBefore); }

    form_unit_select1* configure() {
        form_unit_select1* window = ConfigWindowRig::configure(QStringLiteral("7051"));
        f.sim.meter->clearTranscript();
        f.prompter.shown.clear(); // the password box
        return window;
    }
    template <typename T> T* child(const char* name) const {
        return opener->window()->findChild<T*>(QString::fromLatin1(name));
    }
    void click(const char* button) const { child<QPushButton>(button)->click(); }
    // The writes the meter received, a retry of the link folded into its first send.
    QStringList writes() const { return f.sim.distinctWrites(); }
    QString filePath(const QString& name) const { return files.filePath(name); }
};

void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QStringList FileLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {"<missing>"};
    QStringList lines = QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"));
    lines.removeLast();
    return lines;
}

// The boxes in sight that the wait message or the progress would hide, as "message over box".
QStringList CoveredBoxes(QWidget* window) {
    QStringList covered;
    const QWidget* viewport = window->findChild<QScrollArea*>("configScroll")->viewport();
    const QRect inSight(viewport->mapTo(window, QPoint()), viewport->size());
    for (const char* name : {"lbl_wait_msg", "lblParmProgress", "prgParmProgress"}) {
        const auto* shown = window->findChild<QWidget*>(name);
        if (!shown->isVisible())
            continue;
        const QRect over(shown->mapTo(window, QPoint()), shown->size());
        for (const QWidget* box : window->findChildren<QWidget*>()) {
            if (!box->isVisible() ||
                !(qobject_cast<const QLineEdit*>(box) || qobject_cast<const QComboBox*>(box)))
                continue;
            if ((QRect(box->mapTo(window, QPoint()), box->size()) & inSight).intersects(over))
                covered << QString::fromLatin1(name) + " over " + box->objectName();
        }
    }
    return covered;
}

// What the window showed while a job ran: the progress as each step was shown, and the flashing message
// and the page timer as sampled every few milliseconds.
struct Watch {
    QTimer timer;
    QStringList progressTexts;
    int barMaximum = -1;
    int barValue = -1; // at the last step
    bool barBesideLabel = true;
    bool waitShown = false;
    bool waitHidden = false;
    bool pageTimerStopped = false;
    QStringList covered; // boxes the message or the progress hid

    explicit Watch(BackupRig& rig) {
        auto* label = rig.child<QLabel>("lblParmProgress");
        auto* bar = rig.child<QProgressBar>("prgParmProgress");
        QWidget* window = rig.opener->window();
        auto* buttons = window->findChild<ConfigBackupButtons*>("ConfigBackupButtons");
        QObject::connect(buttons, &ConfigBackupButtons::progressShown, &timer,
                         [=, this](const QString& text) {
                             progressTexts << text;
                             barMaximum = bar->maximum();
                             barValue = bar->value();
                             barBesideLabel = barBesideLabel && label->text() == text && label->isVisible() &&
                                              bar->isVisible() && bar->x() > label->geometry().right() &&
                                              bar->y() == label->y();
                             covered << CoveredBoxes(window);
                         });
        QObject::connect(&timer, &QTimer::timeout, [this, &rig] {
            if (progressTexts.isEmpty())
                return;
            (rig.child<QLabel>("lbl_wait_msg")->isVisible() ? waitShown : waitHidden) = true;
            pageTimerStopped = pageTimerStopped || !rig.child<QTimer>("Timer_page_update")->isActive();
            covered << CoveredBoxes(rig.opener->window());
        });
        timer.start(5);
    }
};

} // namespace

class FormUnitSelect1BackupTest : public QObject {
    Q_OBJECT
private slots:
    // Saved to a folder made on request, then recalled after the meter changed: every line holds at the
    // first attempt, the window flashes its message, pauses its page updates, shows the progress and
    // reads every setting again at the end.
    void saveThenRecallRestoresTheMeter() {
        BackupRig rig;
        form_unit_select1* window = rig.configure();
        QVERIFY(window);
        QVERIFY(rig.child<QPushButton>("Command_save_cfg")->isVisible());
        QVERIFY(rig.child<QPushButton>("Command_save_cfg")->isEnabled());
        const QString path = rig.filePath("Documents/config.txt");
        rig.f.prompter.fileAnswers << path;
        rig.f.prompter.messageAnswers << PromptAnswer::Ok << PromptAnswer::Yes;
        {
            Watch watch(rig);
            rig.click("Command_save_cfg");
            // Steps that come faster than anyone reads are not all shown; the first and the last are.
            QVERIFY2(watch.progressTexts.size() >= 2, qPrintable(watch.progressTexts.join("|")));
            QCOMPARE(watch.progressTexts.first(), QString("Saving parm 022 ...."));
            QCOMPARE(watch.progressTexts.last(), QString("Saving parm 513 ...."));
            QCOMPARE(watch.barMaximum, 95);
            QCOMPARE(watch.barValue, 94);
            QVERIFY(watch.barBesideLabel);
            QVERIFY(!watch.pageTimerStopped);
            QVERIFY2(watch.covered.isEmpty(), qPrintable(watch.covered.join(", ")));
        }
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QCOMPARE(rig.f.prompter.shown.first().kind, QString("file"));
        QCOMPARE(rig.f.prompter.shown.first().text, QDir::toNativeSeparators(documents + "/config.txt"));
        QCOMPARE(rig.f.prompter.messageTexts(), (QStringList{"Saving configuration to " + path + " ?",
                                                             "Directory Does Dot Exist, Create a new one?"}));
        QCOMPARE(rig.f.settings.value("Configuration", "Filename", QString()), path);
        const QStringList saved = FileLines(path);
        QCOMPARE(saved.size(), 95);
        QCOMPARE(saved.at(7), QString("R 29 0.5"));
        QVERIFY(rig.child<QLabel>("lblParmProgress")->isHidden());
        QVERIFY(rig.child<QProgressBar>("prgParmProgress")->isHidden());
        QVERIFY(!QApplication::overrideCursor());

        rig.f.sim.meter->setParam(29, "0.9");
        rig.f.sim.meter->setParam(102, "400");
        rig.f.sim.meter->setParam(505, "7");
        rig.f.sim.meter->clearTranscript();
        rig.f.prompter.shown.clear();
        rig.f.prompter.fileAnswers << path;
        rig.f.prompter.expect("Recall configuration from " + path +
                              " ?  ** Current calibration data will be lost **");
        {
            Watch watch(rig);
            rig.click("Command_recall_cfg");
            QCOMPARE(watch.progressTexts.size(), 95);
            QCOMPARE(watch.progressTexts.first(), QString("Downloading parm: R 22 0"));
            QCOMPARE(watch.progressTexts.last(), "Downloading parm: " + saved.last());
            QVERIFY(watch.barBesideLabel);
            QCOMPARE(watch.barMaximum, 95);
            QVERIFY(watch.waitShown);
            QVERIFY(watch.waitHidden); // it flashed
            QVERIFY(watch.pageTimerStopped);
            QVERIFY2(watch.covered.isEmpty(), qPrintable(watch.covered.join(", ")));
        }
        QCOMPARE(rig.f.prompter.shown.first().text, path); // the last save proposed
        QCOMPARE(rig.f.prompter.messageTexts(),
                 QStringList{"Recall configuration from " + path +
                             " ?  ** Current calibration data will be lost **"});
        QStringList expectedWrites;
        for (const QString& line : saved)
            expectedWrites << "S" + line.mid(1);
        // Each line written, in order. A read-back held up past the link's wait on a busy machine has the
        // line written again (the recall's rule for a value not confirmed): a repeat is that retry.
        QStringList written = rig.writes();
        written.erase(std::unique(written.begin(), written.end()), written.end());
        QCOMPARE(written, expectedWrites);
        QCOMPARE(rig.f.sim.meter->param(29), std::string("0.5"));
        QCOMPARE(rig.f.sim.meter->param(102), std::string("500"));
        QCOMPARE(rig.f.sim.meter->param(505), std::string("0"));
        // The clean-up: every setting read again, the page updates back, the messages gone.
        const QStringList commands = rig.f.sim.distinctCommands();
        QVERIFY(commands.lastIndexOf("R 029") > commands.lastIndexOf("S 513 0"));
        QCOMPARE(window->findChild<QLineEdit*>("Text_cutoff")->text(), QString(" .5 SCFM"));
        QVERIFY(rig.child<QTimer>("Timer_page_update")->isActive());
        QVERIFY(rig.child<QLabel>("lbl_wait_msg")->isHidden());
        QCOMPARE(rig.child<QLabel>("lbl_wait_msg")->text(), QString("Please Wait..."));
        QVERIFY(rig.child<QLabel>("lblParmProgress")->isHidden());
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(rig.child<QPushButton>("Command_recall_cfg")->isEnabled());
        rig.f.sim.meter->clearTranscript();
        QTRY_VERIFY_WITH_TIMEOUT(rig.f.sim.commands().contains("R 234"), 5000);
    }

    // No Documents folder yet: before the file chooser opens, the user is offered to create it, so the
    // chooser opens where the backup belongs.
    void missingDocumentsFolderIsOffered_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("created");
        QTest::newRow("save, created") << "Command_save_cfg" << int(PromptAnswer::Yes) << true;
        QTest::newRow("recall, declined") << "Command_recall_cfg" << int(PromptAnswer::No) << false;
    }
    void missingDocumentsFolderIsOffered() {
        QFETCH(QString, button);
        QFETCH(int, answer);
        BackupRig rig;
        QVERIFY(rig.configure());
        const QString documents = rig.home.filePath("Documents");
        QVERIFY(QDir(documents).removeRecursively());
        rig.f.prompter.messageAnswers << PromptAnswer(answer);
        rig.f.prompter.fileAnswers << QString();
        rig.click(button.toLatin1().constData()); // the chooser is then cancelled
        QCOMPARE(rig.f.prompter.shown.size(), 2);
        QCOMPARE(rig.f.prompter.shown.at(0).text, QString("Directory Does Dot Exist, Create a new one?"));
        QCOMPARE(rig.f.prompter.shown.at(1).kind, QString("file"));
        QCOMPARE(rig.f.prompter.shown.at(1).text, QDir::toNativeSeparators(documents + "/config.txt"));
        QTEST(QFileInfo(documents).isDir(), "created");
        QCOMPARE(rig.writes(), QStringList());
    }

    // A file that would write anything but configuration, or none at all, is refused before the first
    // write; nothing flashes and the page updates go on.
    void refusedFilesWriteNothing_data() {
        QTest::addColumn<QByteArray>("content"); // "-": no file
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << QByteArray("-") << "File Not Found";
        QTest::newRow("reset total inside")
            << QByteArray("R 22 0\r\nR 57 2\r\n")
            << "Error detected while reading the file\r\nLine 2: R 57 2\r\nParameter 57 is not part of a "
               "configuration backup; nothing was written.";
        QTest::newRow("not a backup")
            << QByteArray("R 22 0\r\nhello\r\n") << "Error detected while reading the file\r\nLine 2: hello";
    }
    void refusedFilesWriteNothing() {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        BackupRig rig;
        QVERIFY(rig.configure());
        const QString path = rig.filePath("config.txt");
        if (content != "-")
            WriteBytes(path, content);
        rig.f.prompter.fileAnswers << path;
        rig.f.prompter.expect(ProposedBackupPath(rig.f.settings));
        rig.f.prompter.expect(RecallQuestion(path));
        rig.f.prompter.expect(message);
        Watch watch(rig);
        rig.click("Command_recall_cfg");
        QCOMPARE(rig.f.prompter.strictViolations(), QString());
        QCOMPARE(rig.writes(), QStringList());
        QVERIFY(!watch.waitShown);
        QVERIFY(rig.child<QTimer>("Timer_page_update")->isActive());
    }

    // Cancel in the file dialog or in the question: not a word to the meter, no file.
    void cancelledChoicesWriteNothing_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<int>("boxes");
        QTest::newRow("save, dialog cancelled") << "Command_save_cfg" << false << 1;
        QTest::newRow("save, question cancelled") << "Command_save_cfg" << true << 2;
        QTest::newRow("recall, dialog cancelled") << "Command_recall_cfg" << false << 1;
        QTest::newRow("recall, question cancelled") << "Command_recall_cfg" << true << 2;
    }
    void cancelledChoicesWriteNothing() {
        QFETCH(QString, button);
        QFETCH(bool, chosen);
        BackupRig rig;
        QVERIFY(rig.configure());
        const QString path = rig.filePath("config.txt");
        rig.f.prompter.fileAnswers << (chosen ? path : QString());
        rig.f.prompter.messageAnswers << PromptAnswer::Cancel;
        rig.click(button.toLatin1().constData());
        QTEST(int(rig.f.prompter.shown.size()), "boxes");
        QCOMPARE(rig.writes(), QStringList());
        QVERIFY(!rig.f.sim.commands().contains("R 022"));
        QVERIFY(!QFile::exists(path));
        QVERIFY(!rig.f.settings.contains("Configuration", "Filename"));
    }

    // A value the meter does not take: the message with OK and Cancel; Cancel ends the restore there and
    // the clean-up still runs.
    void mismatchCancelledCleansUp() {
        BackupRig rig;
        QVERIFY(rig.configure());
        const QString path = rig.filePath("config.txt");
        WriteBytes(path, "R 29 0.75\r\nR 102 450\r\nR 103 5\r\n");
        rig.f.sim.meter->setReadOnly(102, true);
        rig.f.prompter.fileAnswers << path;
        rig.f.prompter.messageAnswers << PromptAnswer::Ok << PromptAnswer::Cancel;
        rig.click("Command_recall_cfg");
        QCOMPARE(rig.f.prompter.messageTexts().value(1),
                 QString("Error in setting data into the meter.\r\nFile=R 102 450     Meter=R 102 500"));
        QCOMPARE(rig.f.prompter.shown.value(2).buttons, PromptButtons::OkCancel);
        QCOMPARE(rig.writes(), (QStringList{"S 29 0.75", "S 102 450", "S 102 450", "S 102 450"}));
        QCOMPARE(rig.f.sim.meter->param(29), std::string("0.75"));
        const QStringList commands = rig.f.sim.distinctCommands();
        QVERIFY(commands.lastIndexOf("R 029") > commands.lastIndexOf("S 102 450"));
        QVERIFY(rig.child<QTimer>("Timer_page_update")->isActive());
        QVERIFY(rig.child<QLabel>("lbl_wait_msg")->isHidden());
        QVERIFY(rig.child<QLabel>("lblParmProgress")->isHidden());
        QVERIFY(!QApplication::overrideCursor());
    }

    void resetButtons_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<PromptAnswer>("answer");
        QTest::addColumn<bool>("answers");
        QTest::addColumn<QStringList>("writes");
        QTest::addColumn<QStringList>("boxes");
        const QString crc = kResetCrcQuestion;
        const QString none = "No response detected";
        QTest::newRow("reset total") << "Command_reset_total" << PromptAnswer::Ok << true
                                     << QStringList{"S 57 2"} << QStringList{};
        QTest::newRow("reset total, no reply") << "Command_reset_total" << PromptAnswer::Ok << false
                                               << QStringList{"S 57 2"} << QStringList{none};
        QTest::newRow("reset CRC") << "Command_Set_Database_CRC" << PromptAnswer::Ok << true
                                   << QStringList{"S 57 159"} << QStringList{crc};
        QTest::newRow("reset CRC cancelled") << "Command_Set_Database_CRC" << PromptAnswer::Cancel << true
                                             << QStringList{} << QStringList{crc};
        QTest::newRow("reset CRC, no reply") << "Command_Set_Database_CRC" << PromptAnswer::Ok << false
                                             << QStringList{"S 57 159"} << QStringList{crc, none};
    }
    void resetButtons() {
        QFETCH(QString, button);
        QFETCH(PromptAnswer, answer);
        QFETCH(bool, answers);
        QFETCH(QStringList, boxes);
        BackupRig rig;
        QVERIFY(rig.configure());
        if (!answers)
            rig.f.sim.meter->dropReplies(-1, "S 57");
        rig.f.prompter.messageAnswers << answer;
        for (const QString& box : boxes)
            rig.f.prompter.expect(box);
        rig.click(button.toLatin1().constData());
        QTEST(rig.writes(), "writes");
        QCOMPARE(rig.f.prompter.messageTexts(), boxes);
        if (!rig.f.prompter.shown.isEmpty()) {
            QCOMPARE(rig.f.prompter.shown.first().title, QString("Q-7300View"));
            QCOMPARE(rig.f.prompter.shown.first().buttons,
                     button == "Command_reset_total" ? PromptButtons::Ok : PromptButtons::OkCancel);
        }
    }

    // Exit pressed in the middle of a save: the window goes once the file is whole.
    void exitWaitsForTheSave() {
        BackupRig rig;
        QPointer<form_unit_select1> window = rig.configure();
        QVERIFY(window);
        const QString path = rig.filePath("config.txt");
        rig.f.prompter.fileAnswers << path;
        rig.f.prompter.expect("Saving configuration to " + path + " ?");
        rig.f.sim.meter->delayReplies(-1, 20); // a save of about two seconds
        QStringList atUnload;
        connect(window, &form_unit_select1::unloaded, [&] { atUnload = FileLines(path); });
        bool exitPressed = false;
        auto* buttons = window->findChild<ConfigBackupButtons*>("ConfigBackupButtons");
        connect(buttons, &ConfigBackupButtons::progressShown, [&](const QString&, int done) {
            if (done > 0 && !exitPressed) {
                exitPressed = true;
                rig.click("Command_exit");
            }
        });
        rig.click("Command_save_cfg");
        QVERIFY(exitPressed); // during the save
        QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 8000);
        QCOMPARE(atUnload.size(), 95);
        QCOMPARE(rig.f.prompter.messageTexts(), QStringList{"Saving configuration to " + path + " ?"});
    }
};

QTEST_MAIN(FormUnitSelect1BackupTest)
#include "test_form_unit_select1_backup.moc"
