// On a laptop screen (1366×768 or 1280×800 at 125 %, or drawn at twice the scale) every window the program
// opens shows every control whole: nothing cut by the window's edge or hidden in a scrolled part, and each
// window inside the screen. Each is also worked by keyboard: Tab reaches every control in reading order and
// the control with the focus shows it. The windows are opened the way a user opens them, through the
// program's own wiring.
#include "app/program_windows.h"
#include "main/form_error_list.h"
#include "platform/widget_printer.h"
#include "records/record_keeper.h"
#include "support/main_fixture.h"
#include "support/tab_order.h"
#include "verify/form_valix_log.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The controls the window shows that are not whole in sight: each ancestor clips what it holds.
QStringList CutControls(QWidget* window) {
    QStringList cut;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        const bool control = qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLineEdit*>(widget) ||
                             qobject_cast<QComboBox*>(widget) || qobject_cast<QGroupBox*>(widget) ||
                             qobject_cast<QAbstractItemView*>(widget) || qobject_cast<QLabel*>(widget);
        if (!control || !widget->isVisibleTo(window))
            continue;
        const QRect place(widget->mapTo(window, QPoint(0, 0)), widget->size());
        QRect sight = window->rect();
        for (QWidget* holder = widget->parentWidget(); holder && holder != window;
             holder = holder->parentWidget())
            sight &= QRect(holder->mapTo(window, QPoint(0, 0)), holder->size());
        if (!sight.contains(place))
            cut << QStringLiteral("%1 %2 at %3,%4 %5x%6")
                       .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName())
                       .arg(place.x())
                       .arg(place.y())
                       .arg(place.width())
                       .arg(place.height());
    }
    return cut;
}

// WINDOW_SHOTS names a folder where each window is kept as a picture, to be looked at.
void Keep(QWidget* window) {
    const QString folder = qEnvironmentVariable("WINDOW_SHOTS");
    if (!folder.isEmpty() && QDir().mkpath(folder))
        window->grab().save(QDir(folder).filePath(window->objectName() + QStringLiteral(".png")));
}

// What is wrong with the window on this screen: outside it, or controls cut. Empty when it shows whole.
QStringList Faults(QWidget* window) {
    if (!window)
        return {QStringLiteral("the window did not open")};
    // As the user sees it: once the window has laid itself out after showing.
    QCoreApplication::processEvents();
    Keep(window);
    QStringList faults = CutControls(window);
    const QRect screen = window->screen()->availableGeometry();
    if (!screen.contains(window->frameGeometry())) {
        faults.prepend(QStringLiteral("%1 at %2,%3 %4x%5 lies outside the screen")
                           .arg(window->objectName())
                           .arg(window->frameGeometry().x())
                           .arg(window->frameGeometry().y())
                           .arg(window->frameGeometry().width())
                           .arg(window->frameGeometry().height()));
    }
    for (const QString& control : tab_order::Unreachable(window))
        faults << QStringLiteral("Tab never reaches %1").arg(control);
    faults << tab_order::Backwards(window);
    for (const QString& control : tab_order::FocusNotShown(window))
        faults << QStringLiteral("%1 does not show the focus").arg(control);
    return faults;
}

// Clicks the window's button of that name; false when there is none.
bool Click(QWidget* window, const char* name) {
    auto* button = window ? window->findChild<QPushButton*>(QLatin1String(name)) : nullptr;
    if (!button)
        return false;
    button->click();
    return true;
}

void Close(QWidget* window) {
    if (window)
        window->close();
}

// The screen in pixels: LAPTOP_SCREEN ("1280x800"), else 1366×768.
// The scale the desktop draws at: LAPTOP_SCALE ("2"), else 125 %.
double LaptopScale() {
    bool ok = false;
    const double scale = qEnvironmentVariable("LAPTOP_SCALE").toDouble(&ok);
    return ok && scale > 0 ? scale : 1.25;
}

QSize LaptopPixels() {
    const QStringList size = qEnvironmentVariable("LAPTOP_SCREEN", QStringLiteral("1366x768")).split(u'x');
    return QSize(size.value(0).toInt(), size.value(1).toInt());
}

struct LaptopRig {
    MainFixture f;
    QTemporaryDir printDir;
    PdfFilePrinter pdf{printDir.filePath("print.pdf")};
    ProgramWindows windows{*f.ctx, *f.window, pdf};

    // The meter's records kept, with a verification long ago: the status line says it is overdue.
    bool keepRecords() {
        RecordsLocation store;
        store.path = printDir.filePath("records.sqlite");
        f.ctx->records.useStore(store, QString(), printDir.filePath("waiting.sqlite"));
        const QString serial = QString::fromStdString(f.sim.meter->param(34)).trimmed();
        f.ctx->records.keep(NewRecord::make(serial, RecordKind::Verification, f.sim.clock.now().addYears(-2),
                                            {{"result", "completed"}, {"verdict", "pass"}}));
        return f.ctx->records.waiting() == 0;
    }
};

} // namespace

// Each fault of the window is told; the window is looked at once.
#define VERIFY_WORKS(window)                                                                                 \
    do {                                                                                                     \
        const QStringList faults = Faults(window);                                                           \
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));                                           \
    } while (false)

