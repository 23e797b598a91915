// The support bundle from the command line: a zip file with the meter's configuration and the rest, nothing
// in it that logs in, and a folder refused in place of the file.
#include "cli/ctl_rig.h"
#include "context/access_codes.h"
#include "platform/settings_store.h"

#include <QJsonArray>
#include <QProcess>
#include <QTest>

// Seeds a settings file with a master password and a port, runs the command on it, then inspects
// the archive with the external unzip program, which must be installed: first the entry names,
// then the contents.
class CtlSupportTest : public QObject {
    Q_OBJECT

private slots:
    void writesTheBundle() {
        CtlRig rig;
        QVERIFY(rig.start());
        {
            // The block destroys this store before the command starts, so the test no longer holds
            // the settings file open through it.
            FileSettingsStore settings(rig.config.filePath("Q7300View/Q7300View.conf"));
            SetMasterPassword(settings, "4093");
            settings.setValue("Comm Settings", "USBPort", "7");
        }
        const QString path = rig.config.filePath("support.zip");
        const CtlRun run = rig.run({"--json", "support-bundle", path}, {}, 120000, false);
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.objects().first()["files"].toArray().contains("configuration.txt"));

        QProcess unzip;
        unzip.start("unzip", {"-Z1", path});
        QVERIFY(unzip.waitForFinished(30000));
        // -Z1 prints one name per line; skipping empty parts drops the piece after the last
        // newline.
        const QStringList names =
            QString::fromUtf8(unzip.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        QVERIFY2(names.contains("configuration.txt") && names.contains("communication-log.txt"),
                 qPrintable(names.join(' ')));
        // -p streams all entries together, so the searches below cover the whole bundle, whichever
        // entry holds a text.
        unzip.start("unzip", {"-p", path});
        QVERIFY(unzip.waitForFinished(30000));
        const QByteArray everything = unzip.readAllStandardOutput();
        QVERIFY(everything.contains("Program: "));
        QVERIFY(everything.contains("USBPort=7"));
        // USBPort=7 was found above, so this absence can't come from an empty configuration.
        QVERIFY(!everything.contains("4093") && !everything.contains("[Access]"));

        QCOMPARE(rig.run({"support-bundle", rig.config.path()}, {}, 60000, false).exitCode, 3);
    }
};

QTEST_GUILESS_MAIN(CtlSupportTest)
#include "test_ctl_support.moc"
