// The serial bus settings as plain procedures, against the simulated meter: what the load selects and shows
// by the option bits and the bus type, and what each pick and editor writes and then shows.
#include "config/bus_settings.h"
#include "config_rig.h"

#include <QTest>

namespace {

using Entries = QList<BusListEntry>;

// An empty optional and an optional that holds an empty list both give an empty result, so a test
// that must tell them apart has to look at the optional itself. A plain entry list can be passed
// too, since it converts to the optional.
QStringList Texts(const std::optional<Entries>& entries) {
    QStringList texts;
    // value_or returns its list by value here, and the range loop keeps that temporary alive until
    // the loop ends.
    for (const BusListEntry& entry : entries.value_or(Entries{}))
        texts << entry.text;
    return texts;
}

// The fields a screen shows, by frame.
QStringList ShownFrames(const ScreenChanges& changes) {
    // A frame that the changes hide and a frame that they do not mention are both left out. The
    // result follows the order of the names below, not the order of the changes, so the expected
    // lists in the tests must use this order as well.
    QStringList shown;
    // Each name starts with the six characters of "Frame_", which mid(6) cuts off:
    // "Frame_bacnet_id" becomes "bacnet_id". A name with another prefix would come out wrongly
    // cut.
    for (const char* frame : {"Frame_baud", "Frame_parity", "Frame_address", "Frame_bacnet_max_master",
                              "Frame_bacnet_id", "Frame_bacnet_name"})
        if (changes.shownOf(QString::fromLatin1(frame)).value_or(false))
            shown << QString::fromLatin1(frame).mid(6);
    return shown;
}

// Adds the object under test to the simulated meter and the scripted prompter of the base. A test
// either calls startBus, or calls start and builds its own BusSettings when it needs more
// parameters set first.
struct BusRig : ConfigRig {
    using ConfigRig::ConfigRig;
    // Null until startBus has succeeded. As a member of the derived struct it is destroyed before
    // the meter and prompter of the base, which it was built with.
    std::unique_ptr<BusSettings> bus;
    // Both parameters are set before BusSettings is built, so the first load finds them in the
    // meter. The default option bits "0" offer None, Modbus and BACnet; a test that needs HART
    // passes "4" or "5". On false, bus is still null, so callers wrap the call in QVERIFY, which
    // ends the test there.
    bool startBus(const char* busType, const char* optionBits = "0") {
        if (!start())
            return false;
        set(247, optionBits);
        set(125, busType);
        bus = std::make_unique<BusSettings>(meter(), prompter);
        return true;
    }
};

} // namespace

// Each slot builds its own rig, so no meter state passes from one test or row to the next. A slot
// ending in _data fills the table for the slot of the same name. Columns that are not fetched with
// QFETCH are still checked, because QTEST looks up its expected value by column name.
class BusSettingsTest : public QObject {
    Q_OBJECT
private slots:
    // The tables: the bus types by option bits, the baud codes both ways.
    void busTypesByOptionBits_data() {
        QTest::addColumn<int>("bits");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QList<int>>("codes");
        // The position in the list and the code differ: BACnet is the third entry, position 2, but
        // has code 5. Selections on the screen are positions, while parameter 125 holds the code.
        QTest::newRow("0") << 0 << QStringList{"None", "Modbus", "BACnet"} << QList<int>{0, 1, 5};
        QTest::newRow("1") << 1 << QStringList{"None"} << QList<int>{0};
        QTest::newRow("5") << 5 << QStringList{"None", "HART"} << QList<int>{0, 4};
        // HART comes last although its code 4 is lower than BACnet's 5, so the codes are not in
        // rising order and a position cannot be worked out from a code.
        QTest::newRow("4 alone") << 4 << QStringList{"None", "Modbus", "BACnet", "HART"}
                                 << QList<int>{0, 1, 5, 4};
    }
    void busTypesByOptionBits() {
        QFETCH(int, bits);
        QFETCH(QStringList, texts);
        QFETCH(QList<int>, codes);
        const Entries entries = BusTypeEntries(bits);
        QCOMPARE(Texts(entries), texts);
        // The codes are gathered in list order, so the comparison fails on a wrong order as well
        // as on a wrong code.
        QList<int> got;
        for (const BusListEntry& e : entries)
            got << e.code;
        QCOMPARE(got, codes);
    }