class WindowsFitTest : public QObject {
    Q_OBJECT

private slots:
    void theScreenIsALaptops() {
        const QScreen* screen = QGuiApplication::primaryScreen();
        QCOMPARE(screen->devicePixelRatio(), LaptopScale());
        QCOMPARE(screen->geometry().size() * LaptopScale(), LaptopPixels());
    }

    void mainWindowAndWhatItOpens() {
        LaptopRig rig;
        QVERIFY(rig.keepRecords());
        QStringList portWindow{QStringLiteral("the port window did not show")};
        answerPortWindow("Command_ok", [&portWindow] {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (qobject_cast<Form_com_select*>(window) && window->isVisible())
                    portWindow = Faults(window);
        });
        QCOMPARE(rig.f.window->load(), Form_main::LoadResult::Running);
        QVERIFY2(portWindow.isEmpty(), qPrintable(portWindow.join("; ")));
        Form_main* main = rig.f.window.get();
        main->fitToScreen();
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        VERIFY_WORKS(main);
        // The status line's texts show whole, not only their boxes, with every part of it there.
        QTRY_VERIFY(main->findChild<QLabel*>("lblStatusDue")->isVisible());
        for (const QLabel* text : main->findChild<QWidget*>("statusLine")->findChildren<QLabel*>())
            if (text->isVisible())
                QVERIFY2(text->width() >= text->sizeHint().width(), qPrintable(text->text()));

        main->showErrorList();
        QWidget* errors = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (qobject_cast<Form_error_list*>(window) && window->isVisible())
                errors = window;
        VERIFY_WORKS(errors);
        Close(errors);

        rig.f.prompter.inputAnswers << "2867"; // the data logger asks for the password
        QVERIFY(Click(main, "Command_log"));
        VERIFY_WORKS(rig.windows.dataLogger.window());
        Close(rig.windows.dataLogger.window());

        QVERIFY(Click(main, "Command_zero_check"));
        Form_Zero_check* zero = rig.windows.zeroCheck.window();
        QVERIFY(zero);
        VERIFY_WORKS(zero);
        QVERIFY(Click(zero, "Command_log"));
        QWidget* zeroLog = zero->findChild<Form_valix_log*>();
        VERIFY_WORKS(zeroLog);
        Close(zero);

        QVERIFY(Click(main, "Command_history"));
        VERIFY_WORKS(rig.windows.history.window());
        Close(rig.windows.history.window());

        QVERIFY(Click(main, "Command_sim"));
        QTRY_VERIFY_WITH_TIMEOUT(rig.windows.simulation.window(), 10'000); // opens on the polling's next tick
        VERIFY_WORKS(rig.windows.simulation.window());
        Close(rig.windows.simulation.window());

        QVERIFY(Click(main, "Command_chart"));
        VERIFY_WORKS(rig.windows.charts.chart1());
        VERIFY_WORKS(rig.windows.charts.chart2());
    }

    void configurationAndItsToolWindows() {
        LaptopRig rig;
        QVERIFY(rig.f.startRunning());
        rig.f.sim.meter->setParam(17, "4");
        rig.f.prompter.inputAnswers << "2867"; // the factory entry code: every button of the window shows
        QVERIFY(Click(rig.f.window.get(), "Command_cfg"));
        form_unit_select1* configuration = rig.windows.configuration.window();
        QVERIFY(configuration);
        QTRY_VERIFY(!configuration->isLoading());
        VERIFY_WORKS(configuration);

        QVERIFY(Click(configuration, "Command_kfactor_table"));
        Form_cal* curve = rig.windows.kfactor.window();
        QVERIFY(curve);
        VERIFY_WORKS(curve);
        auto* grid = curve->findChild<QAbstractItemView*>("MSFlexGrid1");
        QVERIFY(grid);
        const QRect lastPoint = grid->visualRect(grid->model()->index(19, 2));
        QVERIFY(grid->viewport()->rect().contains(lastPoint));
        curve->close();

        QVERIFY(Click(configuration, "Command_details"));
        VERIFY_WORKS(rig.windows.paramList.window());
        Close(rig.windows.paramList.window());

        QVERIFY(Click(configuration, "Command_rs485"));
        VERIFY_WORKS(rig.windows.busSettings.window());
    }
};

int main(int argc, char** argv) {
    // The tests draw on a screen of their own, as a laptop has it.
    const QSize pixels = LaptopPixels();
    if (pixels.isEmpty())
        return 1;
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("laptop.json"));
    QFile file(config);
    const QByteArray screens = QStringLiteral(R"({"screens":[{"name":"laptop","x":0,"y":0,"width":%1,)"
                                              R"("height":%2,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})")
                                   .arg(pixels.width())
                                   .arg(pixels.height())
                                   .toLatin1();
    if (!file.open(QIODevice::WriteOnly) || file.write(screens) < 0)
        return 1;
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
    qputenv("QT_SCALE_FACTOR", QByteArray::number(LaptopScale()));
    QApplication app(argc, argv);
    WindowsFitTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_windows_fit.moc"
