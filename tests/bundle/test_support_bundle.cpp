// The support bundle against the simulated meter: every part the support desk needs, the configuration in
// the backup's form, the meter's last verification and certificate from its records, a zip that reads back
// whole, and nothing anywhere in it that logs in to the meter.
#include "bundle/support_bundle.h"
#include "context/access_codes.h"
#include "records/record_keeper.h"
#include "support/main_fixture.h"

#include <QTest>

#include <archive.h>
#include <archive_entry.h>

namespace {

// The digits go into the rig's settings twice, through SetMasterPassword and in clear under
// "Service Password", and out over the link in a log-in, so the search through the bundle has real
// places to find them.
const QString kPassword = QStringLiteral("4093");
// Differs from the password, so a failed search tells which of the two leaked.
const QString kFactoryCode = QStringLiteral("7301");

// The zip read back: each file's name and bytes.
QMap<QString, QByteArray> Unzip(const QByteArray& zip) {
    // Stays empty when the bytes cannot be opened as a zip, which callers see as a wrong file
    // count. Two entries with one name fall into one key, so the count also drops on a duplicate.
    QMap<QString, QByteArray> files;
    struct archive* reader = archive_read_new();
    archive_read_support_format_zip(reader);
    if (archive_read_open_memory(reader, zip.constData(), size_t(zip.size())) == ARCHIVE_OK) {
        struct archive_entry* entry = nullptr;
        while (archive_read_next_header(reader, &entry) == ARCHIVE_OK) {
            // The entry's header gives the length before any data is read, and the zero fill
            // leaves bytes that were not delivered as NUL.
            QByteArray bytes(qsizetype(archive_entry_size(entry)), '\0');
            archive_read_data(reader, bytes.data(), size_t(bytes.size()));
            // The entry belongs to the reader and is reused by the next header call, so name and
            // bytes are copied out here.
            files.insert(QString::fromUtf8(archive_entry_pathname_utf8(entry)), bytes);
        }
    }
    // Reached after a failed open as well, so the reader is released on both paths.
    archive_read_free(reader);
    return files;
}

// A simulated meter plus a temporary directory that holds the settings, the records and the
// certificate. Nothing is filled in until start() has returned true, and start() does not call
// startRunning, so a test chooses whether to do that.
struct BundleRig {
    MainFixture f;
    QTemporaryDir dir;
    QString settingsPath;
    QString serial;

    bool start() {
        settingsPath = dir.filePath("Q7300View.conf");
        FileSettingsStore file(settingsPath);
        SetMasterPassword(file, kPassword);
        SetAccessCode(file, AccessCode::FactoryEntry, kFactoryCode);
        // Comes back in two parts of the bundle: as USBPort=7 in settings.ini and as COM7 in
        // ports.txt.
        file.setValue("Comm Settings", "USBPort", "7");
        // The ë and the apostrophe show whether settings text survives the trip into settings.ini
        // as UTF-8.
        file.setValue("Configuration", "Filename", "/home/tech/Zoë's backup.txt");
        // Sits in an ordinary section, so leaving out [Access] alone would not keep it from the
        // bundle.
        file.setValue("Other", "Service Password", kPassword);
        // Taken straight from the simulator's parameter 34, so the expected serial number does not
        // depend on the link that the bundle reads through.
        serial = QString::fromStdString(f.sim.meter->param(34)).trimmed();
        RecordsLocation store;
        store.path = dir.filePath("records.sqlite");
        f.ctx->records.useStore(store, QString(), dir.filePath("waiting.sqlite"));
        QFile pdf(dir.filePath("certificate.pdf"));
        if (!pdf.open(QIODevice::WriteOnly) || pdf.write("%PDF-1.4 the certificate") < 0)
            return false;
        // The certificate record carries only the path, so the bytes must have left QFile's buffer
        // before the file is opened by that name.
        pdf.close();
        const NewRecord verification = NewRecord::make(serial, RecordKind::Verification, f.sim.clock.now(),
                                                       {{"result", "completed"}, {"verdict", "pass"}});
        f.ctx->records.keep(verification);
        // The verification's uid ties the certificate to it, so the verification has to be made
        // first.
        f.ctx->records.keep(NewRecord::make(serial, RecordKind::Certificate, f.sim.clock.now(),
                                            {{"pdf", pdf.fileName()}}, verification.uid));
        // A record still waiting has not reached the store, and then the rig is not ready.
        return f.ctx->records.waiting() == 0;
    }
};

} // namespace

