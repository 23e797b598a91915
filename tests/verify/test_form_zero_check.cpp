// The zero verification window in the running program: opened from the main window behind the password
// gate, a run with the window's real timers, the abort, the log viewer, the log's path, and the window
// held open while a run is in progress.
#include "support/fake_spreadsheet.h"
#include "support/main_fixture.h"
#include "verify/form_zero_check_opener.h"
#include "verify/zero_certificate.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Types text a key at a time, letters beyond ASCII included, as a keyboard delivers them.
void TypeText(QWidget* widget, const QString& text) {
    // sendEvent delivers each key before it returns, so a refusal and its message come up inside
    // the loop, before the next letter. The key code stays unknown; the letter travels in the
    // event's text.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
    }
}

// Sets the length of the countdown alone; the other options keep their defaults.
sim::SimOptions QuickCountdown(double seconds) {
    sim::SimOptions options;
    options.zeroCountdownSeconds = seconds;
    return options;
}

// The order of the members matters: logPath is built from logDir, and opener, declared last, is
// destroyed first, while the context in f that it was made with still exists.
struct ZeroWindowRig {
    MainFixture f;
    QTemporaryDir logDir;
    // Only the folder exists at first. The log itself appears with the first logged run, so tests
    // take a missing file as proof that nothing was logged.
    QString logPath = logDir.filePath("Zero_DRIFT_SCAN_log.txt");
    std::unique_ptr<ZeroCheckWindowOpener> opener;

    // The meter counts down from count over seconds of real time.
    explicit ZeroWindowRig(double seconds = 1.5, int count = 3) : f(QuickCountdown(seconds)) {
        // By default that is 3 counts in 1.5 seconds, long enough for duringRun to step in and
        // short enough to sit through.
        f.sim.meter->setParam(263, std::to_string(count));
        // A test may still replace this path before open(), as failedLogWriteIsTold does, because
        // the window takes it from the settings when it is opened.
        f.settings.setValue("ZRO", "Filename", logPath);
        opener = std::make_unique<ZeroCheckWindowOpener>(*f.ctx);
        MainWindowOpeners openers;
        // The callback keeps the address of this rig, so the rig has to stay where it was built
        // for as long as the main window can call it.
        openers.zeroCheck = [this] { opener->open(); };
        f.window->setOpeners(openers);
    }

    // Goes the user's way: start the program, click, pass the password gate. Returns null if the
    // program did not start or no window came up, so callers check it before they use child().
    Form_Zero_check* open() {
        if (!f.startRunning())
            return nullptr;
        // Queued before the click, because the prompt comes up inside it and takes its answer from
        // this list.
        f.prompter.inputAnswers << "4093";
        f.window->findChild<QPushButton*>("Command_zero_check")->click();
        return opener->window();
    }
    // Looks the window up afresh on each call and needs it open. A wrong name or type gives null,
    // which the callers use unchecked.
    template <class T> T* child(const char* name) const {
        return opener->window()->findChild<T*>(QString::fromLatin1(name));
    }
    QPushButton* button(const char* name) const { return child<QPushButton>(name); }
    QString result() const { return child<QLabel>("Label_result")->text(); }

    // Runs something once the run is under way, while the verify button shows the countdown.
    void duringRun(std::function<void()> action) {
        // Call this before the click that starts the run: that click returns only when the run is
        // over, and the timer fires from the events handled in between.
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [this, poll, action] {
            // The two leading spaces belong to the button's text. At rest it reads " Perform Zero
            // DRIFT-SCAN ", so the poll passes over the time before the run.
            if (!button("Command_verify")->text().startsWith("  Verifying"))
                return;
            // Stopped before the action, which may itself let events run and would then be called
            // a second time. Deletion is deferred because the timer is still in the middle of its
            // own signal.
            poll->stop();
            poll->deleteLater();
            action();
        });
        // Every 20 ms gives about 75 looks during the default countdown of 1.5 seconds.
        poll->start(20);
    }

    QStringList logLines() const { return ReadZeroLog(logPath).lines; }
};

} // namespace

