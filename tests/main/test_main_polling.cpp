// The main window alive: the polling tick against the simulated meter, and the buttons behind the gate.
#include "link/link_health.h"
#include "link/meter_link.h"
#include "main/charts_placement.h"
#include "platform/widget_steady_label.h"
#include "support/indexed_child.h"
#include "support/main_fixture.h"
#include "trend/form_chart_opener.h"
#include "trend/widget_trend_chart.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <cmath>
#include <functional>

namespace {

QString boxText(const Form_main& window, const char* name) {
    return window.findChild<QLineEdit*>(QString::fromLatin1(name))->text();
}

QStringList alarmLabels(const Form_main& window) {
    QStringList texts;
    for (const QLabel* label : indexedChildren<QLabel>(&window, "lblAlarms", 4))
        texts << label->text();
    return texts;
}

// The widgets of a window that moved, changed size or were laid out again, and how often. A steady
// label's room takes in its label's requests without laying anything out.
class GeometryCensus : public QObject {
public:
    QStringList moved;
    bool eventFilter(QObject* object, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::LayoutRequest && qobject_cast<SteadyLabel*>(object))
            return false;
        if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::LayoutRequest)
            moved << object->objectName() + QLatin1Char(' ') + QString::number(type);
        return false;
    }
};

const QStringList kValueReads{"R 022", "R 038", "R 036", "R 000", "R 012", "R 020", "R 021", "R 106"};

} // namespace

class MainPollingTest : public QObject {
    Q_OBJECT
private slots:
    void oneCycleReadsTheValuesInOrder() {
        MainFixture f;
        QVERIFY(f.startRunning());
        f.sim.meter->setParam(106, "6");
        f.window->pollingTick(); // nothing due yet: no traffic
        QVERIFY(f.sim.commands().isEmpty());

        f.sim.clock.advanceMs(501);
        f.window->pollingTick();
        QCOMPARE(f.sim.commands(), kValueReads);
        const CurrentUnits& units = f.ctx->reads.units();
        QCOMPARE(units.FlowUnitName, QString("SCFM"));
        const QRegularExpression number("^-?\\d+\\.\\d+ ");
        QVERIFY(boxText(*f.window, "TxtFlow").contains(number));
        QVERIFY(boxText(*f.window, "TxtFlow").endsWith(" SCFM"));
        QVERIFY(boxText(*f.window, "TxtTemperature").contains(number));
        QVERIFY(boxText(*f.window, "TxtTemperature").endsWith(" " + units.TempUnitName));
        QVERIFY(boxText(*f.window, "txtTotal").endsWith(" " + units.TotalUnitName));
        QVERIFY(boxText(*f.window, "txtElapsedTime").endsWith(" Hr"));
        QVERIFY(!boxText(*f.window, "txtElapsedTime").startsWith("no_resp"));
        QCOMPARE(alarmLabels(*f.window),
                 (QStringList{"Flow is over high limit", "Flow is below low limit", "", ""}));

        // A unit change at the meter shows on the next refresh.
        f.sim.meter->setParam(22, "1");
        f.sim.meter->clearTranscript();
        f.sim.clock.advanceMs(500);
        f.window->pollingTick();
        QCOMPARE(f.sim.commands(), kValueReads);
        QVERIFY(!boxText(*f.window, "TxtFlow").endsWith(" SCFM"));
        QVERIFY(boxText(*f.window, "TxtFlow").endsWith(" " + f.ctx->reads.units().FlowUnitName));
    }

    // With nothing stored both trends sample 2 s after the start: flow and total, 20 points each.
    void mainTrendsSampleOnTheirSchedule() {
        MainFixture f;
        QVERIFY(f.startRunning());
        QList<const TrendBuffer*> trends;
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(indexedChild<QLabel>(f.window.get(), "lblXaxis", i)->text(),
                     QString("TIME ( 40.0 secs )"));
            trends << &indexedChild<TrendChartView>(f.window.get(), "chartMain", i)->buffer();
        }
        QCOMPARE(trends[0]->title(), QString("FLOW"));
        QCOMPARE(trends[1]->title(), QString("TOTAL"));
        QCOMPARE(trends[0]->pointCount(), 1);

