// The status word decoded for both windows: wording, label counts, the top bits and the failure texts.
#include "context/alarm_decoding.h"

#include <QTest>

// Checks the decoding in two steps, as the windows use it: DecodeAlarms turns a reply into texts,
// and ApplyAlarmLabels puts these into a row of labels. No meter is needed, since the replies are
// plain strings.
class AlarmDecodingTest : public QObject {
    Q_OBJECT
private slots:
    // Each row gives one reply and the labels it must leave in both windows, four in the main one
    // and six in the configuration one. The letters a to f are the older texts that the test puts
    // there first.
    void decodesForBothWindows_data() {
        QTest::addColumn<bool>("replied");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QStringList>("mainLabels");
        QTest::addColumn<QStringList>("configLabels");
        QTest::addColumn<bool>("configOverflows");

        // Only the first label changes. The letters that remain show that a missing reply does not
        // clear the alarms already on display.
        QTest::newRow("no reply keeps the other labels")
            << false << "" << QStringList{"No response", "b", "c", "d"}
            << QStringList{"No response", "b", "c", "d", "e", "f"} << false;
        // Unlike a missing reply, a status of zero rebuilds the whole row, so the older texts give
        // way to blanks.
        QTest::newRow("zero") << true << "R 106 0" << QStringList{"No alarms", "", "", ""}
                              << QStringList{"No alarms", "", "", "", "", ""} << false;
        // The word None in place of a number counts as zero.
        QTest::newRow("None") << true << "R 106 None" << QStringList{"No alarms", "", "", ""}
                              << QStringList{"No alarms", "", "", "", "", ""} << false;
        // 6 is 2 + 4, so bits 1 and 2 are set, and the lower bit takes the first label.
        QTest::newRow("two flow limits")
            << true << "R 106 6" << QStringList{"Flow is over high limit", "Flow is below low limit", "", ""}
            << QStringList{"Flow over high limit", "Flow below low limit", "", "", "", ""} << false;
        // 257 is 256 + 1, bits 0 and 8: the bits between them leave no empty label.
        QTest::newRow("initializing in simulation")
            << true << "R 106 257" << QStringList{"System Initializing", "In simulation mode", "", ""}
            << QStringList{"System Initializing", "In simulation mode", "", "", "", ""} << false;
        // As a 16-bit number, -32768 has bit 15 alone set.
        QTest::newRow("sign bit") << true << "R 106 -32768"
                                  << QStringList{"Error Detected with Total", "", "", ""}
                                  << QStringList{"Error with Total", "", "", "", "", ""} << false;
        // Does not fit the main window's 16 bits: it still names the bits, not a value out of thin air.
        QTest::newRow("32768") << true << "R 106 32768"
                               << QStringList{"Error Detected with Total", "", "", ""}
                               << QStringList{"Error with Total", "", "", "", "", ""} << false;
        // 98304 is 65536 + 32768, bits 16 and 15. Both stand for the same condition, so its text
        // appears once and not twice.
        QTest::newRow("high bits with low ones")
            << true << "R 106 98304" << QStringList{"Error Detected with Total", "", "", ""}
            << QStringList{"Error with Total", "", "", "", "", ""} << false;
        // 49152 is 32768 + 16384, bits 15 and 14; the database error comes first as the lower bit.
        QTest::newRow("database and total")
            << true << "R 106 49152"
            << QStringList{"Corrupted Database Error", "Error Detected with Total", "", ""}
            << QStringList{"Database Error", "Error with Total", "", "", "", ""} << false;
        // The number here is 8, bit 3, once the blanks are left aside.
        QTest::newRow("blanks around the number")
            << true << "R 106  8 " << QStringList{"Temperature is over high limit", "", "", ""}
            << QStringList{"Temperature over high limit", "", "", "", "", ""} << false;
        // A text that is only partly a number is not read as 1; it gets a label of its own, and
        // the older texts are cleared.
        QTest::newRow("not a number") << true << "R 106 x1" << QStringList{"Unknown alarm", "", "", ""}
                                      << QStringList{"Unknown alarm", "", "", "", "", ""} << false;
        // More conditions than labels: the first ones in bit order.
        const QStringList firstFourMain{"System Initializing", "Flow is over high limit",
                                        "Flow is below low limit", "Temperature is over high limit"};
        const QStringList firstSixConfig{"System Initializing",         "Flow over high limit",
                                         "Flow below low limit",        "Temperature over high limit",
                                         "Temperature below low limit", "Sensor out of range"};
        // 127 sets bits 0 to 6, one condition more than the configuration window has labels. Bit 6
        // finds no place there, and bits 4 to 6 find none in the main window.
        QTest::newRow("seven conditions") << true << "R 106 127" << firstFourMain << firstSixConfig << true;
        // -1 has every bit set, so the labels are the same as for 127, although many more
        // conditions are left out.
        QTest::newRow("all low bits and the sign")
            << true << "R 106 -1" << firstFourMain << firstSixConfig << true;
    }
    void decodesForBothWindows() {
        QFETCH(bool, replied);
        QFETCH(QString, reply);
        QFETCH(QStringList, mainLabels);
        QFETCH(QStringList, configLabels);
        QFETCH(bool, configOverflows);

        // Pairs a wording with what its window must show, so that one loop checks both windows
        // with the same reply.
        struct Window {
            AlarmWording wording;
            QStringList expected;
            bool overflows;
        };
        // The main window expects no overflow message in any row, even where its four labels are
        // too few; only the configuration window reports one.
        for (const Window& w : {Window{AlarmWording::Main, mainLabels, false},
                                Window{AlarmWording::Config, configLabels, configOverflows}}) {
            // The labels hold older texts, to show which ones a reply rebuilds.
            QStringList labels = QStringList{"a", "b", "c", "d", "e", "f"}.mid(0, AlarmLabelCount(w.wording));
            // Decoding does not see the labels. The older texts matter only in the next call,
            // which keeps or replaces them.
            const AlarmLabels alarms = DecodeAlarms(replied, reply, w.wording);
            ApplyAlarmLabels(alarms, labels);
            QCOMPARE(labels, w.expected);
            // Comparing with the flag checks both directions: the message must be there when
            // expected and must not appear otherwise.
            QCOMPARE(alarms.overflowMessage.startsWith("Alarm label issue:"), w.overflows);
        }
    }

