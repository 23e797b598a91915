// The K-factor curve window in the running program: opened by the configuration window's Kfactor Table in
// factory mode, filled from the simulated meter, editing points through the grid, and printing the table.
#include "config/form_unit_select1_opener.h"
#include "platform/widget_printer.h"
#include "support/main_fixture.h"
#include "util/number_format.h"
#include "verify/form_cal_opener.h"

#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>

namespace {

// Drives the curve window from opening to printing against a simulated meter, with scripted
// answers for its prompts. CurveRig builds the program and links main window, configuration window
// and curve window by callbacks; its helpers then click or type in the grid and read the cells
// back. Most tests clear the transcript after opening, so that only the commands of the step under
// test are judged. RefusingPrinter returns an error text from print, which takes the place of the
// PDF printer to reach the failure path.
class RefusingPrinter : public Printer {
public:
    QString print(const QImage&, const QStringList&, const QString&) override {
        return QStringLiteral("No printer is set up on this computer.");
    }
};

// The program as main() assembles it: the curve window behind the configuration window's button.
struct CurveRig {
    // Members are destroyed in reverse order, so the openers go before the printer and the fixture
    // they refer to. Keep the fixture first.
    MainFixture f;
    QTemporaryDir printDir;
    // Takes its path from printDir, which must therefore be declared above it.
    PdfFilePrinter pdf{printDir.filePath("curve.pdf")};
    std::unique_ptr<KFactorWindowOpener> curve;
    std::unique_ptr<ConfigWindowOpener> configuration;

    explicit CurveRig(Printer* printer = nullptr) {
        // A printer passed in replaces the PDF one for the curve window only, and has to outlive
        // the rig.
        curve = std::make_unique<KFactorWindowOpener>(*f.ctx, printer ? *printer : pdf);
        ConfigWindowOpeners configOpeners;
        // The callbacks capture this, so a rig must stay where it was built and not be copied or
        // moved.
        configOpeners.kfactorTable = [this] { curve->open(); };
        configuration = std::make_unique<ConfigWindowOpener>(*f.ctx, pdf, configOpeners);
        MainWindowOpeners openers;
        openers.configuration = [this] { configuration->open(); };
        f.window->setOpeners(openers);
    }
    // Brings up the program without opening the curve window, so that a test can go through the
    // buttons or prepare the meter first.
    bool start() {
        if (!f.startRunning())
            return false;
        f.sim.meter->setParam(17, "4"); // logged in, as the factory entry code leaves the meter
        // The start-up traffic is dropped, so that writes() reports only what follows.
        f.sim.meter->clearTranscript();
        return true;
    }
    // The curve window opened straight away, as the button does.
    Form_cal* open() {
        // The null pointer makes the caller's QVERIFY stop the test before it touches a window
        // that isn't there.
        if (!start())
            return nullptr;
        curve->open();
        return curve->window();
    }
    // Needs an open curve window, since the window pointer is used unchecked; the same goes for
    // cell, enter and click.
    QTableWidget* grid() const { return curve->window()->findChild<QTableWidget*>("MSFlexGrid1"); }
    // Points count from 1 and grid rows from 0; the column titles are a header and take up no row.
    QString cell(int point, int column) const { return grid()->item(point - 1, column)->text(); }
    // Enter on the cell of a point, as a user of the keyboard does.
    void enter(int point, int column) const {
        QTableWidget* g = grid();
        g->setFocus();
        g->setCurrentCell(point - 1, column);
        QTest::keyClick(g, Qt::Key_Return);
    }
    // A click on the cell of a point, as the user makes it.
    void click(int point, int column) const {
        QTableWidget* g = grid();
        // A row outside the viewport can't be hit by a click, so it is scrolled into sight before
        // its rectangle is taken.
        g->scrollToItem(g->item(point - 1, column));
        const QRect rect = g->visualItemRect(g->item(point - 1, column));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, rect.center());
    }
    QStringList writes() const { return f.sim.distinctWrites(); }
};

} // namespace