    void baudCodes() {
        QCOMPARE(Texts(BaudListModbus()),
                 (QStringList{"1200", "2400", "4800", "9600", "19200", "38400", "57600", "76800", "115200"}));
        // The BACnet list keeps blank entries in place of the three lowest rates. Both lists
        // therefore have 9600 at position 3, and one table of codes serves both.
        QCOMPARE(Texts(BaudListBACnet()).mid(0, 4), (QStringList{" ", " ", " ", "9600"}));
        // Checks the round trip for each of the nine positions: code to position and back. For
        // example, code 1 is 9600 at position 3, and code 0 is 19200 at position 4.
        for (int position = 0; position < 9; ++position) {
            QCOMPARE(BaudListModbus()[position].code, kBaudCodes[position]);
            QCOMPARE(BaudListBACnet()[position].code, kBaudCodes[position]);
            QCOMPARE(BaudListPosition(kBaudCodes[position]), position);
        }
        // A code that is not in the table gives 9, one past the last position 8. It must not be
        // used as an index; the load turns such a code into entry -1, as the row "baud code
        // without entry" expects.
        QCOMPARE(BaudListPosition(9), 9);
        QCOMPARE(BaudListPosition(-1), 9);
    }

    // The load reads and selects what the meter holds and writes nothing, whatever it holds.
    void loadShowsTheMetersBus_data() {
        QTest::addColumn<QString>("busType");
        QTest::addColumn<QString>("bits");
        QTest::addColumn<QString>("baud");
        QTest::addColumn<QString>("parity");
        QTest::addColumn<int>("busEntry");
        QTest::addColumn<int>("bauds");
        QTest::addColumn<int>("baudEntry");
        QTest::addColumn<int>("parityEntry");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("reads");
        const QStringList modbusFields{"baud", "parity", "address"};
        // The load reads these four for each bus type, in this order, even where the baud or
        // parity field is not shown. The parameters of the bus's own fields follow, and
        // distinctCommands is compared with the whole list, order included.
        const QStringList common{"R 125", "R 247", "R 121", "R 122"};
        // The values stand in the order of the columns: bus type 1, option bits 0, baud code 1 and
        // parity 1 in the meter. Expected are bus entry 1, nine rates, baud entry 3 and parity
        // entry 1, then the address, the frames and the reads.
        QTest::newRow("Modbus at 9600")
            << "1"
            << "0"
            << "1"
            << "1" << 1 << 9 << 3 << 1 << "1" << modbusFields << common + QStringList{"R 039"};
        QTest::newRow("Modbus at 19200, odd")
            << "1"
            << "0"
            << "0"
            << "0" << 1 << 9 << 4 << 0 << "1" << modbusFields << common + QStringList{"R 039"};
        // Parity is read and its entry selected, here 2, but its frame is not among those shown.
        // The ID, parameter 283, is read before the name, parameter 282.
        QTest::newRow("BACnet") << "5"
                                << "0"
                                << "8"
                                << "2" << 2 << 9 << 8 << 2 << "1"
                                << QStringList{"baud", "address", "bacnet_max_master", "bacnet_id",
                                               "bacnet_name"}
                                << common + QStringList{"R 280", "R 281", "R 283", "R 282"};
        // With option bits 5 the list is None and HART, so code 4 is entry 1. The baud list is
        // empty, so baud code 3 can select nothing and the entry is -1.
        QTest::newRow("HART") << "4"
                              << "5"
                              << "3"
                              << "1" << 1 << 0 << -1 << 1 << "0" << QStringList{"address"}
                              << common + QStringList{"R 419"};
        QTest::newRow("none") << "0"
                              << "0"
                              << "1"
                              << "1" << 0 << 0 << -1 << 1 << QString() << QStringList{} << common;
        // Cases the meter should not report: nothing it cannot select is selected, and nothing is written.
        QTest::newRow("Modbus with only None offered")
            << "1"
            << "1"
            << "1"
            << "1" << -1 << 9 << 3 << 1 << "1" << modbusFields << common + QStringList{"R 039"};
        // Code 7 matches no entry, and the screen is then treated as for no bus: no frames, no
        // rates, no address and no reads beyond the common four.
        QTest::newRow("unknown bus type")
            << "7"
            << "0"
            << "1"
            << "1" << -1 << 0 << -1 << 1 << QString() << QStringList{} << common;
        // BaudListPosition gives 9 for code 9, which is outside the nine entries 0 to 8, so the
        // expected selection is -1.
        QTest::newRow("baud code without entry")
            << "1"
            << "0"
            << "9"
            << "1" << 1 << 9 << -1 << 1 << "1" << modbusFields << common + QStringList{"R 039"};
        QTest::newRow("parity without entry")
            << "1"
            << "0"
            << "1"
            << "7" << 1 << 9 << 3 << -1 << "1" << modbusFields << common + QStringList{"R 039"};
        // The same HART code 4 is entry 3 here and entry 1 with option bits 5, because the
        // selection depends on which types are offered.
        QTest::newRow("option bits 4 alone, HART")
            << "4"
            << "4"
            << "1"
            << "1" << 3 << 0 << -1 << 1 << "0" << QStringList{"address"} << common + QStringList{"R 419"};
    }
    void loadShowsTheMetersBus() {
        QFETCH(QString, busType);
        QFETCH(QString, bits);
        QFETCH(QString, baud);
        QFETCH(QString, parity);
        QFETCH(QString, address);
        QFETCH(int, bauds);
        BusRig rig;
        QVERIFY(rig.start());
        rig.set(247, bits.toLatin1().constData());
        rig.set(125, busType.toLatin1().constData());
        rig.set(121, baud.toLatin1().constData());
        rig.set(122, parity.toLatin1().constData());
        // Drops the traffic from before this point, so that the reads and writes compared below
        // are those of BusSettings alone.
        rig.sim.meter->clearTranscript();
        BusSettings bus(rig.meter(), rig.prompter);
        const BusScreen screen = bus.load();
        const ScreenChanges& c = screen.changes;
        // -2 stands for no change to the box at all, which is different from -1, a change that
        // selects nothing. Without this the two cases could not be told apart in the table.
        QTEST(c.entryOf("Combo_bus_type").value_or(-2), "busEntry");
        QCOMPARE(int(screen.bauds.value_or(Entries{}).size()), bauds);
        QTEST(c.entryOf("Combo_baud").value_or(-2), "baudEntry");
        QTEST(c.entryOf("Combo_parity").value_or(-2), "parityEntry");
        QCOMPARE(c.textOf("Text_ID").value_or(QString()), address);
        QTEST(ShownFrames(c), "shown");
        QTEST(rig.sim.distinctCommands(), "reads");
        QCOMPARE(Texts(screen.parities), (QStringList{"Odd", "Even", "None"}));
        QCOMPARE(rig.writes(), QStringList());
    }

