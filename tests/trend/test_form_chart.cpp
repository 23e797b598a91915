// The chart windows as a technician uses them: both twins, the setup bar through keyboard and mouse, Save,
// the close that waits for a running update (with the real timers), the opener and the layout.
#include "chart_window_rig.h"
#include "support/indexed_child.h"
#include "trend/chart_twins.h"
#include "trend/form_chart.h"
#include "trend/form_chart_opener.h"
#include "trend/widget_trend_chart.h"

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <utility>

namespace {

ChartWindow* MakeWindow(ChartRig& rig, int chartIndex) {
    if (chartIndex == 0)
        return new Form_Chart(rig.engine, rig.settings, rig.clock, rig.mainTrends);
    return new form_chart2(rig.engine, rig.settings, rig.clock, rig.mainTrends);
}

template <class T> T* Child(const QWidget* window, const char* name) {
    T* child = window->findChild<T*>(QLatin1String(name));
    if (!child)
        qWarning("no %s", name);
    return child;
}

const TrendBuffer& Trend(const ChartWindow* window) {
    return Child<TrendChartView>(window, "chartSetup")->buffer();
}

// Types into a box that has the focus, replacing its text.
void Type(QLineEdit* box, const QString& text) {
    box->setFocus(Qt::MouseFocusReason);
    box->selectAll();
    QTest::keyClicks(box, text);
}

bool ShowActive(QWidget* window) {
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

} // namespace

class FormChartTest : public QObject {
    Q_OBJECT
private slots:
    // The twins: names, captions and the controls of the setup bar, filled from the main trend on opening.
    void twins_data() {
        QTest::addColumn<int>("chartIndex");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("parameter");
        QTest::newRow("Chart 1") << 0 << "Form_Chart"
                                 << "Chart 1"
                                 << "Parameter ";
        QTest::newRow("Chart 2") << 1 << "form_chart2"
                                 << "Chart 2"
                                 << "Parameter";
    }
    void twins() {
        QFETCH(int, chartIndex);
        QFETCH(QString, className);
        QFETCH(QString, caption);
        QFETCH(QString, parameter);
        ChartRig rig;
        rig.store(QStringLiteral("NumPoints%1").arg(chartIndex), QStringLiteral("4"));
        rig.startUp();
        rig.sampleMain(chartIndex, {3, 4, 5});
        QPointer<ChartWindow> window = MakeWindow(rig, chartIndex);

        QCOMPARE(QString::fromLatin1(window->metaObject()->className()), className);
        QCOMPARE(window->objectName(), className);
        QCOMPARE(window->windowTitle(), caption);
        QCOMPARE(window->chartIndex(), chartIndex);
        QCOMPARE(Child<QGroupBox>(window, "Frame1")->title(), caption + QStringLiteral(" Setup"));
        QCOMPARE(indexedChild<QLabel>(window, "Label1", 0)->text(), parameter);
        QCOMPARE(indexedChild<QLabel>(window, "Label3", 0)->text(), QStringLiteral("Total Points"));
        QCOMPARE(indexedChild<QLabel>(window, "Label2", 0)->text(), QStringLiteral("Update Rate (s)"));
        QCOMPARE(Child<QGroupBox>(window, "Frame4")->title(), QStringLiteral("% scale"));
        QCOMPARE(Child<QGroupBox>(window, "Frame2")->title(), QStringLiteral("Manual Settings"));
        QCOMPARE(Child<QGroupBox>(window, "Frame3")->title(), QStringLiteral("Auto"));
        QCOMPARE(Child<QLabel>(window, "Label4")->text(), QStringLiteral("Min"));
        QCOMPARE(Child<QLabel>(window, "Label5")->text(), QStringLiteral("Max"));
        QCOMPARE(Child<QPushButton>(window, "btnSave")->text(), QStringLiteral("Save Settings"));
        auto* list = Child<QComboBox>(window, "cmbDataDisplayed");
        QCOMPARE(list->count(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(list->itemText(i), QStringList({"Flow", "Total", "Temperature"})[i]);
            QCOMPARE(list->itemData(i).toInt(), i);
        }
        const QList<QRadioButton*> options = indexedChildren<QRadioButton>(window, "Option1", 3);
        QVERIFY(!options.contains(nullptr));
        QCOMPARE(Child<QTimer>(window, "tmrShutDown")->interval(), 200);
        QVERIFY(!Child<QTimer>(window, "tmrShutDown")->isActive());

        // Opened with the main trend's settings and points, both labels showing its span.
        QCOMPARE(list->currentIndex(), chartIndex);
        QCOMPARE(Child<QLineEdit>(window, "txtNumPoints")->text(), QStringLiteral("4"));
        QCOMPARE(Child<QLineEdit>(window, "txtSampleRate")->text(), QStringLiteral("2.0"));
        QCOMPARE(Child<QLineEdit>(window, "txtVerticalMargin")->text(), QStringLiteral("0.2"));
        QCOMPARE(Child<QLineEdit>(window, "txtMin")->text(), QStringLiteral("25.0000"));
        QCOMPARE(Child<QLineEdit>(window, "txtMax")->text(), QStringLiteral("50.0000"));
        QVERIFY(options[2]->isChecked());
        QVERIFY(!Child<QLineEdit>(window, "txtVerticalMargin")->isEnabled());
        QVERIFY(!Child<QLineEdit>(window, "txtMin")->isEnabled());
        QVERIFY(!Child<QLineEdit>(window, "txtMax")->isEnabled());
        QCOMPARE(Child<QLabel>(window, "lbl_XAxis")->text(), QStringLiteral("TIME ( 8.0 secs )"));
        QCOMPARE(rig.mainTrends.labels[chartIndex], QStringLiteral("TIME ( 8.0 secs )"));
        QCOMPARE(rig.mainTrends.labels[1 - chartIndex], QString());
        QCOMPARE(PointsText(Trend(window)), QStringLiteral("3 3 4 5"));
        QCOMPARE(Trend(window).title(), TrendDataTitle(chartIndex));
        QVERIFY(rig.engine.ChartWindowOpen[chartIndex]);
        QVERIFY(!rig.engine.ChartWindowOpen[1 - chartIndex]);

        // Hidden, the window takes no sample; shown, it does.
        window->UpdateChart();
        QCOMPARE(rig.reads.size(), 3);
        QVERIFY(ShowActive(window));
        rig.nextSample = 6;
        window->UpdateChart();
        QCOMPARE(PointsText(Trend(window)), QStringLiteral("3 4 5 6"));
        window->close();
        QTRY_VERIFY(window.isNull());
        QVERIFY(!rig.engine.ChartWindowOpen[chartIndex]);
    }

    // Enter and leaving the field through the keyboard: a count of 500 is taken on Enter, not on leaving;
    // the minimum has no rule on leaving.
    void keyboardEditing() {
        ChartRig rig;
        rig.startUp();
        QPointer<ChartWindow> window = MakeWindow(rig, 0);
        QVERIFY(ShowActive(window));
        auto* points = Child<QLineEdit>(window, "txtNumPoints");
        auto* rate = Child<QLineEdit>(window, "txtSampleRate");
        auto* min = Child<QLineEdit>(window, "txtMin");
        auto* label = Child<QLabel>(window, "lbl_XAxis");

        Type(points, QStringLiteral("500"));
        QTest::keyClick(points, Qt::Key_Tab);
        QCOMPARE(points->text(), QStringLiteral("20"));
        QCOMPARE(rig.engine.WindowTrendSettings[0].NumPoints, 20);

        Type(points, QStringLiteral("500"));
        QTest::keyClick(points, Qt::Key_Return);
        QCOMPARE(points->text(), QStringLiteral("500"));
        QCOMPARE(rig.engine.WindowTrendSettings[0].NumPoints, 500);
        QCOMPARE(label->text(), QStringLiteral("TIME ( 1000.0 secs )"));
        // Said once: the chart shows no span of its own beside the label.
        const QList<TrendChartView*> charts = window->findChildren<TrendChartView*>();
        QVERIFY(!charts.isEmpty());
        for (const TrendChartView* chart : charts) {
            const QStringList shown =
                QStringList(chart->title()) + chart->horizontalAxis().labels + chart->verticalAxis().labels;
            QVERIFY2(!shown.join(u' ').contains(QStringLiteral("TIME")), qPrintable(shown.join(u' ')));
        }

        Type(rate, QStringLiteral("0.4"));
        QTest::keyClick(rate, Qt::Key_Tab);
        QCOMPARE(rate->text(), QStringLiteral("2.0"));
        Type(rate, QStringLiteral("0.5"));
        QTest::keyClick(rate, Qt::Key_Return);
        QCOMPARE(label->text(), QStringLiteral("TIME ( 250.0 secs )"));

        QTest::mouseClick(indexedChild<QRadioButton>(window, "Option1", 1), Qt::LeftButton);
        QVERIFY(min->isEnabled());
        Type(min, QStringLiteral("abc"));
        QTest::keyClick(min, Qt::Key_Tab);
        QCOMPARE(min->text(), QStringLiteral("abc"));
        Type(min, QStringLiteral("30"));
        QTest::keyClick(min, Qt::Key_Enter); // the keypad's Enter counts as Enter
        QCOMPARE(min->text(), QStringLiteral("30.0000"));
        QCOMPARE(rig.engine.WindowTrendSettings[0].ChartMin, 30.0f);
        // The main trend changes only by Save.
        QCOMPARE(rig.engine.MainTrendSettings[0].NumPoints, 20);
        delete window;
    }

    // The options enable the boxes of their mode; a new quantity from the list cuts the trend and retitles
    // it, and the next sample fills it.
    void optionsAndQuantity() {
        ChartRig rig;
        rig.store("NumPoints1", "5");
        rig.startUp();
        rig.sampleMain(1, {1, 2});
        QPointer<ChartWindow> window = MakeWindow(rig, 1);
        QVERIFY(ShowActive(window));
        const QList<QRadioButton*> options = indexedChildren<QRadioButton>(window, "Option1", 3);
        auto* margin = Child<QLineEdit>(window, "txtVerticalMargin");
        auto* min = Child<QLineEdit>(window, "txtMin");
        auto* max = Child<QLineEdit>(window, "txtMax");
        for (int mode : {1, 0, 2}) {
            QTest::mouseClick(options[mode], Qt::LeftButton);
            QCOMPARE(rig.engine.WindowTrendSettings[1].VerticalMarginFixed, mode);
            QCOMPARE(margin->isEnabled(), mode == 0);
            QCOMPARE(min->isEnabled(), mode == 1);
            QCOMPARE(max->isEnabled(), mode == 1);
        }

        auto* list = Child<QComboBox>(window, "cmbDataDisplayed");
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->currentIndex(), 2);
        QCOMPARE(rig.engine.WindowTrendSettings[1].DataType, 2);
        QCOMPARE(Trend(window).pointCount(), 1);
        QCOMPARE(Child<TrendChartView>(window, "chartSetup")->title(), QStringLiteral("TEMPERATURE"));
        rig.reads.clear();
        rig.nextSample = 21;
        window->UpdateChart();
        QCOMPARE(rig.reads, QList<int>{12});
        QCOMPARE(PointsText(Trend(window)), QStringLiteral("21 21 21 21 21"));
        delete window;
    }