    // Each bit of the status word alone, in both wordings; bit 15 stands for every bit from there up.
    void eachBitAlone_data() {
        QTest::addColumn<AlarmWording>("wording");
        QTest::addColumn<qint64>("status");
        QTest::addColumn<QStringList>("texts");

        // One bit with its text in each wording; several texts differ between the windows, so both
        // are written out.
        struct Row {
            int bit;
            const char* main;
            const char* config;
        };
        const Row rows[] = {
            {0, "System Initializing", "System Initializing"},
            {1, "Flow is over high limit", "Flow over high limit"},
            {2, "Flow is below low limit", "Flow below low limit"},
            {3, "Temperature is over high limit", "Temperature over high limit"},
            {4, "Temperature is below low limit", "Temperature below low limit"},
            {5, "Sensor is out of range", "Sensor out of range"},
            {6, "Gas mix is not 100%", "Gas mix error"},
            {7, "Check settings", "Check settings"},
            {8, "In simulation mode", "In simulation mode"},
            {9, "Frequency output is out of range", "Frequency output out of range"},
            {10, "4-20 mA flow rate is out of range", "4-20 mA flow rate out of range"},
            {11, "4-20 mA temperature is out of range", "4-20 mA temperature out of range"},
            {12, "Meter is Busy", "Meter Busy"},
            {13, "Sensor Bridge Shutdown", "Sensor Bridge Shutdown"},
            {14, "Corrupted Database Error", "Database Error"},
            {15, "Error Detected with Total", "Error with Total"},
        };
        for (const Row& row : rows) {
            // The shift is done in 64 bits. For bit 15 it gives 32768, a positive number, and not
            // the -32768 of a signed 16-bit word.
            const qint64 status = qint64(1) << row.bit;
            // The bit and the window go into the row name, so a failure names the exact text that
            // is wrong.
            QTest::addRow("bit %d, main", row.bit) << AlarmWording::Main << status << QStringList{row.main};
            QTest::addRow("bit %d, configuration", row.bit)
                << AlarmWording::Config << status << QStringList{row.config};
        }
    }
    void eachBitAlone() {
        QFETCH(AlarmWording, wording);
        QFETCH(qint64, status);
        QFETCH(QStringList, texts);

        // The status is written as a decimal number behind the parameter number, in the form of
        // the replies above.
        const AlarmLabels alarms = DecodeAlarms(true, "R 106 " + QString::number(status), wording);
        QVERIFY(alarms.replied);
        // The whole list is compared, so a bit that also brought up a second text would fail here.
        QCOMPARE(alarms.texts, texts);
        // A single condition fits in either window, so there is nothing to report as left out.
        QVERIFY(alarms.overflowMessage.isEmpty());
    }
};

// Needs no application object, as the decoding uses neither events nor windows.
QTEST_APPLESS_MAIN(AlarmDecodingTest)
#include "test_alarm_decoding.moc"