    void bacnetLoadShowsItsTexts() {
        BusRig rig;
        QVERIFY(rig.startBus("5"));
        const BusScreen screen = rig.bus->load();
        // A blank first entry shows that the BACnet list was taken; the Modbus list starts with
        // 1200.
        QCOMPARE(Texts(screen.bauds).first(), QString(" "));
        // The load shows these replies with their leading blank. The editors show the two numbers
        // without it, so the expected texts differ between this test and bacnetEditors.
        QCOMPARE(screen.changes.textOf("Text_bacnet_max_master"), QStringLiteral(" 127"));
        QCOMPARE(screen.changes.textOf("Text_bacnet_id"), QStringLiteral(" 730001"));
        QCOMPARE(screen.changes.textOf("Text_bacnet_name"), QStringLiteral(" Q7300_FLOW"));
    }

    // No reply to the baud rate: the bus type alone is shown.
    void silentBaudShowsOnlyTheBusType() {
        BusRig rig;
        QVERIFY(rig.startBus("1"));
        // The link repeats a command that gets no reply, so losing one reply could be made good by
        // the retry. Four are dropped to make the whole read fail.
        rig.sim.meter->dropReplies(4, "R 121");
        const BusScreen screen = rig.bus->load();
        QCOMPARE(screen.changes.entryOf("Combo_bus_type"), 1);
        QCOMPARE(ShownFrames(screen.changes), QStringList());
        QCOMPARE(screen.changes.entryOf("Combo_baud"), std::nullopt);
        // The load ends at the failed baud rate and does not go on to the parity.
        QVERIFY(!rig.sim.commands().contains("R 122"));
    }

