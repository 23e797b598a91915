// What the simulated meter's bus hardware and bus type let it take: bus types by option bits, baud rates
// by bus, and the addresses and BACnet values only on their own bus.
#include "sim/bus_rules.h"

#include <QTest>

// Checks which writes the simulated meter's bus rules turn away. Each row gives the bus type and
// option code the meter holds, then a setting number and the text to be written to it. The test
// builds a small store from the first two, asks busWriteRefused about the write and compares the
// answer with the row. Nothing is kept between rows, so their order does not matter.
class BusRulesTest : public QObject {
    Q_OBJECT
private slots:
    void writes_data() {
        QTest::addColumn<QString>("bus");
        QTest::addColumn<QString>("options");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("refused");
        // The meter is on bus 1 and is being switched to 5, so the present bus does not stand in
        // the way of a change of type.
        QTest::newRow("BACnet on the RS-485 board") << "1"
                                                    << "0" << 125 << "5" << false;
        QTest::newRow("Modbus with the pulse board") << "0"
                                                     << "1" << 125 << "1" << true;
        // Same options as the row before, but 0 is taken: switching the bus off does not depend on
        // the board.
        QTest::newRow("None always") << "1"
                                     << "1" << 125 << "0" << false;
        QTest::newRow("HART with its board") << "0"
                                             << "5" << 125 << "4" << false;
        // The same write of 4 passes with options 5 and fails with options 0, so the options alone
        // decide.
        QTest::newRow("HART without its board") << "0"
                                                << "0" << 125 << "4" << true;
        QTest::newRow("no such bus") << "0"
                                     << "0" << 125 << "2" << true;
        QTest::newRow("bus type as text") << "0"
                                          << "0" << 125 << "x" << true;
        // Setting 121 takes a code, not the rate itself: 0 is for 19200 and 5 for 38400. Which
        // codes are allowed depends on the bus in 125.
        QTest::newRow("Modbus 19200") << "1"
                                      << "0" << 121 << "0" << false;
        QTest::newRow("Modbus 38400") << "1"
                                      << "0" << 121 << "5" << true;
        QTest::newRow("BACnet 4800") << "5"
                                     << "0" << 121 << "2" << true;
        QTest::newRow("BACnet 115200") << "5"
                                       << "0" << 121 << "8" << false;
        QTest::newRow("baud without a bus") << "0"
                                            << "0" << 121 << "1" << true;
        // The value must be a whole code; cutting 1.5 down to 1 would let it through.
        QTest::newRow("a fraction of a code") << "1"
                                              << "0" << 121 << "1.5" << true;
        // Parity 2 is fine on bus 1 and refused on bus 5 in the next row.
        QTest::newRow("Modbus parity") << "1"
                                       << "0" << 122 << "2" << false;
        QTest::newRow("BACnet parity") << "5"
                                       << "0" << 122 << "2" << true;
        // 247 is the highest address a Modbus device may have, so this row and the next sit on
        // either side of the limit.
        QTest::newRow("Modbus address") << "1"
                                        << "0" << 39 << "247" << false;
        QTest::newRow("Modbus address too high") << "1"
                                                 << "0" << 39 << "248" << true;
        // 5 is within the address range, so the refusal comes from the bus being BACnet.
        QTest::newRow("Modbus address on BACnet") << "5"
                                                  << "0" << 39 << "5" << true;
        QTest::newRow("MAC address") << "5"
                                     << "0" << 280 << "127" << false;
        QTest::newRow("MAC address on Modbus") << "1"
                                               << "0" << 280 << "5" << true;
        QTest::newRow("Max_Master 0") << "5"
                                      << "0" << 281 << "0" << true;
        QTest::newRow("name") << "5"
                              << "0" << 282 << "FLOW 2" << false;
        // 4194303 is 2^22 - 1, the most that a 22-bit BACnet instance number can hold; a device ID
        // has to stay below it.
        QTest::newRow("device ID too high") << "5"
                                            << "0" << 283 << "4194303" << true;
        QTest::newRow("HART address") << "4"
                                      << "5" << 419 << "63" << false;
        QTest::newRow("HART address on Modbus") << "1"
                                                << "0" << 419 << "3" << true;
        // Settings that have nothing to do with the bus pass whatever the value, even text.
        QTest::newRow("another setting") << "0"
                                         << "0" << 29 << "x" << false;
    }
    void writes() {
        QFETCH(QString, bus);
        QFETCH(QString, options);
        QFETCH(int, number);
        QFETCH(QString, value);
        // Settings are held as text under their numbers: 125 is the bus type and 247 the options.
        const std::map<int, std::string> store = {{125, bus.toStdString()}, {247, options.toStdString()}};
        // QTEST compares with the "refused" column directly, which needs the same type on both
        // sides, here bool.
        QTEST(sim::busWriteRefused(store, number, value.toStdString()), "refused");
    }
};

QTEST_MAIN(BusRulesTest)
#include "test_bus_rules.moc"
