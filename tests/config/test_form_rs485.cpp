// The serial bus settings window in the running program: opened by the configuration window's button,
// inert for its first second by its real timer, then writing each pick and edit and showing what the meter
// reports; Exit waits for the meter work in progress.
#include "config/form_param_list.h"
#include "config/form_rs485.h"
#include "config/form_tool_window_opener.h"
#include "config/form_unit_select1_opener.h"
#include "context_rig.h"
#include "platform/widget_printer.h"
#include "support/main_fixture.h"
#include "support/wheel.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// A user's pick in a list: the selection moves and the list says it was picked.
void Pick(QComboBox* list, const QString& text) {
    const int position = list->findText(text);
    QVERIFY2(position >= 0, qPrintable(text));
    list->setCurrentIndex(position);
    emit list->activated(position);
}

struct BusWindowRig : ContextRig {
    using ContextRig::ContextRig;
    std::unique_ptr<ToolWindowOpener<Form_rs485>> opener;

    Form_rs485* open() {
        if (!start())
            return nullptr;
        opener = std::make_unique<ToolWindowOpener<Form_rs485>>(*ctx);
        opener->open();
        return opener->window();
    }
    QComboBox* list(const char* name) const {
        return opener->window()->findChild<QComboBox*>(QString::fromLatin1(name));
    }
    QString text(const char* name) const {
        return opener->window()->findChild<QLineEdit*>(QString::fromLatin1(name))->text();
    }
    bool frameShown(const char* name) const {
        return !opener->window()->findChild<QGroupBox*>(QString::fromLatin1(name))->isHidden();
    }
};

} // namespace

class FormRs485Test : public QObject {
    Q_OBJECT
private slots:
    // In the program as main() assembles it: Serial COM Settings and, in engineering mode, Details open
    // their windows.
    void configurationWindowButtonsOpenTheirWindows() {
        MainFixture f;
        QTemporaryDir printDir;
        PdfFilePrinter pdf(printDir.filePath("form.pdf"));
        ToolWindowOpener<Form1> paramList(*f.ctx);
        ToolWindowOpener<Form_rs485> busSettings(*f.ctx);
        ConfigWindowOpener configuration(*f.ctx, pdf,
                                         {[&] { paramList.open(); }, {}, [&] { busSettings.open(); }});
        MainWindowOpeners openers;
        openers.configuration = [&] { configuration.open(); };
        f.window->setOpeners(openers);
        QVERIFY(f.startRunning());
        f.prompter.inputAnswers << "5819"; // the engineering entry code
        f.window->findChild<QPushButton*>("Command_cfg")->click();
        QVERIFY(configuration.window());

        auto* rs485 = configuration.window()->findChild<QPushButton*>("Command_rs485");
        QVERIFY(!rs485->isHidden());
        QVERIFY(rs485->isEnabled());
        rs485->click();
        Form_rs485* bus = busSettings.window();
        QVERIFY(bus);
        QVERIFY(bus->isVisible());
        QCOMPARE(bus->windowTitle(), QString("Configure Serial Com"));
        QCOMPARE(bus->findChild<QComboBox*>("Combo_bus_type")->currentText(), QString("Modbus"));
        QCOMPARE(bus->findChild<QComboBox*>("Combo_baud")->currentText(), QString("9600"));
        QCOMPARE(bus->findChild<QComboBox*>("Combo_parity")->currentText(), QString("Even"));
        QCOMPARE(bus->findChild<QLineEdit*>("Text_ID")->text(), QString("1"));

        auto* details = configuration.window()->findChild<QPushButton*>("Command_details");
        QVERIFY(!details->isHidden());
        QVERIFY(details->isEnabled());
        details->click();
        QVERIFY(paramList.window());
        QVERIFY(paramList.window()->isVisible());
        QCOMPARE(paramList.window()->windowTitle(), QString("Form Entry"));
        // Opening again brings the same window to the front.
        rs485->click();
        QCOMPARE(busSettings.window(), bus);
    }

    // Picks in the first second write nothing and the list goes back to the meter's value; once the
    // window's timer has stopped a pick writes, and the list shows what the meter took.
    void firstSecondWritesNothing() {
        BusWindowRig rig;
        Form_rs485* window = rig.open();
        QVERIFY(window);
        QVERIFY(!window->interactive());
        Pick(rig.list("Combo_baud"), "115200");
        Pick(rig.list("Combo_parity"), "None");
        Pick(rig.list("Combo_bus_type"), "BACnet");
        QCOMPARE(rig.writes(), QStringList());
        QCOMPARE(rig.list("Combo_baud")->currentText(), QString("9600"));
        QCOMPARE(rig.list("Combo_parity")->currentText(), QString("Even"));
        QCOMPARE(rig.list("Combo_bus_type")->currentText(), QString("Modbus"));

        QTRY_VERIFY_WITH_TIMEOUT(window->interactive(), 5000);
        Pick(rig.list("Combo_baud"), "115200");
        QCOMPARE(rig.writes(), QStringList{"S 121  0"});
        QCOMPARE(rig.list("Combo_baud")->currentText(), QString("19200"));
    }