        f.sim.meter->setParam(0, "125.5");
        f.sim.meter->setParam(20, "3.25"); // the meter's total then counts on
        f.sim.clock.advanceMs(1900);
        f.window->pollingTick();
        QVERIFY(!f.sim.commands().contains("R 0")); // the values only: the trends are not due yet
        f.sim.clock.advanceMs(101);
        f.sim.meter->clearTranscript();
        f.window->pollingTick();
        QCOMPARE(f.sim.commands(), kValueReads + QStringList({"R 0", "R 20"}));
        QCOMPARE(trends[0]->values(), std::vector<double>(20, 125.5));
        const double total = trends[1]->values().front();
        QVERIFY(total >= 3.25 && total < 5);
        QCOMPARE(trends[1]->values(), std::vector<double>(20, total));
        QCOMPARE(trends[0]->axisMin(), 125.5);
        QCOMPARE(trends[0]->axisMax(), 125.5);

        // The next sample shifts in from the right; a configuration window stops the sampling.
        f.sim.meter->setParam(0, "126");
        f.sim.clock.advanceMs(2000);
        f.window->pollingTick();
        QCOMPARE(trends[0]->values().back(), 126.0);
        QCOMPARE(trends[0]->values().front(), 125.5);
        f.ctx->flags.ConfigWindowOpen = true;
        f.sim.meter->clearTranscript();
        f.sim.clock.advanceMs(2000);
        f.window->pollingTick();
        QVERIFY(f.sim.commands().isEmpty());
    }

    // A cycle that only brings new readings, a new time of the last update and trend samples changes texts
    // and the line, and moves nothing: no widget is moved, resized or laid out again once each text has
    // shown in its form.
    void quietCyclesMoveNothing() {
        MainFixture f;
        QVERIFY(f.startRunning());
        f.window->resize(1100, 720);
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        double flow = 0.5;
        auto cycle = [&] {
            flow = flow * 7.3 + 1; // from a fraction to thousands: a value box's text grows and shrinks
            f.sim.meter->setParam(0, QByteArray::number(std::fmod(flow, 5000.0), 'f', 3).constData());
            f.sim.clock.advanceMs(1001); // a new second every cycle, a trend sample every other
            f.window->pollingTick();
            QCoreApplication::processEvents();
        };
        cycle();
        cycle();
        const QString flowBefore = boxText(*f.window, "TxtFlow");
        const QString updateBefore = f.window->findChild<QLabel*>("lblStatusUpdate")->text();
        GeometryCensus census;
        const QList<QWidget*> widgets = f.window->findChildren<QWidget*>() << f.window.get();
        for (QWidget* widget : widgets)
            widget->installEventFilter(&census);
        for (int i = 0; i < 4; ++i)
            cycle();
        QVERIFY(boxText(*f.window, "TxtFlow") != flowBefore);
        QVERIFY(f.window->findChild<QLabel*>("lblStatusUpdate")->text() != updateBefore);
        QCOMPARE(indexedChild<TrendChartView>(f.window.get(), "chartMain", 0)->points().size(), 20);
        QVERIFY2(census.moved.isEmpty(), qPrintable(census.moved.join(QStringLiteral(", "))));
    }

    // A refresh that came late repeats on the following ticks until the due time has caught up.
    void lateRefreshCatchesUp() {
        MainFixture f;
        QVERIFY(f.startRunning());
        f.sim.clock.advanceMs(1600);
        int refreshes = 0;
        for (int tick = 0; tick < 5; ++tick) {
            f.sim.meter->clearTranscript();
            f.window->pollingTick();
            refreshes += f.sim.commands().isEmpty() ? 0 : 1;
        }
        QCOMPARE(refreshes, 3);
    }

    // The system clock set back an hour (or on a day) changes nothing: values and trends keep their pace.
    void systemClockChangesLeaveTheSchedulesAlone_data() {
        QTest::addColumn<qint64>("jumpSeconds");
        QTest::newRow("set back an hour") << qint64(-3600);
        QTest::newRow("set on a day") << qint64(86400);
    }
    void systemClockChangesLeaveTheSchedulesAlone() {
        QFETCH(qint64, jumpSeconds);
        MainFixture f;
        QVERIFY(f.startRunning());
        f.sim.clock.set(f.sim.clock.now().addSecs(jumpSeconds));
        QStringList seen;
        for (int tick = 1; tick <= 21; ++tick) { // 2.1 s in steps of 100 ms
            f.sim.meter->clearTranscript();
            f.sim.clock.advanceMs(100);
            f.window->pollingTick();
            seen << f.sim.commands();
        }
        QCOMPARE(seen.count("R 106"), 4); // every half second, no more and no less
        QCOMPARE(seen.count("R 0"), 1);   // both trends sampled once, at 2 s
        QCOMPARE(seen.count("R 20"), 1);
    }

    void blanksWhileTheConfigurationWindowIsOpen() {
        MainFixture f;
        QVERIFY(f.startRunning());
        f.ctx->flags.ConfigWindowOpen = true;
        f.sim.clock.advanceMs(501);
        f.window->pollingTick();
        for (const char* box : {"TxtFlow", "TxtTemperature", "txtTotal", "txtElapsedTime"})
            QCOMPARE(boxText(*f.window, box), QString("      "));
        QVERIFY(f.sim.commands().isEmpty());

        // The due time went on meanwhile: closing the window brings the values back at the next due time.
        f.ctx->flags.ConfigWindowOpen = false;
        f.window->pollingTick();
        QVERIFY(f.sim.commands().isEmpty());
        f.sim.clock.advanceMs(500);
        f.window->pollingTick();
        QCOMPARE(f.sim.commands(), kValueReads);
        QVERIFY(boxText(*f.window, "TxtFlow").endsWith(" SCFM"));
    }

    // A link in trouble: the value boxes say "not read" and the status line says what is wrong, never a
    // number that a technician would take for no flow; the elapsed time and the alarms keep their own
    // failure texts. Once the meter answers again the readings and "reconnected" come back.
    void aLinkInTroubleNeverPassesForAReading_data() {
        using Fault = std::function<void(sim::MeterSimulator&)>;
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<Fault>("cure");
        QTest::addColumn<bool>("garbled"); // counted as bad replies rather than as no reply
        QTest::newRow("silent") << Fault([](sim::MeterSimulator& m) { m.setSilent(true); })
                                << Fault([](sim::MeterSimulator& m) { m.setSilent(false); }) << false;
        QTest::newRow("unplugged") << Fault([](sim::MeterSimulator& m) { m.disappear(); })
                                   << Fault([](sim::MeterSimulator& m) { QVERIFY(m.reappear()); }) << false;
        QTest::newRow("wrong checksums")
            << Fault([](sim::MeterSimulator& m) { m.corruptChecksum(-1); })
            << Fault([](sim::MeterSimulator& m) { m.corruptChecksum(0); }) << true;
        QTest::newRow("garbage") << Fault([](sim::MeterSimulator& m) { m.garbageBefore(-1, "\x15#!*"); })
                                 << Fault([](sim::MeterSimulator& m) { m.garbageBefore(0, ""); }) << true;
        QTest::newRow("wrong echo") << Fault([](sim::MeterSimulator& m) { m.wrongEcho(-1); })
                                    << Fault([](sim::MeterSimulator& m) { m.wrongEcho(0); }) << true;
    }
    void aLinkInTroubleNeverPassesForAReading() {
        using Fault = std::function<void(sim::MeterSimulator&)>;
        QFETCH(Fault, fault);
        QFETCH(Fault, cure);
        QFETCH(bool, garbled);
        MainFixture f;
        QVERIFY(f.startRunning());
        auto status = [&](const char* name) { return f.window->findChild<QLabel*>(name)->text(); };
        QCOMPARE(status("lblStatusPort"),
                 "COM" + QString::number(SimFixture::kCom) + "  " + f.ports->devicePath(SimFixture::kCom));
        QCOMPARE(status("lblStatusMeter"), QString("Q-7300  MK3 V5.21"));
        f.sim.meter->setParam(106, "6");
        f.sim.meter->setParam(0, "1234567.5");
        f.sim.clock.advanceMs(501);
        f.window->pollingTick();
        QCoreApplication::processEvents(); // the link's health comes through a queued signal
        QCOMPARE(boxText(*f.window, "TxtFlow"), QString("1234568 SCFM"));
        QCOMPARE(f.window->findChild<QLineEdit*>("TxtFlow")->property("read"), QVariant(true));
        QCOMPARE(status("lblStatusLink"), QString("connected"));
        QCOMPARE(status("lblStatusUpdate"), "last update " + f.sim.clock.now().toString("HH:mm:ss"));
        QCOMPARE(status("lblStatusErrors"), QString("errors: 0 no reply, 0 bad replies"));
        const QString lastUpdate = status("lblStatusUpdate");

        fault(*f.sim.meter);
        f.sim.clock.advanceMs(500);
        const QString silentFrom = f.sim.clock.now().toString("HH:mm:ss");
        f.window->pollingTick();
        QCoreApplication::processEvents();
        for (const char* name : {"TxtFlow", "TxtTemperature", "txtTotal"}) {
            auto* box = f.window->findChild<QLineEdit*>(name);
            QVERIFY2(box->text().startsWith("----- ") && !box->text().contains(QRegularExpression("\\d")),
                     qPrintable(box->text()));
            QCOMPARE(box->property("read"), QVariant(false));
        }
        QCOMPARE(boxText(*f.window, "TxtFlow"), QString("----- SCFM"));
        QCOMPARE(boxText(*f.window, "txtElapsedTime"), QString("no_resp/ Hr"));
        // Greyed as the other three: no box passes for a reading.
        QCOMPARE(f.window->findChild<QLineEdit*>("txtElapsedTime")->property("read"), QVariant(false));
        // Only the first label tells; the others keep what the meter said last.
        QCOMPARE(alarmLabels(*f.window), (QStringList{"No response", "Flow is below low limit", "", ""}));
        QCOMPARE(status("lblStatusLink"), "no reply since " + silentFrom);
        QCOMPARE(status("lblStatusUpdate"), lastUpdate);
        const LinkHealth health = f.ctx->link.health();
        QVERIFY(garbled ? health.badReplies > 0 : health.noReplies > 0);
        QCOMPARE(garbled ? health.noReplies : health.badReplies, 0);
        QCOMPARE(status("lblStatusErrors"), LinkErrorText(health));

        cure(*f.sim.meter);
        f.sim.clock.advanceMs(500);
        f.window->pollingTick();
        QCoreApplication::processEvents();
        QCOMPARE(boxText(*f.window, "TxtFlow"), QString("1234568 SCFM"));
        QCOMPARE(f.window->findChild<QLineEdit*>("TxtFlow")->property("read"), QVariant(true));
        QCOMPARE(status("lblStatusLink"), "reconnected at " + f.sim.clock.now().toString("HH:mm:ss"));
        QCOMPARE(status("lblStatusUpdate"), "last update " + f.sim.clock.now().toString("HH:mm:ss"));
    }

    // A port that comes back by itself may lead to another meter: the same one goes on unremarked, another
    // one is named, shown in the status line, and must be logged in to again.
    void aReopenedPortChecksWhichMeterAnswers() {
        MainFixture f;
        int dataLogs = 0;
        MainWindowOpeners openers;
        openers.dataLogger = [&] { ++dataLogs; };
        f.window->setOpeners(openers);
        QVERIFY(f.startRunning());
        auto click = [&](const char* name) { f.window->findChild<QPushButton*>(name)->click(); };
        auto reopenOnto = [&](const char* model, const char* version) {
            f.sim.meter->disappear();
            f.sim.meter->setParam(65, model);
            f.sim.meter->setParam(23, version);
            QVERIFY(f.sim.meter->reappear());
            for (int tick = 0; tick < 2; ++tick) { // the first one reopens the port, the next one checks
                f.sim.clock.advanceMs(501);
                f.window->pollingTick();
            }
        };
        f.prompter.expect("Enter Password:");
        f.prompter.inputAnswers << "4093";
        click("Command_log");
        QCOMPARE(dataLogs, 1);

        // The same meter, back after a power cut that logged it out, on a device of another name.
        const QString deviceBefore = f.ports->devicePath(SimFixture::kCom);
        f.sim.meter->setParam(17, "0");
        f.sim.meter->clearTranscript();
        reopenOnto("Q-7300", "MK3 V5.21");
        QVERIFY(f.sim.commands().contains("R 65"));
        QVERIFY(f.sim.commands().contains("S 024 4093")); // logged in again, with no question
        QCOMPARE(f.sim.meter->accessLevel(), 4);
        const QString deviceNow = f.ports->devicePath(SimFixture::kCom);
        QVERIFY(deviceNow != deviceBefore);
        QVERIFY2(f.window->findChild<QLabel*>("lblStatusPort")->text().endsWith(deviceNow),
                 qPrintable(f.window->findChild<QLabel*>("lblStatusPort")->text()));
        click("Command_log");
        QCOMPARE(dataLogs, 2);
        QCOMPARE(f.window->findChild<QLabel*>("lblStatusMeter")->text(), QString("Q-7300  MK3 V5.21"));

        const QString port = "COM" + QString::number(SimFixture::kCom);
        f.prompter.expect("Another meter answers on " + port +
                          " now: Q-7340  MK3 V6.02 (before: Q-7300  MK3 V5.21).\n"
                          "The password will be asked for again.");
        reopenOnto("Q-7340", "MK3 V6.02");
        QCOMPARE(f.ctx->identity.MeterVersionText.trimmed(), QString("MK3 V6.02"));
        QCOMPARE(f.window->findChild<QLabel*>("lblStatusMeter")->text(), QString("Q-7340  MK3 V6.02"));
        QVERIFY(f.window->findChild<QPushButton*>("Command_zero_check")->isHidden());
        f.prompter.expect("Enter Password:");
        f.prompter.inputAnswers << "4093";
        click("Command_log");
        QCOMPARE(dataLogs, 3);
        QVERIFY2(f.prompter.strictViolations().isEmpty(), qPrintable(f.prompter.strictViolations()));
    }

    // The Charts button in the assembled program: both windows open beside the main window, and a chart
    // window's Save reaches the main trend's time span label.
    void chartsButtonOpensBothChartWindows() {
        MainFixture f;
        ChartWindowOpener charts(f.ctx->trends, f.settings, f.sim.clock, *f.window);
        MainWindowOpeners openers;
        openers.charts = [&](const QRect& chart1, const QRect& chart2) { charts.open(chart1, chart2); };
        f.window->setOpeners(openers);
        QVERIFY(f.startRunning());
        f.window->show();
        f.window->findChild<QPushButton*>("Command_chart")->click();
        QVERIFY(charts.chart1() && charts.chart1()->isVisible());
        QVERIFY(charts.chart2() && charts.chart2()->isVisible());
        QCOMPARE(charts.chart1()->windowTitle(), QString("Chart 1"));
        QCOMPARE(charts.chart2()->windowTitle(), QString("Chart 2"));
        QVERIFY(charts.chart1()->frameGeometry().left() < charts.chart2()->frameGeometry().left());

        auto* points = charts.chart1()->findChild<QLineEdit*>("txtNumPoints");
        points->setText("10");
        QTest::keyClick(points, Qt::Key_Return);
        charts.chart1()->findChild<QPushButton*>("btnSave")->click();
        QCOMPARE(indexedChild<QLabel>(f.window.get(), "lblXaxis", 0)->text(), QString("TIME ( 20.0 secs )"));
        QCOMPARE(indexedChild<QLabel>(f.window.get(), "lblXaxis", 1)->text(), QString("TIME ( 40.0 secs )"));
    }

    void nothingWithoutALink() {
        MainFixture f;
        QVERIFY(f.startRunning());
        f.ctx->flags.CommActive = false;
        f.sim.clock.advanceMs(5000);
        f.window->pollingTick();
        QVERIFY(f.sim.commands().isEmpty());
        QCOMPARE(boxText(*f.window, "TxtFlow"), QString("----"));
    }

    // The first gated click asks for the password; the next ones in the run do not.
    void gatedButtons() {
        MainFixture f;
        int zeroChecks = 0, dataLogs = 0, simulations = 0;
        MainWindowOpeners openers;
        openers.zeroCheck = [&] { ++zeroChecks; };
        openers.dataLogger = [&] { ++dataLogs; };
        openers.simulation = [&] { ++simulations; };
        f.window->setOpeners(openers);
        QVERIFY(f.startRunning());
        auto click = [&](const char* name) { f.window->findChild<QPushButton*>(name)->click(); };

        f.prompter.inputAnswers << "1111"
                                << "4093";
        f.prompter.expect("Wrong password");
        click("Command_zero_check"); // rejected: nothing opens
        QCOMPARE(zeroChecks, 0);
        QCOMPARE(f.prompter.messageTexts(), QStringList{"Wrong password"});
        click("Command_zero_check");
        click("Command_log");
        QCOMPARE(zeroChecks, 1);
        QCOMPARE(dataLogs, 1);
        QCOMPARE(f.prompter.shown.size(), 3); // two password boxes and the message

        // Simulation opens on the next tick, with the polling stopped until that window restarts it.
        click("Command_sim");
        QCOMPARE(simulations, 0);
        QVERIFY(f.ctx->flags.SimulationRequested);
        f.window->pollingTick();
        QCOMPARE(simulations, 1);
        QVERIFY(!f.ctx->flags.SimulationRequested);
        auto* timer = f.window->findChild<QTimer*>("tmrCharts");
        QVERIFY(!timer->isActive());
        f.window->startPolling();
        QVERIFY(timer->isActive());
    }

    void buttonsWithoutTheirWindowAreDisabled() {
        MainFixture f;
        for (const char* name :
             {"Command_cfg", "Command_log", "Command_sim", "Command_zero_check", "Command_chart"})
            QVERIFY2(!f.window->findChild<QPushButton*>(name)->isEnabled(), name);
        QVERIFY(f.window->findChild<QPushButton*>("Command_reset_total")->isEnabled());
    }

    // The total is the meter's record of the gas delivered: the reset asks first, naming what is lost, and a
    // cancel sends nothing, not even the log-in.
    void resetTotal() {
        MainFixture f;
        QVERIFY(f.startRunning());
        f.sim.meter->setParam(20, "1234.5");
        f.sim.clock.advanceMs(501);
        f.window->pollingTick();
        f.sim.meter->clearTranscript();
        auto* reset = f.window->findChild<QPushButton*>("Command_reset_total");
        f.prompter.messageAnswers << PromptAnswer::Cancel;
        reset->click();
        QCOMPARE(f.sim.commands(), QStringList());
        QCOMPARE(f.prompter.messageTexts().size(), 1);
        const QString question = f.prompter.messageTexts().first();
        QVERIFY2(question.startsWith("You are about to reset the total (1234") &&
                     question.contains(" SCF) and the elapsed time (") &&
                     question.endsWith("OK to proceed ?"),
                 qPrintable(question));
        QCOMPARE(f.prompter.shown.last().buttons, PromptButtons::OkCancel);

        f.prompter.shown.clear();
        f.prompter.messageAnswers << PromptAnswer::Ok;
        f.prompter.inputAnswers << "4093";
        reset->click();
        QCOMPARE(f.sim.commands(), (QStringList{"S 024 4093", "R 017", "S 57 2"}));
        QVERIFY(QString::fromStdString(f.sim.meter->param(20)).toDouble() < 1.0); // it counts on from zero
        QCOMPARE(f.prompter.messageTexts().size(), 1);                            // the question alone

        f.prompter.shown.clear();
        f.sim.meter->setSilent(true);
        f.prompter.messageAnswers << PromptAnswer::Ok << PromptAnswer::Ok;
        reset->click();
        QCOMPARE(f.prompter.messageTexts().size(), 2);
        QCOMPARE(f.prompter.messageTexts().last(), QString("No response detected"));
        QCOMPARE(f.prompter.shown.last().title, QString("Q-7300View"));
    }

    // The master password (also through an entry code) opens with mode 3 and "Please Wait"; any other
    // accepted password opens with 0 and leaves mode 1 once the window has opened.
    void configure_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<bool>("factory");
        QTest::addColumn<int>("modeWhileOpening");
        QTest::addColumn<int>("modeAfter");
        QTest::addColumn<QString>("caption");
        QTest::newRow("factory code") << "2867"
                                      << "S 024 4093" << true << 3 << 3 << "Please Wait";
        QTest::newRow("save and restore password") << "7051"
                                                   << "S 024 7051" << false << 0 << 1 << "Configure";
    }
    void configure() {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        QFETCH(bool, factory);
        QFETCH(int, modeWhileOpening);
        QFETCH(int, modeAfter);
        QFETCH(QString, caption);
        MainFixture f;
        int seenWhileOpening = -1;
        MainWindowOpeners openers;
        openers.configuration = [&] {
            seenWhileOpening = f.ctx->access.ConfigAccessMode;
            f.ctx->flags.ConfigWindowOpen = true; // as the window's load sets it
        };
        f.window->setOpeners(openers);
        QVERIFY(f.startRunning());
        f.prompter.inputAnswers << typed;
        auto* configure = f.window->findChild<QPushButton*>("Command_cfg");
        configure->click();
        QCOMPARE(f.sim.commands().first(), sent);
        QCOMPARE(f.ctx->access.FactoryMode, factory);
        QCOMPARE(seenWhileOpening, modeWhileOpening);
        QCOMPARE(f.ctx->access.ConfigAccessMode, modeAfter);
        QCOMPARE(configure->text(), caption);
        f.window->pollingTick();
        QCOMPARE(configure->text(), caption); // the window is still open
        // Once the window has closed, the button no longer asks anyone to wait.
        f.ctx->flags.ConfigWindowOpen = false;
        f.window->pollingTick();
        QCOMPARE(configure->text(), QString("Configure"));
    }

    void printLogAsksForTheFileName() {
        MainFixture f;
        QVERIFY(f.startRunning());
        auto* printLog = f.window->findChild<QPushButton*>("Command_print_log");
        QVERIFY(printLog->isHidden());
        f.prompter.inputAnswers << QString();
        printLog->click(); // the box is cancelled: nothing is written
        QCOMPARE(f.prompter.shown.size(), 1);
        QCOMPARE(f.prompter.shown[0].text, QString("Enter Log Filename"));
    }

    void chartsPlacement_data() {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QRect>("mainFrame");
        QTest::addColumn<bool>("moved");
        QTest::addColumn<QPoint>("mainTopLeft");
        QTest::addColumn<QRect>("chart1");
        QTest::addColumn<QRect>("chart2");
        QTest::newRow("1024x768") << QRect(0, 0, 1024, 768) << QRect(200, 100, 700, 500) << true
                                  << QPoint(0, 248) << QRect(0, 0, 510, 384) << QRect(514, 0, 510, 384);
        QTest::newRow("already at the left")
            << QRect(0, 0, 1024, 768) << QRect(0, 100, 700, 500) << false << QPoint(0, 248)
            << QRect(0, 0, 510, 384) << QRect(514, 0, 510, 384);
        QTest::newRow("offset full-HD screen")
            << QRect(1920, 30, 1920, 1050) << QRect(2000, 100, 900, 600) << true << QPoint(1920, 453)
            << QRect(1920, 30, 956, 525) << QRect(2884, 30, 956, 525);
    }
    void chartsPlacement() {
        QFETCH(QRect, screen);
        QFETCH(QRect, mainFrame);
        QFETCH(bool, moved);
        QFETCH(QPoint, mainTopLeft);
        QFETCH(QRect, chart1);
        QFETCH(QRect, chart2);
        const ChartsPlacement place = PlaceForCharts(screen, mainFrame);
        QCOMPARE(place.moveMain, moved);
        QCOMPARE(place.mainTopLeft, mainTopLeft);
        QCOMPARE(place.chart1, chart1);
        QCOMPARE(place.chart2, chart2);
    }
};

QTEST_MAIN(MainPollingTest)
#include "test_main_polling.moc"
