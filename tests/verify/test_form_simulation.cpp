// The simulation window in the running program: opened by the main window's polling after Simulation,
// filled from the simulated meter, driving its simulation mode, and handing the polling back however it
// closes.
#include "support/main_fixture.h"
#include "verify/form_simulation_opener.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// The program as main() assembles it, with the simulation window behind Simulation.
struct SimulationRig {
    // Declared first and so destroyed last: the opener works on this fixture's context, and its
    // callback uses the fixture's window.
    MainFixture f;
    std::unique_ptr<SimulationWindowOpener> opener;
    // Filled in by the callback below, since the state at the moment of opening can't be seen from
    // outside afterwards.
    bool pollingStoppedAtOpen = false;

    explicit SimulationRig(sim::SimOptions options = {}) : f(std::move(options)) {
        // This callback is how the simulation window hands the polling back; the opener is given
        // no other link to the main window here.
        opener = std::make_unique<SimulationWindowOpener>(*f.ctx, [this] { f.window->startPolling(); });
        MainWindowOpeners openers;
        openers.simulation = [this] {
            // Must be noted before open(), because the polling is running again by the time the
            // test gets control back.
            pollingStoppedAtOpen = !polling()->isActive();
            opener->open();
        };
        f.window->setOpeners(openers);
    }
    // Finds the main window's timer by its object name; its active state is what the tests take as
    // "polling".
    QTimer* polling() const { return f.window->findChild<QTimer*>("tmrCharts"); }

    // Starts the program, clicks Simulation with the master password and lets the next tick open the
    // window.
    Form_simulation* open() {
        if (!f.startRunning())
            return nullptr;
        // The password has to wait in the queue before the click that asks for it.
        f.prompter.inputAnswers << "4093";
        f.window->findChild<QPushButton*>("Command_sim")->click();
        // The click only requests the window; a polling tick opens it. Calling the tick directly
        // spares the wait for the real timer, which withRealTimers covers.
        f.window->pollingTick();
        return opener->window();
    }
    // Usable only while the window is open, as the opener's pointer isn't checked.
    template <class T> T* child(const char* name) const {
        return opener->window()->findChild<T*>(QString::fromLatin1(name));
    }
    QString caption() const { return child<QPushButton>("Command_start")->text(); }
    QStringList writes() const { return f.sim.distinctWrites(); }
};

} // namespace

// Each test has its own rig, so simulation mode and parameters never carry over from one test to
// the next.
class FormSimulationTest : public QObject {
    Q_OBJECT
private slots:
    void simulationOpensTheFilledWindow() {
        SimulationRig rig;
        Form_simulation* window = rig.open();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QVERIFY(rig.pollingStoppedAtOpen);
        QVERIFY(rig.polling()->isActive());
        QCOMPARE(window->windowTitle(), Form_main::MainCaption());
        QCOMPARE(rig.child<QLineEdit>("txtFlow")->text(), QString("100"));
        QCOMPARE(rig.child<QLineEdit>("txtTemperature")->text(), QString("70"));
        QCOMPARE(rig.child<QLineEdit>("txtCSV")->text(), QString("1.5"));
        QCOMPARE(rig.caption(), QString("&Start Simulation"));
        // The sensor signal is read but never offered.
        QVERIFY(rig.child<QCheckBox>("Check_csv_sim")->isHidden());
        QVERIFY(rig.child<QLineEdit>("txtCSV")->parentWidget()->isHidden());
        QCOMPARE(rig.child<QCheckBox>("Check_flow_sim")->text(), QString("Flow enable"));
        QVERIFY(rig.child<QCheckBox>("Check_temp_sim")->isEnabled());
        // After the gate's log-in and level read: the window's own log-in and reads.
        const QString commands = rig.f.sim.distinctCommands().join(',');
        // Searches for the sequence instead of comparing the whole list, because the main window's
        // own commands come before it. The commands must follow each other in this order with
        // nothing between them.
        QVERIFY2(commands.contains("S 024 4093,R 045,R 058,R 046,R 100"), qPrintable(commands));
    }

    void aRunningSimulationOpensInHaltState() {
        SimulationRig rig;
        // Has to be set before the window opens: the window reads parameter 100 while filling and
        // takes its start or halt state from it.
        rig.f.sim.meter->setParam(100, "130");
        QVERIFY(rig.open());
        QCOMPARE(rig.caption(), QString("&Halt Simulation"));
        QVERIFY(!rig.child<QCheckBox>("Check_flow_sim")->isEnabled());
        QVERIFY(!rig.child<QCheckBox>("Check_temp_sim")->isEnabled());
    }