    // Save through the button: a point count left as text that is no number is saved as the last count
    // taken, and the main trend takes the window's settings, points and label.
    void saveButton() {
        ChartRig rig;
        rig.store("NumPoints0", "3");
        rig.startUp();
        rig.sampleMain(0, {1, 2, 3});
        QPointer<ChartWindow> window = MakeWindow(rig, 0);
        QVERIFY(ShowActive(window));
        rig.nextSample = 4;
        window->UpdateChart();
        auto* points = Child<QLineEdit>(window, "txtNumPoints");
        Type(points, QStringLiteral("4o"));
        QTest::keyClick(points, Qt::Key_Return);
        QCOMPARE(points->text(), QStringLiteral("4o"));

        QTest::mouseClick(Child<QPushButton>(window, "btnSave"), Qt::LeftButton);

        QCOMPARE(rig.stored("NumPoints0"), QStringLiteral("3"));
        QCOMPARE(rig.stored("ChartSampleTime0"), QStringLiteral("2"));
        QCOMPARE(rig.stored("VerticalMarginFixed0"), QStringLiteral("2"));
        QCOMPARE(PointsText(rig.main0), QStringLiteral("2 3 4"));
        QCOMPARE(rig.mainTrends.labels[0], QStringLiteral("TIME ( 6.0 secs )"));
        delete window;
    }