    // Once picks write, the wheel over a closed list still changes nothing.
    void wheelOverAClosedListWritesNothing() {
        BusWindowRig rig;
        Form_rs485* window = rig.open();
        QVERIFY(window);
        QTRY_VERIFY_WITH_TIMEOUT(window->interactive(), 5000);
        for (const char* name : {"Combo_bus_type", "Combo_baud", "Combo_parity"}) {
            QComboBox* list = rig.list(name);
            const QString before = list->currentText();
            TurnWheel(list, -1);
            TurnWheel(list, 1);
            QCoreApplication::processEvents();
            QCOMPARE(list->currentText(), before);
        }
        QCOMPARE(rig.writes(), QStringList());
    }

    // Modbus to BACnet in the window: the BACnet frames show, parity hides, the address is the BACnet one,
    // and the BACnet boxes keep what they showed.
    void modbusToBacnet() {
        BusWindowRig rig;
        Form_rs485* window = rig.open();
        QVERIFY(window);
        rig.sim.meter->setParam(280, "42");
        QVERIFY(!rig.frameShown("Frame_bacnet_name"));
        QTRY_VERIFY_WITH_TIMEOUT(window->interactive(), 5000);
        Pick(rig.list("Combo_bus_type"), "BACnet");
        QCOMPARE(rig.writes(), QStringList{"S 125  5"});
        for (const char* frame : {"Frame_baud", "Frame_address", "Frame_bacnet_max_master", "Frame_bacnet_id",
                                  "Frame_bacnet_name"})
            QVERIFY2(rig.frameShown(frame), frame);
        QVERIFY(!rig.frameShown("Frame_parity"));
        QCOMPARE(rig.text("Text_ID"), QString("42"));
        QCOMPARE(rig.text("Text_bacnet_name"), QString("MK1_FLOW"));
        QCOMPARE(rig.list("Combo_baud")->currentIndex(), -1);
        QCOMPARE(rig.list("Combo_baud")->itemText(0), QString(" "));
        // A blank rate is 9600 for BACnet.
        Pick(rig.list("Combo_baud"), " ");
        QCOMPARE(rig.writes().last(), QString("S 121  1"));
        QCOMPARE(rig.list("Combo_baud")->currentText(), QString("9600"));
    }

    // A click on a box opens its editor; the box then shows what the meter took.
    void boxClickOpensItsEditor() {
        BusWindowRig rig;
        Form_rs485* window = rig.open();
        QVERIFY(window);
        rig.prompter.inputAnswers << "17";
        auto* box = window->findChild<QLineEdit*>("Text_ID");
        QTest::mouseClick(box, Qt::LeftButton);
        QTRY_COMPARE(rig.text("Text_ID"), QString("17"));
        QCOMPARE(rig.prompter.shown.value(0).text, QString("Enter Meter address"));
        QCOMPARE(rig.writes(), QStringList{"S 039 17"});
    }

    // Exit during the load's reads: the window hides at once and goes once the load has ended, and the
    // page of reads is complete.
    void exitDuringTheLoad() {
        BusWindowRig rig;
        QVERIFY(rig.start());
        rig.sim.meter->delayReplies(-1, 20);
        rig.opener = std::make_unique<ToolWindowOpener<Form_rs485>>(*rig.ctx);
        QPointer<Form_rs485> window;
        QStringList atUnload;
        bool hiddenAtOnce = false;
        QObject context;
        rig.sim.atCommand("R 121", &context, [&] {
            window = rig.opener->window();
            connect(window, &Form_rs485::unloaded, [&] { atUnload = rig.sim.distinctCommands(); });
            // Queued: the window's events run inside this read's (late) reply wait.
            QMetaObject::invokeMethod(
                window,
                [&] {
                    window->findChild<QPushButton*>("Command_exit")->click();
                    hiddenAtOnce = window->isHidden();
                },
                Qt::QueuedConnection);
        });
        rig.opener->open();
        QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 5000);
        QVERIFY(hiddenAtOnce);
        QCOMPARE(atUnload, (QStringList{"R 125", "R 247", "R 121", "R 122", "R 039"}));
        QCOMPARE(rig.writes(), QStringList());
    }
};

QTEST_MAIN(FormRs485Test)
#include "test_form_rs485.moc"