    // A pick of a rate is written with its sign blank; a rate the bus cannot run at is replaced before it
    // is sent, and the list shows what the meter then reports.
    void baudPicks_data() {
        QTest::addColumn<QString>("busType");
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("picked"); // the code of the entry picked
        QTest::addColumn<QStringList>("writes");
        QTest::addColumn<int>("shown");
        // The written text has two blanks: one separates the parameter number from the value, the
        // other stands in the place of the sign. Code 8 is replaced by code 0, which is 19200 at
        // position 4.
        QTest::newRow("Modbus 115200 becomes 19200") << "1"
                                                     << "1" << 8 << QStringList{"S 121  0"} << 4;
        QTest::newRow("Modbus 38400 becomes 19200") << "1"
                                                    << "1" << 5 << QStringList{"S 121  0"} << 4;
        QTest::newRow("Modbus 2400") << "1"
                                     << "1" << 3 << QStringList{"S 121  3"} << 1;
        // Code 4 belongs to a blank entry of the BACnet list and is replaced by code 1, 9600 at
        // position 3. The meter starts at code 8, so an unchanged rate would show 8 and fail.
        QTest::newRow("BACnet blank becomes 9600") << "5"
                                                   << "8" << 4 << QStringList{"S 121  1"} << 3;
        QTest::newRow("BACnet 115200") << "5"
                                       << "1" << 8 << QStringList{"S 121  8"} << 8;
        // On HART there are no rates to pick from: nothing is written and the baud box gets no
        // change, hence -2.
        QTest::newRow("HART sends nothing") << "4"
                                            << "1" << 0 << QStringList{} << -2;
    }
    void baudPicks() {
        QFETCH(QString, busType);
        QFETCH(QString, before);
        QFETCH(int, picked);
        BusRig rig;
        // Option bits 4 offer Modbus, BACnet and HART together, so one rig setup serves all the
        // rows.
        QVERIFY(rig.startBus(busType.toLatin1().constData(), "4"));
        rig.set(121, before.toLatin1().constData());
        // The load comes first so that the pick works on the bus the meter holds. It writes
        // nothing itself, so the writes compared below come from the pick.
        std::ignore = rig.bus->load();
        const BusScreen screen = rig.bus->baudSelected(picked);
        QTEST(rig.writes(), "writes");
        QTEST(screen.changes.entryOf("Combo_baud").value_or(-2), "shown");
    }

    // The meter turns a rate down, or its read-back is lost: the list shows what the meter reports.
    void baudReadBackDecides() {
        BusRig rig;
        QVERIFY(rig.startBus("1"));
        std::ignore = rig.bus->load();
        rig.sim.meter->setReadOnly(121, true);
        // The two 3s are different things: the argument is code 3, which is 2400, and the result
        // is position 3, which is 9600. Had the meter taken the pick, the entry would be 1.
        QCOMPARE(rig.bus->baudSelected(3).changes.entryOf("Combo_baud"), 3); // still 9600
        // The parameter is made writable again, so the entry expected next comes from the lost
        // read-back and not from a refused write.
        rig.sim.meter->setReadOnly(121, false);
        rig.sim.meter->dropReplies(4, "R 121");
        QCOMPARE(rig.bus->baudSelected(3).changes.entryOf("Combo_baud"), 4); // read as code 0: 19200
    }

    void parityPick() {
        BusRig rig;
        QVERIFY(rig.startBus("1"));
        std::ignore = rig.bus->load();
        // For parity, code and position are the same number: Odd 0, Even 1, None 2. The value is
        // sent with a sign blank like the baud rate, but the meter stores it as a plain "2".
        QCOMPARE(rig.bus->paritySelected(2).changes.entryOf("Combo_parity"), 2);
        QCOMPARE(rig.writes(), QStringList{"S 122  2"});
        QCOMPARE(rig.sim.meter->param(122), std::string("2"));
    }