// Each test builds its own rig and so starts with a fresh meter, window and prompter.
class FormCalTest : public QObject {
    Q_OBJECT
private slots:
    void kfactorTableOpensTheFilledWindowInFactoryMode() {
        CurveRig rig;
        QVERIFY(rig.start());
        // The answer must be queued before the click, because the prompt comes up while click() is
        // still running.
        rig.f.prompter.inputAnswers << "2867"; // the factory entry code
        rig.f.window->findChild<QPushButton*>("Command_cfg")->click();
        QVERIFY(rig.configuration->window());
        auto* button = rig.configuration->window()->findChild<QPushButton*>("Command_kfactor_table");
        QVERIFY(!button->isHidden());
        QVERIFY(button->isEnabled());
        button->click();
        Form_cal* window = rig.curve->window();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        // The window is already filled when the button's click() returns: open() comes back only
        // once the reading has ended.
        QVERIFY(!window->isBusy());
        QCOMPARE(window->windowTitle(), QString("K factor curve data"));
        QCOMPARE(window->findChild<QLabel*>("Label1")->text(),
                 QString("Note:  A zero velocity value is taken as the end of the table except for the first "
                         "point"));
        QVERIFY(window->findChild<QProgressBar*>()->isHidden());
        QTableWidget* grid = rig.grid();
        QCOMPARE(grid->rowCount(), 20);
        QCOMPARE(grid->columnCount(), 3);
        QCOMPARE(grid->horizontalHeaderItem(0)->text(), QString("  Velocity [mol/s]"));
        QCOMPARE(grid->horizontalHeaderItem(1)->text(), QString("  Correction [%]"));
        QCOMPARE(grid->horizontalHeaderItem(2)->text(), QString("  Flow [SCFM]"));
        // The meter's default curve: 4.026 in pipe, SCFM, divisor 1.2047.
        QCOMPARE(rig.cell(1, 0), QString("Vel1 = 0.5"));
        QCOMPARE(rig.cell(2, 1), QString("Corr2 = 0.35"));
        // The pipe's cross-section in square metres: 4.026 in is 0.10226 m, which gives about
        // 0.008213.
        const double area = std::pow(4.026 * 25.4 * 0.001, 2) * 3.14159 / 4;
        // Flow is worked out from the velocity, 10 for the fourth point: 10 * 0.008213 * 3600 /
        // 1.2047 * 0.588577791 is about 144.45.
        QCOMPARE(rig.cell(4, 2),
                 QString("Flow4 = ") + FormatDecimals(10 * area * 3600 / 1.2047 * 0.588577791));
        QCOMPARE(rig.cell(20, 0), QString("Vel20 = 0."));
        for (int c = 0; c < 3; ++c)
            QCOMPARE(grid->columnWidth(c), 167);
    }

    // At its own size every point is in sight; a window made smaller narrows the rows first, and scrolls
    // only once they are as narrow as their text.
    void thePointsShareTheHeight() {
        CurveRig rig;
        Form_cal* window = rig.open();
        QVERIFY(window);
        QTableWidget* grid = rig.grid();
        // Row 19 is the twentieth point. The lambda measures afresh on each call, so it can be
        // polled while the layout settles.
        const auto lastRowFits = [grid] {
            return grid->rowViewportPosition(19) + grid->rowHeight(19) <= grid->viewport()->height();
        };
        window->resize(window->sizeHint());
        // A resize reaches the rows through the event loop, hence the waiting form of the check.
        QTRY_VERIFY(lastRowFits());
        const int roomy = grid->rowHeight(0);
        // Taking 40 pixels from the window takes 2 from each of the 20 rows, which the rows can
        // still give up without scrolling.
        window->resize(window->width(), window->sizeHint().height() - 2 * 20); // rows 2 pixels narrower
        QTRY_VERIFY(grid->rowHeight(0) < roomy);
        QVERIFY(lastRowFits());
        window->resize(window->width(), window->sizeHint().height() / 3);
        QTRY_VERIFY(grid->verticalScrollBar()->isVisible());
        // Scrolling may start only when the rows are at their minimum height, so this is checked
        // once the bar shows.
        QCOMPARE(grid->rowHeight(0), grid->verticalHeader()->minimumSectionSize());
    }