    // With the real timers: the schedule's 100 ms tick samples the open window, and a close that arrives
    // while the window's sample read waits for the meter takes effect only after that update has finished.
    void closeWaitsForTheRunningUpdate() {
        MemorySettings settings;
        SystemClock clock;
        FakeMainTrends mainTrends;
        bool closeInNextRead = false;
        bool refusedWhileReading = false;
        bool readDone = true;
        TrendEngine* engineRef = nullptr;
        QPointer<ChartWindow> window;
        TrendEngine engine([&](int) {
            readDone = false;
            const bool windowRead = !engineRef->ChartWindowIdle[0];
            if (windowRead && std::exchange(closeInNextRead, false)) {
                QTimer::singleShot(0, window, [&] {
                    window->close();
                    refusedWhileReading = window && window->isVisible() &&
                                          Child<QTimer>(window, "tmrShutDown")->isActive() &&
                                          !engineRef->ChartWindowOpen[0];
                });
            }
            // The meter's reply takes a while; the window's events run meanwhile, as in a link transaction.
            QEventLoop wait;
            QTimer::singleShot(250, &wait, &QEventLoop::quit);
            wait.exec();
            readDone = true;
            return 42.0;
        });
        engineRef = &engine;
        TrendBuffer main0;
        TrendBuffer main1;
        engine.setMainView(0, &main0);
        engine.setMainView(1, &main1);
        engine.initMainCharts(0, settings);
        engine.initMainCharts(1, settings);
        engine.initUpdateRates(settings, clock.steadyNow());
        const bool commActive = true;
        const bool configWindowOpen = false;
        QTimer tmrCharts;
        tmrCharts.setInterval(100);
        connect(&tmrCharts, &QTimer::timeout,
                [&] { engine.runSchedule(clock.steadyNow(), commActive, configWindowOpen); });

        window = new Form_Chart(engine, settings, clock, mainTrends);
        window->show();
        tmrCharts.start();
        QTRY_COMPARE_WITH_TIMEOUT(Trend(window).pointCount(), 20, 5000);

        bool readDoneAtDestruction = false;
        connect(window, &QObject::destroyed, [&] { readDoneAtDestruction = readDone; });
        closeInNextRead = true;
        QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 10000);
        QVERIFY(refusedWhileReading);
        QVERIFY(readDoneAtDestruction);
        QVERIFY(engine.ChartWindowIdle[0]);
        QVERIFY(!engine.ChartWindowOpen[0]);
        // The schedule goes on without the window.
        const int mainCount = main0.redrawCount();
        QTRY_VERIFY_WITH_TIMEOUT(main0.redrawCount() > mainCount, 5000);
        tmrCharts.stop();
    }

