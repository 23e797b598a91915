/*
 * Checks the pairing of COM numbers with serial devices, which is kept as symbolic links named
 * COM1 to COM255 in one folder. Assigning makes or replaces a link, and the lookups read the
 * pairing in both directions. Adopting goes through a folder of device links and gives the ones
 * not yet mapped the free numbers from 3 up. Apart from the path and default-folder tests, the
 * work is done in temporary folders with devices that do not exist, so no serial hardware is
 * needed.
 */
#include "link/com_port_map.h"
#include "platform/settings_store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestComPortMap : public QObject {
    Q_OBJECT
private slots:
    void linkPathCoversOneTo255_data();
    void linkPathCoversOneTo255();
    void defaultFolderFollowsEnvironment();
    void assignReplacesAndRemoves();
    void adoptGivesNewDevicesLowestFreeNumberFromThree();
};

// Both edges of the range are tried from each side: 1 and 255 have a path, while 0, 256 and a
// negative number give an empty one.
void TestComPortMap::linkPathCoversOneTo255_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("name");
    QTest::newRow("0") << 0 << QString();
    QTest::newRow("1") << 1 << QStringLiteral("COM1");
    QTest::newRow("255") << 255 << QStringLiteral("COM255");
    QTest::newRow("256") << 256 << QString();
    QTest::newRow("-3") << -3 << QString();
}

void TestComPortMap::linkPathCoversOneTo255() {
    QFETCH(int, number);
    QFETCH(QString, name);
    const ComPortMap map(QStringLiteral("/some/ports"));
    QCOMPARE(map.linkPath(number), name.isEmpty() ? QString() : QStringLiteral("/some/ports/") + name);
    // Nothing is mapped in this folder, so valid and invalid numbers alike give an empty device.
    QCOMPARE(map.devicePath(number), QString());
}

void TestComPortMap::defaultFolderFollowsEnvironment() {
    // The variable belongs to the whole process, so its value is put back before the comparisons:
    // a failing QCOMPARE returns at once and would skip a later restore.
    const QByteArray saved = qgetenv("Q7300_PORT_DIR");
    qputenv("Q7300_PORT_DIR", "/elsewhere/ports");
    const QString fromEnvironment = ComPortMap::defaultFolder();
    qunsetenv("Q7300_PORT_DIR");
    const QString besideSettings = ComPortMap::defaultFolder();
    if (!saved.isEmpty())
        qputenv("Q7300_PORT_DIR", saved);
    QCOMPARE(fromEnvironment, QStringLiteral("/elsewhere/ports"));
    QCOMPARE(besideSettings, FileSettingsStore::defaultFolder() + QStringLiteral("/ports"));
}

void TestComPortMap::assignReplacesAndRemoves() {
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    // Neither level of this folder exists yet; the first assign has to create them.
    ComPortMap map(temp.filePath(QStringLiteral("new/ports")));

    QString error;
    QVERIFY2(map.assign(7, QStringLiteral("/dev/ttyFAKE0"), &error), qPrintable(error));
    QVERIFY(map.assign(9, QStringLiteral("/dev/ttyFAKE1")));
    // The device is absent, yet the number stays taken: an unplugged meter keeps its port.
    QCOMPARE(map.devicePath(7), QStringLiteral("/dev/ttyFAKE0"));
    // isSymLink also holds for a link whose target is absent, where exists would be false.
    QVERIFY(QFileInfo(map.linkPath(7)).isSymLink());
    QCOMPARE(map.numberOf(QStringLiteral("/dev/ttyFAKE1")), 9);
    QCOMPARE(map.mappedNumbers(), (QList<int>{7, 9}));
    // The search begins at 7 itself, which is taken, and stops at the gap before 9.
    QCOMPARE(map.firstFreeFrom(7), 8);

    QVERIFY(map.assign(7, QStringLiteral("/dev/ttyFAKE2")));
    QCOMPARE(map.devicePath(7), QStringLiteral("/dev/ttyFAKE2"));
    // Replacing the device frees the old one, and 0 means that a device has no number.
    QCOMPARE(map.numberOf(QStringLiteral("/dev/ttyFAKE0")), 0);

    map.remove(7);
    QVERIFY(!map.isMapped(7));
    QCOMPARE(map.mappedNumbers(), QList<int>{9});

    // One past the highest number is refused, with a reason in the error text.
    QVERIFY(!map.assign(256, QStringLiteral("/dev/ttyFAKE3"), &error));
    QVERIFY(!error.isEmpty());
}

void TestComPortMap::adoptGivesNewDevicesLowestFreeNumberFromThree() {
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString byId = temp.filePath(QStringLiteral("by-id"));
    QVERIFY(QDir().mkpath(byId));
    // As under /dev/serial/by-id: relative links to device nodes (here absent).
    for (const char* id : {"usb-A-if00", "usb-B-if00", "usb-C-if00"})
        QVERIFY(QFile::link(QStringLiteral("../ttyUSB_%1").arg(QLatin1String(id)),
                            byId + QLatin1Char('/') + QLatin1String(id)));
    const QString idB = byId + QStringLiteral("/usb-B-if00");

    // Device B already has 3 and another device holds 4, so A and C, taken in name order, get 5
    // and 6.
    ComPortMap map(temp.filePath(QStringLiteral("ports")));
    QVERIFY(map.assign(3, idB));
    QVERIFY(map.assign(4, QStringLiteral("/dev/ttyS9")));

    QCOMPARE(map.adoptNewDevices(byId), 2);
    // The map keeps the by-id path itself and does not follow it to the device node.
    QCOMPARE(map.devicePath(3), idB);
    QCOMPARE(map.devicePath(5), byId + QStringLiteral("/usb-A-if00"));
    QCOMPARE(map.devicePath(6), byId + QStringLiteral("/usb-C-if00"));
    QCOMPARE(map.mappedNumbers(), (QList<int>{3, 4, 5, 6}));

    // A second pass finds each device mapped and changes nothing, so adopting may be repeated.
    QCOMPARE(map.adoptNewDevices(byId), 0);
    QCOMPARE(map.mappedNumbers(), (QList<int>{3, 4, 5, 6}));
    // A folder that does not exist counts as one without devices.
    QCOMPARE(map.adoptNewDevices(temp.filePath(QStringLiteral("missing"))), 0);
}

QTEST_GUILESS_MAIN(TestComPortMap)
#include "test_com_port_map.moc"
