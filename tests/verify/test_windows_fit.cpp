// On a laptop screen, 1366×768 at 125 %, the configuration window and the K factor curve show every control
// whole: nothing cut by the window's edge or hidden in a scrolled part, and the windows inside the screen.
#include "config/form_unit_select1_opener.h"
#include "platform/widget_printer.h"
#include "support/main_fixture.h"
#include "verify/form_cal_opener.h"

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
        // QAbstractButton takes in push buttons, check boxes and radio buttons alike. Plain
        // containers are not listed themselves, but they still count below as ancestors that clip.
        const bool control = qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLineEdit*>(widget) ||
                             qobject_cast<QComboBox*>(widget) || qobject_cast<QGroupBox*>(widget) ||
                             qobject_cast<QAbstractItemView*>(widget) || qobject_cast<QLabel*>(widget);
        // isVisibleTo asks whether the widget would show along with the window, so controls hidden
        // on purpose are not reported as cut.
        if (!control || !widget->isVisibleTo(window))
            continue;
        const QRect place(widget->mapTo(window, QPoint(0, 0)), widget->size());
        QRect sight = window->rect();
        // Sight shrinks to what every ancestor leaves visible. A button 30 high at y 190, inside a
        // holder that ends at y 200, reaches 220 and is reported even when the window itself is
        // taller.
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
    // Returning descriptions instead of a flag lets a failed comparison with the empty list name
    // the control and its place.
    return cut;
}

// Wires the main window to the real configuration and curve openers. Members are destroyed in
// reverse order, so both openers go before the printer and the fixture they were built on. The
// callbacks capture this, so the rig must stay where it was built.
struct LaptopRig {
    MainFixture f;
    QTemporaryDir printDir;
    PdfFilePrinter pdf{printDir.filePath("print.pdf")};
    std::unique_ptr<KFactorWindowOpener> curve;
    std::unique_ptr<ConfigWindowOpener> configuration;

    LaptopRig() {
        curve = std::make_unique<KFactorWindowOpener>(*f.ctx, pdf);
        ConfigWindowOpeners configOpeners;
        configOpeners.kfactorTable = [this] { curve->open(); };
        configuration = std::make_unique<ConfigWindowOpener>(*f.ctx, pdf, configOpeners);
        MainWindowOpeners openers;
        openers.configuration = [this] { configuration->open(); };
        f.window->setOpeners(openers);
    }
};

} // namespace

class WindowsFitTest : public QObject {
    Q_OBJECT

private slots:
    // Guards the other test: on a larger screen its checks could pass without proving anything.
    // 1366 / 1.25 is 1092.8 and 768 / 1.25 is 614.4, rounded to 1093 and 614.
    void theScreenIsALaptops() {
        const QScreen* screen = QGuiApplication::primaryScreen();
        QCOMPARE(screen->devicePixelRatio(), 1.25);
        QCOMPARE(screen->geometry().size(), QSize(1093, 614)); // 1366 × 768 pixels, in the program's units
    }

    void configurationAndCurveShowWhole() {
        LaptopRig rig;
        QVERIFY(rig.f.startRunning());
        rig.f.sim.meter->setParam(17, "4");
        // The answer has to be queued before the click, because the prompt comes up while the
        // click is being handled.
        rig.f.prompter.inputAnswers << "2867"; // the factory entry code: the curve's button shows
        rig.f.window->findChild<QPushButton*>("Command_cfg")->click();
        QWidget* configuration = rig.configuration->window();
        QVERIFY(configuration);
        // Waits with the event loop running until the window has finished loading, so the layout
        // is measured in its final state.
        QTRY_VERIFY(!rig.configuration->window()->isLoading());
        const QRect screen = configuration->screen()->availableGeometry();
        QVERIFY(screen.contains(configuration->frameGeometry()));
        QCOMPARE(CutControls(configuration), QStringList());

        configuration->findChild<QPushButton*>("Command_kfactor_table")->click();
        QWidget* curve = rig.curve->window();
        QVERIFY(curve);
        QVERIFY(screen.contains(curve->frameGeometry()));
        QCOMPARE(CutControls(curve), QStringList());
        auto* grid = curve->findChild<QAbstractItemView*>("MSFlexGrid1");
        QVERIFY(grid);
        // CutControls sees the grid only as one widget and cannot tell rows scrolled out of it.
        // Indexes count from 0, so this is the third cell of the twentieth row, which must lie
        // wholly inside the viewport.
        const QRect lastPoint = grid->visualRect(grid->model()->index(19, 2));
        QVERIFY(grid->viewport()->rect().contains(lastPoint));
    }
};

// The platform and scale variables are read when QApplication is constructed, so the screen file
// and both settings must be ready before that. This is why the test has its own main.
int main(int argc, char** argv) {
    // The tests draw on a screen of their own, as a laptop has it.
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("laptop.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(R"({"screens":[{"name":"laptop","x":0,"y":0,"width":1366,"height":768,"logicalDpi":96,)"
                   R"("logicalBaseDpi":96,"dpr":1}]})") < 0)
        return 1;
    // Closing flushes the text to disk before the platform plugin reads it.
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
    // The screen file leaves the device ratio at 1, so this factor alone makes the 1.25 the first
    // test checks.
    qputenv("QT_SCALE_FACTOR", "1.25");
    QApplication app(argc, argv);
    WindowsFitTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_windows_fit.moc"