    // Modbus to BACnet: the BACnet fields show, parity hides, the baud list offers BACnet's rates with
    // nothing selected, and the address is the BACnet one.
    void modbusToBacnet() {
        BusRig rig;
        QVERIFY(rig.startBus("1"));
        // 42 differs from the address 1 that the meter holds for Modbus, so the address text
        // checked below can come only from parameter 280.
        rig.set(280, "42");
        std::ignore = rig.bus->load();
        rig.sim.meter->clearTranscript();
        const BusScreen screen = rig.bus->busTypeSelected(BusTypes::Bacnet);
        QCOMPARE(rig.writes(), QStringList{"S 125  5"});
        QCOMPARE(rig.bus->BusType, BusTypes::Bacnet);
        QCOMPARE(screen.changes.entryOf("Combo_bus_type"), 2);
        QCOMPARE(Texts(screen.bauds), Texts(BaudListBACnet()));
        // No value means the changes leave the selection out, which is not the same as -1. The
        // list itself is replaced, as the line above checks.
        QCOMPARE(screen.changes.entryOf("Combo_baud"), std::nullopt);
        QCOMPARE(ShownFrames(screen.changes),
                 (QStringList{"baud", "address", "bacnet_max_master", "bacnet_id", "bacnet_name"}));
        QCOMPARE(screen.changes.textOf("Text_ID"), QStringLiteral("42"));
        // The switch shows the Max Master frame but does not read its parameter; a load on BACnet
        // does read it.
        QVERIFY(!rig.sim.commands().contains("R 281"));
    }

    // A bus the hardware does not carry: the meter keeps its bus, and the window shows that one.
    void refusedBusTypeShowsTheMetersBus() {
        BusRig rig;
        // Option bits 5 offer None and HART, so the simulated meter turns down the Modbus pick
        // made below.
        QVERIFY(rig.startBus("0", "5"));
        std::ignore = rig.bus->load();
        const BusScreen screen = rig.bus->busTypeSelected(BusTypes::Modbus);
        // The write is sent all the same. The refusal is the meter's, and BusType and the entry
        // then follow what the meter still holds.
        QCOMPARE(rig.writes(), QStringList{"S 125  1"});
        QCOMPARE(rig.bus->BusType, BusTypes::None);
        QCOMPARE(screen.changes.entryOf("Combo_bus_type"), 0);
        QCOMPARE(ShownFrames(screen.changes), QStringList());
    }