// Each test builds a rig of its own with its own log folder. Clicks on Command_verify and
// Command_certificate return when the work is done, so what must be seen midway is hooked in
// before the click, and the checks after it concern the finished work.
class FormZeroCheckTest : public QObject {
    Q_OBJECT
private slots:
    void runFromTheMainWindowWithRealTimers() {
        ZeroWindowRig rig;
        Form_Zero_check* window = rig.open();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), QString("Q-7300View Zero DRIFT-SCAN Menu"));
        QCOMPARE(rig.result(), QString());
        QCOMPARE(rig.child<QLineEdit>("Text_log_filename")->text(), rig.logPath);
        QVERIFY(rig.button("Command_certificate")->isHidden());

        // Each flag starts at the value that fails its check, so the test also fails if the action
        // never ran.
        struct Seen {
            bool exitEnabled = true, logEnabled = true, changeEnabled = true, progressShown = false;
            bool stayedOpen = false;
        } seen;
        rig.duringRun([&] {
            seen.exitEnabled = rig.button("Command_exit")->isEnabled();
            seen.logEnabled = rig.button("Command_log")->isEnabled();
            seen.changeEnabled = rig.button("Command_filename")->isEnabled();
            seen.progressShown = rig.child<QProgressBar>("Progress_countdown")->isVisible();
            // close() handles its event before it returns, so the visibility read next already
            // tells whether the window refused.
            window->close();
            seen.stayedOpen = window->isVisible();
        });
        // Starts the record of prompts afresh, so the exact comparison after the run covers the
        // run alone.
        rig.f.prompter.shown.clear();
        rig.f.prompter.expect(kZeroConfirmText);
        rig.button("Command_verify")->click();

        QCOMPARE(rig.f.prompter.messageTexts(), QStringList({kZeroConfirmText}));
        QVERIFY(!seen.exitEnabled);
        QVERIFY(!seen.logEnabled);
        QVERIFY(!seen.changeEnabled);
        QVERIFY(seen.progressShown);
        QVERIFY(seen.stayedOpen);
        QCOMPARE(rig.result(), QString("ZERO DRIFT-SCAN Pass (0.12)"));
        QCOMPARE(rig.button("Command_verify")->text(), QString(" Perform Zero DRIFT-SCAN "));
        QVERIFY(rig.button("Command_exit")->isEnabled());
        QVERIFY(rig.child<QProgressBar>("Progress_countdown")->isHidden());
        // The empty boxes hold the blank the log holds.
        QCOMPARE(rig.child<QLineEdit>("Text_comments")->text(), QString(" "));
        // The transcript gives a write as S, the parameter and the value: here 173 written to
        // parameter 57.
        QVERIFY(rig.f.sim.commands().contains("S 57 173"));
        // The log was new, so it holds the header, its two empty lines and the one record of this
        // run.
        QCOMPARE(rig.logLines().size(), 4);

        // View Log shows the log in clear; a second click brings the same viewer forward.
        rig.button("Command_log")->click();
        Form_valix_log* viewer = window->logViewer();
        QVERIFY(viewer && viewer->isVisible());
        QCOMPARE(viewer->windowTitle(), QString("Zero Drift Scan  Log"));
        // The viewer reads on a thread of its own, so its text is complete only once loading() is
        // false.
        QTRY_VERIFY(!viewer->loading());
        const QStringList shown = viewer->findChild<QPlainTextEdit*>("Text_log")->toPlainText().split('\n');
        QCOMPARE(shown.size(), 4);
        QVERIFY(shown[0].startsWith("Ser.Nb   Date             Time      Verify    PASS/FAIL Temp"));
        // Index 3 is the first record, after the header and two empty lines; it begins with the
        // meter's serial number.
        QVERIFY2(shown[3].startsWith("73041872 "), qPrintable(shown[3]));
        QVERIFY(shown[3].contains("0.12      ZRO DRIFT-SKAN PASS "));
        rig.button("Command_log")->click();
        QCOMPARE(window->logViewer(), viewer);
        // The same pointer alone would not rule out a second viewer made beside the first, so the
        // children are counted too.
        QCOMPARE(window->findChildren<Form_valix_log*>().size(), 1);

        // Blanked first, so that finding the path there after Exit proves that Exit wrote it and
        // not that it was left from the start.
        rig.f.settings.setValue("ZRO", "Filename", QString());
        rig.button("Command_exit")->click();
        QCOMPARE(rig.f.settings.value("ZRO", "Filename", QString()), rig.logPath);
        // The window goes away only after events have run, hence the retry. From here on child()
        // has no window to search.
        QTRY_VERIFY(!rig.opener->window());
    }

    void abortClickEndsTheRun() {
        // A full minute of countdown, so the run can end this soon only through the abort.
        ZeroWindowRig rig(60, 60);
        QVERIFY(rig.open());
        bool verifyEnabledAfterAbort = true;
        rig.duringRun([&] {
            // During a run the verify button is the abort button. This click arrives inside the
            // first one, and the button must be disabled right after it so that the abort cannot
            // be clicked twice.
            rig.button("Command_verify")->click();
            verifyEnabledAfterAbort = rig.button("Command_verify")->isEnabled();
        });
        rig.f.prompter.expect(kZeroConfirmText);
        rig.button("Command_verify")->click();
        QVERIFY(!verifyEnabledAfterAbort);
        QCOMPARE(rig.f.sim.distinctCommands().count("S 57 174"), 1);
        // The meter stopped its countdown; the run is shown aborted, and neither logged nor certified.
        QCOMPARE(rig.result(), QString("ZERO DRIFT-SCAN Aborted"));
        QVERIFY(!QFile::exists(rig.logPath));
        QVERIFY(rig.button("Command_certificate")->isHidden());
        QVERIFY(rig.f.prompter.messageTexts() == QStringList{kZeroConfirmText});
        QVERIFY(rig.button("Command_verify")->isEnabled());
        QVERIFY(rig.button("Command_exit")->isEnabled());
    }

    void programEndStopsTheRun() {
        ZeroWindowRig rig(60, 60);
        QVERIFY(rig.open());
        // Called from inside the run, as when the program is closed during a countdown.
        rig.duringRun([&] { rig.opener->programEnding(); });
        rig.f.prompter.expect(kZeroConfirmText);
        rig.button("Command_verify")->click();
        // The same write as after an abort click, and the last one: nothing more is asked of the
        // meter while the program ends.
        QCOMPARE(rig.f.sim.distinctCommands().last(), QString("S 57 174"));
        // Unlike the abort click, which shows "Aborted", the end of the program leaves the result
        // empty.
        QCOMPARE(rig.result(), QString());
        QVERIFY(!QFile::exists(rig.logPath));
    }

    void logPathChangeAndMissingLog() {
        ZeroWindowRig rig;
        Form_Zero_check* window = rig.open();
        QVERIFY(window);
        // No run has been made, so there is no file. The viewer settles that inside the click, and
        // no wait is needed.
        rig.button("Command_log")->click();
        QCOMPARE(window->logViewer()->findChild<QPlainTextEdit*>("Text_log")->toPlainText(),
                 QString("No Zero Check Log File Found"));

        rig.f.prompter.shown.clear();
        // An empty path is what a cancelled file dialog gives. It gets the same message as an
        // unusable path, and the old path stays.
        rig.f.prompter.fileAnswers << QString();
        rig.f.prompter.expect("Invalid or Write Protected Path Selected, Try Again");
        rig.button("Command_filename")->click(); // cancelled
        QCOMPARE(rig.f.prompter.messageTexts(),
                 QStringList({"Invalid or Write Protected Path Selected, Try Again"}));
        QCOMPARE(rig.child<QLineEdit>("Text_log_filename")->text(), rig.logPath);

        // The folder "site" does not exist yet, so the choice leads to a question, whose answer is
        // queued below.
        const QString moved = rig.logDir.filePath("site/zero.txt");
        rig.f.prompter.fileAnswers << moved;
        rig.f.prompter.messageAnswers << PromptAnswer::Yes; // make the missing folder
        rig.button("Command_filename")->click();
        QCOMPARE(rig.child<QLineEdit>("Text_log_filename")->text(), moved);
        QVERIFY(QFileInfo(rig.logDir.filePath("site")).isDir());
        // Kept for the next time only when the window is left with Exit.
        QCOMPARE(rig.f.settings.value("ZRO", "Filename", QString()), rig.logPath);
        rig.button("Command_exit")->click();
        QCOMPARE(rig.f.settings.value("ZRO", "Filename", QString()), moved);
    }

    // After a run, View Certificate makes the PDF beside the log and opens it; while the office works the
    // window cannot be left and the progress says what is going on.
    void certificateAfterARun() {
        ZeroWindowRig rig;
        FakeSpreadsheet office;
        // The fake office is in place before the click, which lets the test run without an office
        // program and look in through onStart.
        rig.f.ctx->spreadsheets.setFactory(FakeSpreadsheet::factoryFor(office));
        QStringList opened;
        // Records the path in place of opening a viewer; true reports that the document was
        // opened.
        rig.f.ctx->openDocument = [&opened](const QString& path) {
            opened << path;
            return true;
        };
        // An empty template is enough, because the fake does the spreadsheet work; the file only
        // has to be there.
        QFile(rig.f.programDir.filePath(kCertificateTemplateName)).open(QIODevice::WriteOnly);
        Form_Zero_check* window = rig.open();
        QVERIFY(window);
        rig.f.prompter.expect(kZeroConfirmText);
        rig.button("Command_verify")->click();
        QVERIFY(rig.button("Command_certificate")->isVisible());

        struct Seen {
            bool exitEnabled = true, verifyEnabled = true, stayedOpen = false;
            QString step;
        } seen;
        // Runs inside the click on Command_certificate, while the office is being started, so it
        // sees the window in the middle of the work.
        office.onStart = [&] {
            seen.exitEnabled = rig.button("Command_exit")->isEnabled();
            seen.verifyEnabled = rig.button("Command_verify")->isEnabled();
            seen.step = rig.child<QProgressBar>("Progress_countdown")->text();
            window->close();
            seen.stayedOpen = window->isVisible();
        };
        rig.f.prompter.shown.clear();
        rig.button("Command_certificate")->click();

        QCOMPARE(rig.f.prompter.messageTexts(), QStringList());
        QVERIFY(!seen.exitEnabled);
        QVERIFY(!seen.verifyEnabled);
        QVERIFY(seen.stayedOpen);
        QCOMPARE(seen.step, QString("Starting LibreOffice"));
        // The name is built from the log's path, the serial number and the date of the simulator's
        // clock, so the computer's own date plays no part.
        const QString pdf = ZeroCertificatePdfPath(rig.logPath, "73041872", rig.f.sim.clock.now().date());
        QCOMPARE(opened, QStringList{pdf});
        QVERIFY(QFileInfo::exists(pdf));
        QVERIFY(rig.button("Command_exit")->isEnabled());
        QVERIFY(rig.button("Command_verify")->isEnabled());
        QVERIFY(rig.child<QProgressBar>("Progress_countdown")->isHidden());
    }

    // A letter the log cannot hold is refused as it is typed, and named; one it holds goes through the run
    // into the log and the viewer as typed.
    void namesAreLoggedAsTyped() {
        ZeroWindowRig rig;
        Form_Zero_check* window = rig.open();
        QVERIFY(window);
        auto* performedBy = rig.child<QLineEdit>("Text_performed_by");
        rig.f.prompter.shown.clear();
        rig.f.prompter.expect(
            "The verification log cannot hold \"Ł\" (U+0141) in Performed By. Type the text "
            "without it.");
        // The first letter is refused with one message and the other five go in, which leaves
        // "ukasz".
        TypeText(performedBy, "Łukasz");
        QCOMPARE(performedBy->text(), QString("ukasz"));
        QCOMPARE(rig.f.prompter.messageTexts(),
                 QStringList{"The verification log cannot hold \"Ł\" (U+0141) in Performed By. Type the text "
                             "without it."});
        // Put in some other way than typing: refused at the start, before the meter is asked anything.
        rig.child<QLineEdit>("Text_comments")->setText("naprawa – Łódź");
        // Emptied so that the check for no writes covers this click alone.
        rig.f.sim.meter->clearTranscript();
        // Two letters of the comment are named, in the order they occur. The dash and the "ó" can
        // be held and are left out of the message.
        rig.f.prompter.expect("The verification log cannot hold \"Ł\" (U+0141), \"ź\" (U+017A) in Comments. "
                              "Type the text without them.");
        rig.button("Command_verify")->click();
        // The list still holds the message from the typing, so only the last one is looked at.
        QVERIFY2(rig.f.prompter.messageTexts().last().contains("\"Ł\" (U+0141), \"ź\" (U+017A) in Comments"),
                 qPrintable(rig.f.prompter.messageTexts().last()));
        QVERIFY(rig.f.sim.writes().isEmpty());

        // "ukasz" is still in the box and would otherwise stand before the new name.
        performedBy->clear();
        TypeText(performedBy, "Zoë Ørsted");
        rig.child<QLineEdit>("Text_comments")->setText("réglé – OK");
        rig.f.prompter.shown.clear();
        rig.f.prompter.expect(kZeroConfirmText);
        rig.button("Command_verify")->click();
        QCOMPARE(rig.f.prompter.messageTexts(), QStringList{kZeroConfirmText});
        QVERIFY(rig.logLines().last().contains("Zoë Ørsted"));
        QVERIFY(rig.logLines().last().contains("réglé – OK"));
        QCOMPARE(performedBy->text(), QString("Zoë Ørsted"));
        rig.button("Command_log")->click();
        QTRY_VERIFY(!window->logViewer()->loading());
        QVERIFY(window->logViewer()
                    ->findChild<QPlainTextEdit*>("Text_log")
                    ->toPlainText()
                    .contains("Zoë Ørsted"));
    }

    void failedLogWriteIsTold() {
        // One count in 0.2 seconds, since only what follows the run matters here.
        ZeroWindowRig rig(0.2, 1);
        // A folder with the log's name makes the write fail without depending on file permissions.
        QVERIFY(QDir(rig.logDir.path()).mkdir("in_the_way"));
        rig.f.settings.setValue("ZRO", "Filename", rig.logDir.filePath("in_the_way"));
        QVERIFY(rig.open());
        rig.f.prompter.shown.clear();
        // Assigned, not appended, so exactly these two answers are queued, in the order the
        // messages come.
        rig.f.prompter.messageAnswers = {PromptAnswer::Ok, PromptAnswer::Ok}; // the confirmation, the failure
        rig.button("Command_verify")->click();
        // The failed write does not take away the result: the pass is still shown.
        QCOMPARE(rig.result(), QString("ZERO DRIFT-SCAN Pass (0.12)"));
        const QStringList texts = rig.f.prompter.messageTexts();
        QCOMPARE(texts.size(), 2);
        QCOMPARE(texts[0], kZeroConfirmText);
        // The message names the log and the reason.
        QVERIFY2(texts[1].startsWith("The result of this run could not be written to the log file " +
                                     rig.logDir.filePath("in_the_way") + " ("),
                 qPrintable(texts[1]));
        QVERIFY2(texts[1].contains("not a regular file"), qPrintable(texts[1]));
    }
};

// Makes a QApplication, which the widgets, key events and timers of these tests need.
QTEST_MAIN(FormZeroCheckTest)
#include "test_form_zero_check.moc"