class SupportBundleTest : public QObject {
    Q_OBJECT

private slots:
    void holdsWhatTheSupportDeskNeeds() {
        BundleRig rig;
        QVERIFY(rig.start());
        QVERIFY(rig.f.startRunning());
        QString reply;
        // Puts the password on the wire, so the communication log has a log-in to hide when the
        // bundle is searched.
        QVERIFY(rig.f.sim.link->TransactAndSettle("S 24 " + kPassword + "\r", reply)); // a log-in in the log
        int reads = 0;
        SupportBundleOptions options;
        options.settingsPath = rig.settingsPath;
        // Keeps the latest done count, so after gathering it holds the number of reads reported.
        // The lambda refers to a local, which must outlive the gathering.
        options.progress = [&reads](int done, int) { reads = done; };

        const QList<BundleFile> files = GatherSupportBundle(*rig.f.ctx, options);

        QStringList names;
        for (const BundleFile& file : files)
            names << file.name;
        // Compares order as well as names, so an extra file such as records-notes.txt fails too.
        QCOMPARE(names, (QStringList{"versions.txt", "communication-log.txt", "settings.ini", "meter.txt",
                                     "ports.txt", "configuration.txt", "last-verification.json",
                                     "last-certificate.json", "last-certificate.pdf"}));
        // Keeps the later line count honest: without it, no reads and an empty configuration would
        // match as 0 and 0.
        QVERIFY(reads > 90);
        // A missing file gives an empty string, which then fails the contains checks.
        const auto text = [&files](const QString& name) {
            for (const BundleFile& file : files)
                if (file.name == name)
                    return QString::fromUtf8(file.bytes);
            return QString();
        };
        QVERIFY(text("versions.txt").contains("Qt: " + QString::fromLatin1(qVersion())));
        QVERIFY2(text("meter.txt").contains("Serial number: " + rig.serial), qPrintable(text("meter.txt")));
        QVERIFY(text("ports.txt").contains("COM7 -> "));
        QCOMPARE(text("configuration.txt").count(u'\n'),
                 reads); // one line a parameter, as a backup holds them
        QVERIFY2(text("communication-log.txt").count(u'\n') > 90,
                 qPrintable(text("communication-log.txt").left(600)));
        QVERIFY(text("settings.ini").contains("USBPort=7"));
        QVERIFY(text("settings.ini").contains("Zoë's backup.txt"));
        QVERIFY(text("last-verification.json").contains("\"verdict\": \"pass\""));
        QCOMPARE(text("last-certificate.pdf"), QString("%PDF-1.4 the certificate"));

        // Nothing logs in: no password, no code, not even their hashes.
        for (const BundleFile& file : files) {
            // A plain byte search: the digits 4093 anywhere, even inside a reading, fail the test.
            QVERIFY2(!file.bytes.contains(kPassword.toUtf8()), qPrintable(file.name));
            QVERIFY2(!file.bytes.contains(kFactoryCode.toUtf8()), qPrintable(file.name));
            QVERIFY2(!file.bytes.contains("[Access]") && !file.bytes.contains("Service Password"),
                     qPrintable(file.name));
        }

        QString error;
        const QMap<QString, QByteArray> unzipped = Unzip(ZipFiles(files, &error));
        QCOMPARE(error, QString());
        // Unzip merges equal names, so matching counts also prove that the names in the zip are
        // distinct.
        QCOMPARE(unzipped.size(), files.size());
        for (const BundleFile& file : files)
            QCOMPARE(unzipped.value(file.name), file.bytes);
    }

    // startRunning is not called here, so the link stays closed and the bundle has to be made from
    // what is at hand.
    void withoutAMeterOrAPlaceToWrite() {
        BundleRig rig;
        QVERIFY(rig.start());
        SupportBundleOptions options;
        options.settingsPath = rig.dir.filePath("none.conf"); // never written
        const QList<BundleFile> files = GatherSupportBundle(*rig.f.ctx, options);
        for (const BundleFile& file : files) {
            QVERIFY(file.name != "configuration.txt");
            if (file.name == "meter.txt")
                QVERIFY2(file.bytes.contains("Link: closed") && file.bytes.contains("(not read)"),
                         file.bytes);
            // The rig did file two records, but the serial number has not been read from the
            // meter, so the notes must say why none are given.
            if (file.name == "records-notes.txt")
                QVERIFY2(file.bytes.contains("serial number is not known"), file.bytes);
        }
        // A folder that does not exist must give false; the writer is not expected to create it.
        // The next call passes the same files to a folder that does exist.
        QVERIFY(!WriteSupportBundle(rig.dir.filePath("missing/folder/bundle.zip"), files));
        QVERIFY(WriteSupportBundle(rig.dir.filePath("bundle.zip"), files));
        QFile zip(rig.dir.filePath("bundle.zip"));
        QVERIFY(zip.open(QIODevice::ReadOnly));
        QCOMPARE(Unzip(zip.readAll()).size(), files.size());
    }
};

// Supplies the application object that the Qt classes in the fixture may need.
QTEST_MAIN(SupportBundleTest)
#include "test_support_bundle.moc"