    void addressEditor_data() {
        QTest::addColumn<QString>("busType");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("writes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("Modbus") << "1"
                                << "17"
                                << "Enter Meter address"
                                << "Meter Address" << QStringList{"S 039 17"} << "17";
        QTest::newRow("BACnet") << "5"
                                << "12"
                                << "Enter MAC address"
                                << "BACnet Meter Address" << QStringList{"S 280 12"} << "12";
        QTest::newRow("HART") << "4"
                              << "3"
                              << "Enter HART address"
                              << "HART Meter Address" << QStringList{"S 419 3"} << "3";
        // The answer is sent exactly as typed, but the box shows the number read back, so the
        // leading zeros are gone.
        QTest::newRow("typed as it is") << "1"
                                        << "007"
                                        << "Enter Meter address"
                                        << "Meter Address" << QStringList{"S 039 007"} << "7";
        // The meter does not take 300 and keeps its address 1, which is what the box then shows.
        QTest::newRow("refused by the meter") << "1"
                                              << "300"
                                              << "Enter Meter address"
                                              << "Meter Address" << QStringList{"S 039 300"} << "1";
        // The question is asked, but an empty answer writes nothing and changes no text.
        QTest::newRow("empty answer") << "1" << QString() << "Enter Meter address"
                                      << "Meter Address" << QStringList{} << QString();
        // An answer is queued although none should be used. The empty prompt column tells the test
        // to check that no box was shown.
        QTest::newRow("no bus: nothing asked") << "0"
                                               << "5" << QString() << QString() << QStringList{} << QString();
    }
    void addressEditor() {
        QFETCH(QString, busType);
        QFETCH(QString, answer);
        QFETCH(QString, prompt);
        QFETCH(QString, title);
        BusRig rig;
        QVERIFY(rig.startBus(busType.toLatin1().constData(), "4"));
        std::ignore = rig.bus->load();
        rig.prompter.inputAnswers << answer;
        const BusScreen screen = rig.bus->editAddress();
        // An empty prompt in the row means no box may appear; otherwise exactly one is expected,
        // so a second question or an error message would fail the test.
        if (prompt.isEmpty()) {
            QVERIFY(rig.prompter.shown.isEmpty());
        } else {
            QCOMPARE(rig.prompter.shown.size(), 1);
            QCOMPARE(rig.prompter.shown[0].text, prompt);
            QCOMPARE(rig.prompter.shown[0].title, title);
        }
        QTEST(rig.writes(), "writes");
        QTEST(screen.changes.textOf("Text_ID").value_or(QString()), "shown");
    }

    void bacnetEditors_data() {
        // The field is carried as an int and cast back in the test, so the enum need not be known
        // to Qt's type system.
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("write");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("shown");
        QTest::newRow("Max_Master") << int(BacnetField::MaxMaster) << "64"
                                    << "Enter Max Master"
                                    << "BACnet Max Master"
                                    << "S 281 64"
                                    << "Text_bacnet_max_master"
                                    << "64";
        QTest::newRow("ID") << int(BacnetField::Id) << "4194302"
                            << "Enter MAC Address"
                            << "BACnet MAC Address"
                            << "S 283 4194302"
                            << "Text_bacnet_id"
                            << "4194302";
        // The name is shown as the reply gives it, leading blank included, while the two number
        // fields are shown as plain numbers.
        QTest::newRow("name") << int(BacnetField::Name) << "FLOW 2"
                              << "Enter BACnet Name"
                              << "BACnet Name"
                              << "S 282 FLOW 2"
                              << "Text_bacnet_name"
                              << " FLOW 2";
        // A value the meter refuses: the box shows the meter's.
        QTest::newRow("Max_Master out of range") << int(BacnetField::MaxMaster) << "500"
                                                 << "Enter Max Master"
                                                 << "BACnet Max Master"
                                                 << "S 281 500"
                                                 << "Text_bacnet_max_master"
                                                 << "127";
    }
    void bacnetEditors() {
        QFETCH(int, field);
        QFETCH(QString, answer);
        QFETCH(QString, write);
        QFETCH(QString, box);
        BusRig rig;
        QVERIFY(rig.startBus("5"));
        std::ignore = rig.bus->load();
        rig.prompter.inputAnswers << answer;
        const BusScreen screen = rig.bus->editBacnet(static_cast<BacnetField>(field));
        // value(0) gives an empty box record if nothing was shown, so a missing question fails the
        // comparison instead of reading past the end of the list.
        QTEST(rig.prompter.shown.value(0).text, "prompt");
        QTEST(rig.prompter.shown.value(0).title, "title");
        QCOMPARE(rig.writes(), QStringList{write});
        // The marker keeps "no change to this box" apart from a change to an empty text.
        QTEST(screen.changes.textOf(box).value_or(QStringLiteral("<none>")), "shown");
    }

    // A read-back that holds no number shows 0; an answer with a line end in it is not sent at all.
    void unusualAnswersAndReplies() {
        BusRig rig;
        QVERIFY(rig.startBus("1"));
        std::ignore = rig.bus->load();
        rig.set(39, "abc");
        // The write of 5 has no effect on a read-only parameter, so the read-back is still "abc",
        // and that converts to 0.
        rig.sim.meter->setReadOnly(39, true);
        rig.prompter.inputAnswers << "5";
        QCOMPARE(rig.bus->editAddress().changes.textOf("Text_ID"), QStringLiteral("0"));
        rig.sim.meter->clearTranscript();
        // A carriage return inside the answer would end the command early, and the rest would
        // reach the meter as a second command, a write to parameter 57. The answer must therefore
        // be refused as a whole, not cut at the line end.
        rig.prompter.inputAnswers << "5\rS 057 2";
        rig.prompter.expect(
            "The meter takes only letters, digits, blanks and punctuation; nothing was sent.");
        const BusScreen screen = rig.bus->editAddress();
        // The screen gets no changes at all, so the address shown before stays in place.
        QCOMPARE(screen.changes.items().size(), 0);
        QCOMPARE(rig.writes(), QStringList());
        QCOMPARE(rig.prompter.messageTexts().size(), 1);
    }
};

// Supplies main, which runs the slots. The .moc file below is needed because the Q_OBJECT class is
// defined in this source file and not in a header.
QTEST_MAIN(BusSettingsTest)
#include "test_bus_settings.moc"