    // The Charts button's opener: both windows in the places given, loaded once while they stay open,
    // loaded anew after a close; on a screen too small for them they keep their least size and stay on it.
    void opener() {
        ChartRig rig;
        rig.startUp();
        // Places of about the size the Charts button gives on a common screen, overlapping on the small
        // screen the tests draw on.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        const QSize size(screen.width() * 2 / 3, screen.height() / 2);
        const QRect place1(screen.topLeft(), size);
        const QRect place2(QPoint(screen.right() + 1 - size.width(), screen.top()), size);
        ChartWindowOpener opener(rig.engine, rig.settings, rig.clock, rig.mainTrends);
        opener.open(place1, place2);
        QPointer<Form_Chart> chart1 = opener.chart1();
        QPointer<form_chart2> chart2 = opener.chart2();
        QVERIFY(chart1 && chart2);
        QVERIFY(chart1->isVisible() && chart2->isVisible());
        QCOMPARE(chart1->frameGeometry(), place1);
        QCOMPARE(chart2->frameGeometry(), place2);
        QVERIFY(rig.engine.ChartWindowOpen[0] && rig.engine.ChartWindowOpen[1]);

        opener.open(place1, place2);
        QCOMPARE(opener.chart1(), chart1.data());
        chart1->close();
        QTRY_VERIFY(chart1.isNull());
        opener.open(place1, place2);
        // Escape closes a chart window as its title bar does.
        QPointer<form_chart2> second = opener.chart2();
        second->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(second));
        QTest::keyClick(second->focusWidget() ? second->focusWidget() : second.data(), Qt::Key_Escape);
        QTRY_VERIFY(second.isNull());
        QVERIFY(!rig.engine.ChartWindowOpen[1]);
        opener.open(place1, place2);
        QVERIFY(opener.chart1());
        QVERIFY(rig.engine.ChartWindowOpen[0]);