    void flowAndSensorSignalExcludeEachOther() {
        SimulationRig rig;
        QVERIFY(rig.open());
        auto* flow = rig.child<QCheckBox>("Check_flow_sim");
        auto* csv = rig.child<QCheckBox>("Check_csv_sim");
        auto* temp = rig.child<QCheckBox>("Check_temp_sim");
        // Ticking flow locks the sensor signal and unticking frees it again, and the same the
        // other way round; temperature can go with flow.
        flow->click();
        QVERIFY(!csv->isEnabled());
        QVERIFY(temp->isEnabled());
        flow->click();
        QVERIFY(csv->isEnabled());
        // click() also works on a hidden box as long as it is enabled, so the rule can be tested
        // although the user never sees this box.
        csv->click();
        QVERIFY(!flow->isEnabled());
        csv->click();
        QVERIFY(flow->isEnabled());
    }

    void startAndHalt() {
        SimulationRig rig;
        QVERIFY(rig.open());
        rig.child<QCheckBox>("Check_flow_sim")->click();
        rig.child<QCheckBox>("Check_temp_sim")->click();
        rig.f.sim.meter->clearTranscript();
        rig.child<QPushButton>("Command_start")->click();
        // Both ticks go out as the single value 6, and the selection is written before the command
        // that starts the simulation.
        QCOMPARE(rig.writes(), QStringList({"S 100 6", "S 57 3"}));
        QVERIFY(rig.f.sim.meter->simulationRunning());
        QCOMPARE(rig.caption(), QString("&Halt Simulation"));
        // The choice is locked while the simulation runs, since it was sent with the start and
        // isn't sent again.
        for (const char* name : {"Check_flow_sim", "Check_temp_sim", "Check_csv_sim"})
            QVERIFY2(!rig.child<QCheckBox>(name)->isEnabled(), name);

        rig.f.sim.meter->clearTranscript();
        // The same button now halts. Only the halt command goes out; parameter 100 is not
        // rewritten.
        rig.child<QPushButton>("Command_start")->click();
        QCOMPARE(rig.writes(), QStringList({"S 57 4"}));
        QVERIFY(!rig.f.sim.meter->simulationRunning());
        QCOMPARE(rig.caption(), QString("&Start Simulation"));
        QVERIFY(rig.child<QCheckBox>("Check_temp_sim")->isEnabled());
        QVERIFY(rig.child<QCheckBox>("Check_flow_sim")->isEnabled());
        // Flow is still ticked, so the sensor signal stays excluded.
        QVERIFY(!rig.child<QCheckBox>("Check_csv_sim")->isEnabled());
    }

    void aStartWithoutReplyKeepsStartSimulation() {
        SimulationRig rig;
        QVERIFY(rig.open());
        // Silenced after the window has been filled, so only the start goes unanswered.
        rig.f.sim.meter->setSilent(true);
        rig.child<QPushButton>("Command_start")->click();
        // The caption changes only after a confirmed start, and the boxes stay free so that the
        // user can try again.
        QCOMPARE(rig.caption(), QString("&Start Simulation"));
        QVERIFY(rig.child<QCheckBox>("Check_temp_sim")->isEnabled());
    }

    void editingAValue() {
        SimulationRig rig;
        QVERIFY(rig.open());
        auto* box = rig.child<QLineEdit>("txtTemperature");
        rig.f.sim.meter->clearTranscript();
        rig.f.prompter.inputAnswers << "55.5";
        // A click on the value box asks for a new value; nothing is typed into the box itself.
        QTest::mouseClick(box, Qt::LeftButton);
        // The prompt and the write follow the click through the event loop, so the new text is
        // awaited.
        QTRY_COMPARE(box->text(), QString("55.5"));
        const ScriptedPrompter::Shown& shown = rig.f.prompter.shown.last();
        QCOMPARE(shown.text, QString("Enter Temperature simulation value:"));
        QCOMPARE(shown.title, QString("Temperature Simulation"));
        // The current value isn't offered as a default; the prompt starts empty.
        QCOMPARE(shown.defaultText, QString());
        QCOMPARE(rig.writes(), QStringList({"S 046 55.5"}));

        // Cancel sends nothing.
        rig.f.sim.meter->clearTranscript();
        // Cancelling changes nothing in the window that could be waited for, so the number of
        // prompts shown serves as the signal.
        const qsizetype boxes = rig.f.prompter.shown.size();
        // A null string stands for Cancel in the scripted answers.
        rig.f.prompter.inputAnswers << QString();
        QTest::mouseClick(rig.child<QLineEdit>("txtFlow"), Qt::LeftButton);
        QTRY_COMPARE(rig.f.prompter.shown.size(), boxes + 1);
        QCOMPARE(rig.f.prompter.shown.last().text, QString("Enter Flow simulation value:"));
        QVERIFY(rig.writes().isEmpty());
        QCOMPARE(rig.child<QLineEdit>("txtFlow")->text(), QString("100"));
    }

