// The settings file: QSettings' own INI form, a change by another of our programs kept, and a full disk
// told instead of an emptied file.
#include "platform/settings_store.h"
#include "support/small_disk.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class SettingsStoreTest : public QObject {
    Q_OBJECT
private slots:
    void valuesLastInTheIniForm() {
        QTemporaryDir dir;
        const QString path = dir.filePath("Q7300View/Q7300View.conf"); // its folder made on the first write
        {
            FileSettingsStore settings(path);
            settings.setValue("Comm Settings", "checksum_disabled", "1");
            settings.setValue("Configuration", "Filename", "/home/zoë/Łódź, config.txt");
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("[Comm%20Settings]\nchecksum_disabled=1"));
        // It holds access codes: only its user reads it.
        QCOMPARE(QFile::permissions(path) &
                     (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());
        const FileSettingsStore again(path);
        QCOMPARE(again.value("Comm Settings", "checksum_disabled", "0"), QString("1"));
        QCOMPARE(again.value("Configuration", "Filename", ""), QString("/home/zoë/Łódź, config.txt"));
        QVERIFY(!again.contains("Configuration", "none"));
    }

    // The program and the command-line tool share the file: neither undoes the other's change.
    void twoProgramsOnOneFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath("shared.conf");
        FileSettingsStore program(path);
        FileSettingsStore tool(path);
        program.setValue("Comm Settings", "USB_Port", "COM4");
        tool.setValue("ZRO", "Filename", "/tmp/log.txt");
        const FileSettingsStore later(path);
        QCOMPARE(later.value("Comm Settings", "USB_Port", ""), QString("COM4"));
        QCOMPARE(later.value("ZRO", "Filename", ""), QString("/tmp/log.txt"));
    }

    void fullDiskIsToldAndTheFileKept() {
        SmallDisk disk;
        if (!disk.mounted())
            QSKIP("mounting a small tmpfs needs root");
        const QString path = disk.path("settings.conf");
        FileSettingsStore settings(path);
        QStringList told;
        settings.onWriteFailure([&told](const QString& error) { told << error; });
        settings.setValue("Comm Settings", "USB_Port", "COM4");
        QVERIFY(told.isEmpty());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        QVERIFY(disk.fill());
        settings.setValue("Configuration", "Filename", QString(8000, u'x'));
        settings.setValue("Configuration", "Filename", QString(8001, u'x')); // the same failure, told once
        QCOMPARE(told.size(), 1);
        QVERIFY2(told[0].startsWith("The settings could not be saved to " + path), qPrintable(told[0]));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }
};

QTEST_MAIN(SettingsStoreTest)
#include "test_settings_store.moc"