    void editsThroughTheGrid_data() {
        QTest::addColumn<int>("point");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("write");
        QTest::addColumn<QString>("cellAfter");
        QTest::addColumn<bool>("byKeyboard");
        const double area = std::pow(4.026 * 25.4 * 0.001, 2) * 3.14159 / 4;
        // The reverse of the flow formula, as the meter stores velocities only: a flow of 100
        // becomes about 6.9226, sent as "6.923" with three decimals at most.
        const QString velocity = FormatNumber(100 / 3600.0 / 0.588577791 * 1.2047 / area, u"0.###");
        QTest::newRow("row 3, flow") << 3 << 2 << "100"
                                     << "Enter flow value:"
                                     << "Enter flow value"
                                     << "S 440 " + velocity << "Vel3 = " + velocity << false;
        // Each point has two parameters in a row: velocity at 434 + 2 * point and correction one
        // above. Point 20 gives 474 and 475, point 3 gives 440.
        QTest::newRow("row 20, correction") << 20 << 1 << "-0.25"
                                            << "Enter correction value:"
                                            << "Enter correction[%] value"
                                            << "S 475 -0.25"
                                            << "Corr20 = -0.25" << false;
        QTest::newRow("row 1, velocity") << 1 << 0 << "0.75"
                                         << "Enter velocity value:"
                                         << "Enter velocity value"
                                         << "S 436 0.75"
                                         << "Vel1 = 0.75" << false;
        QTest::newRow("row 4, velocity, by Enter") << 4 << 0 << "1.5"
                                                   << "Enter velocity value:"
                                                   << "Enter velocity value"
                                                   << "S 442 1.5"
                                                   << "Vel4 = 1.5" << true;
        // The meter keeps a correction outside its range; the grid shows what it holds.
        QTest::newRow("refused by the meter") << 2 << 1 << "80"
                                              << "Enter correction value:"
                                              << "Enter correction[%] value"
                                              << "S 439 80"
                                              << "Corr2 = 0.35" << false;
    }
    void editsThroughTheGrid() {
        QFETCH(int, point);
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(QString, write);
        QFETCH(QString, cellAfter);
        QFETCH(bool, byKeyboard);
        CurveRig rig;
        QVERIFY(rig.open());
        rig.f.sim.meter->clearTranscript();
        // Queued before the key or click, since the edit asks for its value as soon as it starts.
        rig.f.prompter.inputAnswers << typed;
        if (byKeyboard)
            rig.enter(point, column);
        else
            rig.click(point, column);
        // The window may not be busy yet just after the click, so isBusy() alone could pass too
        // early. Re-reading 20 points with two values each takes 40 commands, and the write and
        // its read-back come on top.
        QTRY_VERIFY(!rig.curve->window()->isBusy() && rig.f.sim.commands().size() > 40);
        // Exactly one prompt, the input box: a value the meter refuses brings up no message.
        QCOMPARE(rig.f.prompter.shown.size(), 1);
        // QTEST fetches the column of that name itself, which is why prompt and title have no
        // QFETCH above.
        QTEST(rig.f.prompter.shown[0].text, "prompt");
        QTEST(rig.f.prompter.shown[0].title, "title");
        QCOMPARE(rig.writes(), QStringList{write});
        // Written, read back, then the whole curve again.
        const QStringList commands = rig.f.sim.distinctCommands();
        // Entry 0 is the write. "S 440 6.923" is cut to "S 440" and turned into "R 440", the
        // read-back; "R 22", the unit, then opens the new reading of the curve.
        QCOMPARE(commands.mid(1, 2), QStringList({write.section(' ', 0, 1).replace('S', 'R'), "R 22"}));
        // A flow is stored as a velocity, so an edit in column 2 is checked in column 0.
        const int shownColumn = column == 2 ? 0 : column;
        QCOMPARE(rig.cell(point, shownColumn), cellAfter);
    }