    void exitHaltsAndHandsThePollingBack() {
        SimulationRig rig;
        // A QPointer turns null when the window is deleted, which lets the last check watch for
        // the deletion without touching freed memory.
        QPointer<Form_simulation> window = rig.open();
        QVERIFY(window);
        rig.f.sim.meter->clearTranscript();
        rig.f.window->stopPolling(); // so the hand-back is the window's doing
        window->findChild<QPushButton*>("Command_exit")->click();
        // Exit sends the halt even though no simulation was started here.
        QCOMPARE(rig.writes(), QStringList({"S 57 4"}));
        QVERIFY(rig.polling()->isActive());
        // Deletion comes later through the event loop, not within the click.
        QTRY_VERIFY(!window);
    }

    void aTitleBarCloseHandsThePollingBackAndLeavesSimulationRunning() {
        SimulationRig rig;
        QPointer<Form_simulation> window = rig.open();
        QVERIFY(window);
        rig.child<QPushButton>("Command_start")->click();
        QVERIFY(rig.f.sim.meter->simulationRunning());
        rig.f.sim.meter->clearTranscript();
        rig.f.window->stopPolling();
        // Closing by the title bar takes another path than Exit: the polling comes back, but no
        // halt is sent.
        window->close();
        QVERIFY(rig.polling()->isActive());
        QVERIFY(rig.writes().isEmpty());
        QVERIFY(rig.f.sim.meter->simulationRunning());
        QTRY_VERIFY(!window);
        // Simulation again gives a fresh window that finds the simulation running.
        rig.f.window->findChild<QPushButton*>("Command_sim")->click();
        // The old window is gone, so the opener has to build a new one, which learns from the
        // meter that the simulation is running.
        rig.f.window->pollingTick();
        QVERIFY(rig.opener->window());
        QCOMPARE(rig.caption(), QString("&Halt Simulation"));
    }

    void aCloseDuringAStartWaitsForIt() {
        SimulationRig rig;
        QPointer<Form_simulation> window = rig.open();
        QVERIFY(window);
        // The late reply keeps the start waiting long enough for the close to arrive in the middle
        // of it.
        rig.f.sim.meter->delayReplies(1, 60, "S 57 3");
        // The close arrives while the start waits for its (late) reply.
        rig.f.sim.atCommand("S 57 3", window, [window] {
            // Queued, so that the close is handled by the event loop while the start waits, and
            // not inside the simulator's own hook.
            QMetaObject::invokeMethod(
                window, [window] { window->close(); }, Qt::QueuedConnection);
        });
        rig.child<QPushButton>("Command_start")->click();
        // Deleting the window during its own click handler would leave that handler running on a
        // dead object, so the close has to be put off.
        QVERIFY(window); // still there: its handler was on the stack
        // The start ran to its end in spite of the close: its reply was taken and the caption
        // changed.
        QCOMPARE(rig.caption(), QString("&Halt Simulation"));
        QTRY_VERIFY(!window);
        QVERIFY(rig.polling()->isActive());
    }

    // With the real timers running: a click on Simulation opens the window on a tick of its own, and the
    // live values come back once it has closed.
    void withRealTimers() {
        SimulationRig rig;
        QVERIFY(rig.f.startRunning());
        QVERIFY(rig.polling()->isActive());
        rig.f.prompter.inputAnswers << "4093";
        rig.f.window->findChild<QPushButton*>("Command_sim")->click();
        // No tick is called by hand here; the running timer has to open the window.
        QTRY_VERIFY(rig.opener->window() && rig.opener->window()->isVisible());
        QVERIFY(rig.pollingStoppedAtOpen);
        QTRY_VERIFY(rig.polling()->isActive());
        rig.opener->window()->close();
        // Cleared after the close, so the "R 000" found below can only come from polling that went
        // on afterwards.
        rig.f.sim.meter->clearTranscript();
        // The simulator has a clock of its own, so time is moved on by hand to let the next poll
        // come due without a real wait.
        rig.f.sim.clock.advanceMs(501);
        QTRY_VERIFY(rig.f.sim.commands().contains("R 000"));
    }
};

QTEST_MAIN(FormSimulationTest)
#include "test_form_simulation.moc"
