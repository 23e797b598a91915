// The settings file: QSettings' own INI form, a change by another of our programs kept, and a full disk
// told instead of an emptied file; the master password in the desktop's keyring when one answers.
#include "platform/secret_settings.h"
#include "platform/settings_store.h"
#include "support/small_disk.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A keyring that holds what it is given, or one that never answers.
class MemoryKeyring : public Keyring {
public:
    explicit MemoryKeyring(bool answers) : answers_(answers) {}
    Lookup read(const QString& key) override {
        ++reads;
        if (!answers_)
            return {};
        if (!held.contains(key))
            return {Lookup::State::Absent, {}};
        return {Lookup::State::Found, held.value(key)};
    }
    bool write(const QString& key, const QString& secret) override {
        if (!answers_)
            return false;
        held.insert(key, secret);
        return true;
    }
    QHash<QString, QString> held;
    int reads = 0;

private:
    bool answers_;
};

const QList<SecretKeepingSettings::Key> kSecrets = {{"Access", "MasterPassword"}};

} // namespace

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

    // The last key taken out (a password moved to the keyring): the file is emptied, not left as it was.
    void removingTheLastKeyEmptiesTheFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath("Q7300View.conf");
        FileSettingsStore settings(path);
        QStringList told;
        settings.onWriteFailure([&told](const QString& error) { told << error; });
        settings.setValue("Access", "MasterPassword", "8128");
        settings.remove("Access", "MasterPassword");
        QCOMPARE(told, QStringList());
        QVERIFY(!FileSettingsStore(path).contains("Access", "MasterPassword"));
    }

    // The master password is sent to the meter, so it is kept as typed: in the keyring when one answers,
    // and never in the file then (one kept there before is moved); in the file, the user's alone to read,
    // when none does. Other settings stay in the file.
    void masterPasswordInTheKeyring_data() {
        QTest::addColumn<bool>("keyringAnswers");
        QTest::addColumn<bool>("inFileBefore");
        QTest::newRow("keyring") << true << false;
        QTest::newRow("keyring, moved out of the file") << true << true;
        QTest::newRow("no keyring: the file") << false << false;
        QTest::newRow("no keyring, kept in the file") << false << true;
    }
    void masterPasswordInTheKeyring() {
        QFETCH(bool, keyringAnswers);
        QFETCH(bool, inFileBefore);
        QTemporaryDir dir;
        const QString path = dir.filePath("Q7300View.conf");
        if (inFileBefore)
            FileSettingsStore(path).setValue("Access", "MasterPassword", "Żółw 1");
        MemoryKeyring keyring(keyringAnswers);
        {
            FileSettingsStore file(path);
            SecretKeepingSettings settings(file, keyring, kSecrets);
            settings.setValue("Comm Settings", "USB_Port", "COM4");
            QCOMPARE(keyring.reads, 0);
            if (inFileBefore)
                QCOMPARE(settings.value("Access", "MasterPassword", "4093"), QString("Żółw 1"));
            settings.setValue("Access", "MasterPassword", "Łukasz 2");
            QCOMPARE(settings.value("Access", "MasterPassword", "4093"), QString("Łukasz 2"));
            QVERIFY(settings.contains("Access", "MasterPassword"));
            QCOMPARE(settings.whereKept("Access", "MasterPassword"),
                     keyringAnswers ? QString("the desktop's keyring") : path);
            // Asked once in a run: a session without a keyring waits only once.
            QCOMPARE(keyring.reads, 1);
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(text.contains("USB_Port=COM4"));
        QCOMPARE(text.contains("MasterPassword"), !keyringAnswers);
        QVERIFY(!text.contains("Żółw 1"));
        QCOMPARE(keyring.held.value("Access/MasterPassword"),
                 keyringAnswers ? QString("Łukasz 2") : QString());
        // The next run reads it back from where it went.
        FileSettingsStore again(path);
        const SecretKeepingSettings later(again, keyring, kSecrets);
        QCOMPARE(later.value("Access", "MasterPassword", "4093"), QString("Łukasz 2"));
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