        const QRect tiny(screen.right() - 40, screen.bottom() - 30, 80, 60);
        opener.open(tiny, tiny);
        for (ChartWindow* w :
             {static_cast<ChartWindow*>(opener.chart1()), static_cast<ChartWindow*>(opener.chart2())}) {
            QVERIFY(w->width() >= w->minimumWidth() && w->height() >= w->minimumHeight());
            QVERIFY(screen.contains(w->frameGeometry()));
        }
    }

    // The chart takes the room the window gives it; a window too narrow for the setup bar in one row puts
    // the scale frames under the other choices.
    void layout() {
        ChartRig rig;
        rig.startUp();
        QPointer<ChartWindow> window = MakeWindow(rig, 0);
        window->resize(1200, 500);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto* chart = Child<TrendChartView>(window, "chartSetup");
        auto* save = Child<QPushButton>(window, "btnSave");
        auto* frame4 = Child<QGroupBox>(window, "Frame4");
        auto* label = Child<QLabel>(window, "lbl_XAxis");
        // Below the Save button's bottom edge: on a row of its own.
        auto onSecondRow = [&] {
            return frame4->mapTo(window, QPoint(0, 0)).y() >
                   save->mapTo(window, QPoint(0, save->height())).y();
        };
        QVERIFY(!onSecondRow());
        const QSize before = chart->size();
        window->resize(1400, 800);
        QTRY_COMPARE(chart->height(), before.height() + 300);
        QCOMPARE(chart->width(), before.width() + 200);
        QVERIFY(label->geometry().top() >= chart->geometry().bottom());

        window->resize(window->minimumSize());
        QTRY_VERIFY(frame4->mapTo(window, QPoint(0, 0)).y() >
                    save->mapTo(window, QPoint(0, save->height())).y());
        QVERIFY(chart->height() >= chart->minimumHeight());
        QVERIFY(Child<QGroupBox>(window, "Frame1")->geometry().right() < window->width());

        // Sparse, the line is drawn smooth; with more points than the plot has pixels across, plain.
        window->UpdateChart();
        QVERIFY(chart->smoothLine());
        rig.engine.WindowTrendSettings[0].NumPoints = 1000;
        window->UpdateChart();
        QCOMPARE(Trend(window).pointCount(), 1000);
        QVERIFY(!chart->smoothLine());
        delete window;
    }
};

QTEST_MAIN(FormChartTest)
#include "test_form_chart.moc"