    void theHeaderRowCannotBeEdited() {
        CurveRig rig;
        QVERIFY(rig.open());
        QHeaderView* header = rig.grid()->horizontalHeader();
        for (int c = 0; c < 3; ++c)
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(c) + 20, header->height() / 2));
        // Points run from 1 to 20, so 0 and 21 are the first values outside on either side; both
        // calls must do nothing.
        rig.curve->window()->editCell(0, 1);
        rig.curve->window()->editCell(21, 0);
        // An edit may start through the event loop, so it gets time to show up before its absence
        // is checked.
        QTest::qWait(50);
        QVERIFY2(rig.f.prompter.strictViolations().isEmpty(), qPrintable(rig.f.prompter.strictViolations()));
        QVERIFY(rig.writes().isEmpty());
    }

    void aFlowIsRefusedWhereItCannotBeConverted_data() {
        QTest::addColumn<int>("parameter");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("reason");
        QTest::newRow("unit without factor") << 22 << "12"
                                             << "(code 12) has no conversion";
        QTest::newRow("pipe without diameter") << 32 << "0"
                                               << "diameter is 0";
    }
    void aFlowIsRefusedWhereItCannotBeConverted() {
        QFETCH(int, parameter);
        QFETCH(QString, value);
        QFETCH(QString, reason);
        CurveRig rig;
        // Set before open(), because the window judges the entry by the unit and pipe values it
        // read while filling.
        rig.f.sim.meter->setParam(parameter, value.toStdString());
        QVERIFY(rig.open());
        rig.f.sim.meter->clearTranscript();
        rig.f.prompter.inputAnswers << "100";
        rig.f.prompter.messageAnswers << PromptAnswer::Ok; // the refusal, with its reason
        rig.click(5, 2);
        // The first prompt is the input box; the refusal follows through the event loop and has to
        // be waited for.
        QTRY_COMPARE(rig.f.prompter.messageTexts().size(), 1);
        QVERIFY2(rig.f.prompter.messageTexts()[0].contains(reason),
                 qPrintable(rig.f.prompter.messageTexts()[0]));
        QCOMPARE(rig.f.prompter.shown.last().title, kAppTitle);
        // Refused before anything is sent: there is neither a write nor another read.
        QVERIFY(rig.f.sim.commands().isEmpty());
    }

    void printsTheTableToAFile() {
        CurveRig rig;
        QVERIFY(rig.open());
        rig.curve->window()->findChild<QPushButton*>("Command_print")->click();
        QFile pdf(rig.printDir.filePath("curve.pdf"));
        // The file is opened straight after the click, so printing has to be finished when click()
        // returns.
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        // The signature each PDF file starts with; the size check below rules out a file with
        // little more than that.
        QVERIFY(pdf.read(5) == "%PDF-");
        QVERIFY(pdf.size() > 2000);
        QVERIFY(rig.f.prompter.messageTexts().isEmpty());
    }

    void aPrinterThatRefusesSaysSo() {
        // Declared before the rig, which keeps a reference to it, so it is destroyed after the
        // rig.
        RefusingPrinter printer;
        CurveRig rig(&printer);
        QVERIFY(rig.open());
        rig.f.prompter.expect("No printer is set up on this computer.");
        rig.curve->window()->findChild<QPushButton*>("Command_print")->click();
        QCOMPARE(rig.f.prompter.messageTexts(), QStringList{"No printer is set up on this computer."});
    }

    // A silent meter takes seconds per read: the progress shows, and Exit ends the reading after the point in
    // hand instead of after all twenty.
    void exitDuringTheReadingOfASilentMeter() {
        CurveRig rig;
        QVERIFY(rig.start());
        // Silenced only after start(), so the program comes up with a meter that answers.
        rig.f.sim.meter->setSilent(true);
        bool progressShown = false;
        // Armed before open(), which doesn't return until the reading ends; the timer fires from
        // the events handled during that reading. Placed after open(), it would come too late.
        QTimer::singleShot(150, [&] {
            Form_cal* window = rig.curve->window();
            progressShown = window && window->findChild<QProgressBar*>()->isVisible();
            if (window)
                window->findChild<QPushButton*>("Command_exit")->click();
        });
        rig.curve->open();
        QVERIFY(progressShown);
        // The window goes away through the event loop, so its end is awaited.
        QTRY_VERIFY(!rig.curve->window());
        // 438 is the velocity of point 2 (434 + 2 * 2). Its absence shows that the reading stopped
        // within the first point.
        QVERIFY(!rig.f.sim.distinctCommands().contains("R 438"));
    }
};

// The windows need a full QApplication, which this macro creates.
QTEST_MAIN(FormCalTest)
#include "test_form_cal.moc"
