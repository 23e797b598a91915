// The main window with its real timers running and real dialogs answered as a person would: here a polling
// tick can start inside any wait of a click's handler, and a click can land inside a tick's wait.
#include "platform/dialog_prompter.h"
#include "support/main_fixture.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// Answers the program's real dialogs as they appear: types the password into a password box and takes OK
// on every message, keeping what each message said.
class DialogAnswerer {
public:
    explicit DialogAnswerer(QString password) : password_(std::move(password)) {
        QObject::connect(&poll_, &QTimer::timeout, [this] { answer(); });
        poll_.start(2);
    }
    QStringList messages;
    int passwordBoxes = 0;

private:
    void answer() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == last_ || !modal->isVisible())
            return;
        last_ = modal;
        if (auto* box = qobject_cast<QInputDialog*>(modal)) {
            ++passwordBoxes;
            box->setTextValue(password_);
            box->accept();
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            messages << box->text();
            if (QAbstractButton* ok = box->button(QMessageBox::Ok))
                ok->click();
            else
                box->accept();
        }
    }

    QString password_;
    QTimer poll_;
    QPointer<QWidget> last_; // a new dialog often takes the address of the one before
};

// Time passes for the schedules as it does for the timers.
struct RunningClock {
    explicit RunningClock(ManualClock& clock) {
        QObject::connect(&timer, &QTimer::timeout, [&clock] { clock.advanceMs(10); });
        timer.start(10);
    }
    QTimer timer;
};

// Runs the window's events until the condition holds or the time is up.
bool waitFor(const std::function<bool()>& condition, int ms = 5000) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!condition() && elapsed.elapsed() < ms)
        QTest::qWait(2);
    return condition();
}

// The running window with real dialogs, answered with the master password, and time passing.
struct DialogRig {
    DialogPrompter dialogs;
    MainFixture f{{}, true, &dialogs};
    std::unique_ptr<RunningClock> clock;
    std::unique_ptr<DialogAnswerer> answerer;

    bool start() {
        if (!f.startRunning())
            return false;
        clock = std::make_unique<RunningClock>(f.sim.clock);
        answerer = std::make_unique<DialogAnswerer>("4093");
        return true;
    }
    QPushButton* resetTotal() const { return f.window->findChild<QPushButton*>("Command_reset_total"); }
};

// A window that goes only when its own exit has run; a close from outside is taken as that exit's start.
class RefusesToClose : public QWidget {
protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

} // namespace

class MainWindowTimersTest : public QObject {
    Q_OBJECT
private slots:
    // Each click logs in with what was typed and resets the total; the polling between and inside the
    // clicks neither swallows the password box nor turns the meter's answer into "No response detected".
    void resetTotalWhilePolling() {
        DialogRig rig;
        QVERIFY(rig.start());
        MainFixture& f = rig.f;
        const DialogAnswerer& answerer = *rig.answerer;
        f.sim.meter->delayReplies(-1, 3); // every reply takes a little while, as on a real cable
        int polledDuringClicks = 0;
        constexpr int kClicks = 30;
        for (int click = 0; click < kClicks; ++click) {
            f.ctx->access.CurrentPassword.clear(); // so every click asks again
            f.sim.meter->clearTranscript();
            QTest::mouseClick(rig.resetTotal(), Qt::LeftButton);
            QCOMPARE(answerer.passwordBoxes, click + 1);
            // The question before each reset, and nothing else.
            QCOMPARE(answerer.messages.size(), click + 1);
            QVERIFY2(answerer.messages.last().startsWith("You are about to reset the total"),
                     qPrintable(answerer.messages.join(", ")));
            // A reply held up past the link's wait on a busy machine is asked for again: the meter then
            // receives the same line twice in a row, which is the link's retry, not a second write.
            const QStringList asked = f.sim.distinctWrites();
            QCOMPARE(asked, (QStringList{"S 024 4093", "S 57 2"}));
            polledDuringClicks += f.sim.commands().contains("R 106") ? 1 : 0;
            QTest::qWait(click % 7 * 13); // clicks at every phase of the polling cycle
        }
        QVERIFY(polledDuringClicks > 0);
    }

    // A meter that ignores the reset is reported on every click, whatever the polling reads meanwhile.
    void ignoredResetIsReportedWhilePolling() {
        DialogRig rig;
        QVERIFY(rig.start());
        MainFixture& f = rig.f;
        const DialogAnswerer& answerer = *rig.answerer;
        f.sim.meter->dropReplies(-1, "S 57");
        int polledDuringClicks = 0;
        constexpr int kClicks = 6;
        for (int click = 0; click < kClicks; ++click) {
            f.sim.meter->clearTranscript();
            QTest::mouseClick(rig.resetTotal(), Qt::LeftButton);
            // The question, then the failure: the polling's reads never pass for the reset's answer.
            QCOMPARE(answerer.messages.size(), 2 * (click + 1));
            QCOMPARE(answerer.messages.last(), QString("No response detected"));
            polledDuringClicks += f.sim.commands().contains("R 106") ? 1 : 0;
        }
        // The polling went on during the clicks' waits: that is what could overwrite a shared reply.
        QVERIFY(polledDuringClicks > 0);
        QCOMPARE(answerer.passwordBoxes, 1);
    }

    // Exit clicked while a tick waits for the meter: after the log-out nothing more reaches the meter.
    void exitWhileATickWaits() {
        MainFixture f;
        QVERIFY(f.startRunning());
        RunningClock clock(f.sim.clock);
        f.sim.meter->delayReplies(-1, 40); // each read of the tick keeps it waiting
        QSignalSpy exited(f.window.get(), &Form_main::exitRequested);
        bool clicked = false;
        // The tick has sent its first read and waits for the (late) reply: Exit is clicked inside that wait.
        f.sim.atCommand("R 22", f.window.get(), [&] {
            QMetaObject::invokeMethod(
                f.window.get(),
                [&] {
                    clicked = true;
                    f.window->findChild<QPushButton*>("Command_exit")->click();
                },
                Qt::QueuedConnection);
        });
        QVERIFY(waitFor([&] { return exited.count() > 0; }, 10000));
        QVERIFY(clicked);
        // The interrupted tick has resumed and returned by now (waitFor's events ran it); a tick still
        // due would come within this time.
        QTest::qWait(300);
        const QStringList commands = f.sim.commands();
        const qsizetype logOut = commands.lastIndexOf("S 24 ?");
        QVERIFY(logOut >= 0);
        QCOMPARE(commands.mid(logOut + 1), QStringList());
        QCOMPARE(f.sim.distinctWrites(), (QStringList{"S 24 4093", "S 57 4", "S 24 ?"}));
    }

    // Exit with a tool window open that, like the parameter list, goes only once its own exit has run and
    // so refuses a plain close: the program still ends, once the log-out has run.
    void exitEndsTheProgramWhateverWindowIsOpen() {
        MainFixture f;
        QVERIFY(f.startRunning());
        RunningClock clock(f.sim.clock);
        f.window->show();
        RefusesToClose toolWindow;
        toolWindow.show();
        EndProgramOnExit(*f.window);
        QTimer::singleShot(0, f.window.get(),
                           [&] { f.window->findChild<QPushButton*>("Command_exit")->click(); });
        // A program that keeps running ends the loop with another code.
        QTimer::singleShot(20000, qApp, [] { QCoreApplication::exit(7); });
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(f.sim.commands().contains("S 24 ?"));
    }
};

QTEST_MAIN(MainWindowTimersTest)
#include "test_main_window_timers.moc"
