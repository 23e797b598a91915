/*
 * Builds the support bundle in memory, then zips it and writes it in one go. GatherSupportBundle
 * reads the meter first if its port is open, then turns the versions, log, settings, ports and
 * records into named byte arrays, which ZipFiles packs into one. Information that cannot be had
 * does not stop the bundle: the configuration is left out or lists what was not answered, and gaps
 * in the records are explained in records-notes.txt. Only the zipping and the writing report
 * failure to the caller.
 */
#include "bundle/support_bundle.h"

#include "config/config_backup.h"
#include "config/config_meter.h"
#include "config/save_param_list.h"
#include "context/app_context.h"
#include "context/meter_session.h"
#include "link/com_port_map.h"
#include "link/comm_log.h"
#include "link/link_health.h"
#include "link/meter_link.h"
#include "platform/clock.h"
#include "platform/spreadsheet_host.h"
#include "records/record_keeper.h"
#include "util/software_version.h"
#include "util/text_file.h"
#include "util/time_stamp.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSettings>
#include <QSysInfo>

#include <archive.h>
#include <archive_entry.h>

#include <memory>

namespace {

// A certificate is a few hundred kilobytes; a file far larger is not one.
constexpr qint64 kMaxCertificateBytes = 64 * 1024 * 1024;

// The parameters that hold the meter's password and the log-in code: never read into the bundle.
const QStringList kSecretParameters{QStringLiteral("024"), QStringLiteral("042")};

// The last line gets a newline too, so an empty list gives a lone newline and not an empty file.
QByteArray Lines(const QStringList& lines) {
    return lines.join(QStringLiteral("\n")).toUtf8() + '\n';
}

// qVersion() names the Qt library the program is running on and QT_VERSION_STR the one it was
// compiled against; the two can differ where Qt is a shared library.
QByteArray VersionsText(const QDateTime& now) {
    return Lines({QStringLiteral("Made: %1").arg(IsoTimeStamp(now)),
                  QStringLiteral("Program: %1").arg(GetSoftwareVersion()),
                  QStringLiteral("Qt: %1 (built with %2)")
                      .arg(QString::fromLatin1(qVersion()), QStringLiteral(QT_VERSION_STR)),
                  QStringLiteral("LibreOffice: %1").arg(OfficeVersion()),
                  QStringLiteral("Operating system: %1 (%2 %3, %4)")
                      .arg(QSysInfo::prettyProductName(), QSysInfo::kernelType(), QSysInfo::kernelVersion(),
                           QSysInfo::currentCpuArchitecture())});
}

QByteArray PortsText(const ComPortMap& ports) {
    QStringList lines{QStringLiteral("Port map: %1").arg(ports.folder())};
    for (const int number : ports.mappedNumbers()) {
        const char* state = ports.presence(number) == ComPortMap::Presence::Present ? "present" : "gone";
        // The path and the state go into one arg() call, so a percent sign followed by a digit in
        // a device path is not taken for a place still to be filled.
        lines << QStringLiteral("COM%1 -> %2 (%3)")
                     .arg(number)
                     .arg(ports.devicePath(number), QLatin1String(state));
    }
    // Only the heading is there, so the loop found no mapped number.
    if (lines.size() == 1)
        lines << QStringLiteral("no port mapped");
    return Lines(lines);
}

QByteArray MeterFileText(AppContext& context, const QString& serial) {
    // One snapshot of the link's health serves both link lines below, so the state and the error
    // counts describe the same moment.
    const LinkHealth health = context.link.health();
    const int port = context.link.portNumber();
    return Lines(
        {QStringLiteral("Meter: %1").arg(MeterText(context.identity)),
         QStringLiteral("Serial number: %1").arg(serial.isEmpty() ? QStringLiteral("(not read)") : serial),
         QStringLiteral("Port: %1")
             .arg(port > 0 ? QStringLiteral("COM%1 %2").arg(port).arg(context.ports.devicePath(port))
                           : QStringLiteral("none open")),
         QStringLiteral("Link: %1")
             .arg(context.link.isPortOpen() ? LinkStateText(health) : QStringLiteral("closed")),
         QStringLiteral("Link errors: %1").arg(LinkErrorText(health))});
}

// The meter's last record of that kind, if the store holds one.
std::optional<MeterRecord> LastRecord(const QList<MeterRecord>& records, const QString& kind) {
    // Searches from the end, so the result is the newest record only as long as the store lists a
    // meter's records from oldest to newest.
    for (auto record = records.crbegin(); record != records.crend(); ++record)
        if (record->kind == kind)
            return *record;
    return std::nullopt;
}

// Adds between zero and four files: the two records as JSON, the certificate's PDF, and the notes
// if there is anything to explain. The store is asked for only when records are in use, so a null
// store has two causes, and the note tells them apart.
void AddRecords(AppContext& context, const QString& serial, QList<BundleFile>& files) {
    QStringList notes;
    RecordsStore* store = context.records.inUse() ? context.records.store() : nullptr;
    if (!store) {
        notes << QStringLiteral("No records: %1")
                     .arg(context.records.inUse() ? context.records.problem()
                                                  : QStringLiteral("none are kept"));
    } else if (serial.isEmpty()) {
        notes << QStringLiteral("No records: the meter's serial number is not known");
    } else {
        QString error;
        const auto records = store->records(serial, &error);
        if (!records)
            notes << QStringLiteral("The records could not be read: %1").arg(error);
        // A failed read goes on with an empty list. Its error is already noted, and the check of
        // records further down keeps it from also being reported as a meter without a
        // verification.
        const QList<MeterRecord> mine = records.value_or(QList<MeterRecord>());
        if (const auto verification = LastRecord(mine, RecordKind::Verification))
            files << BundleFile{QStringLiteral("last-verification.json"),
                                QJsonDocument(RecordJson(*verification)).toJson()};
        else if (records)
            notes << QStringLiteral("No verification of meter %1 on record").arg(serial);
        if (const auto certificate = LastRecord(mine, RecordKind::Certificate)) {
            files << BundleFile{QStringLiteral("last-certificate.json"),
                                QJsonDocument(RecordJson(*certificate)).toJson()};
            // The record holds only the path of the PDF, which may have been moved or deleted
            // since. The JSON has been added by then, so an unreadable or oversized PDF costs a
            // note and not the certificate's data.
            const QString pdf = certificate->content().value(QStringLiteral("pdf")).toString();
            const BoundedFileRead file = ReadBoundedFile(pdf, kMaxCertificateBytes);
            if (file.ok())
                files << BundleFile{QStringLiteral("last-certificate.pdf"), file.bytes};
            else
                notes << QStringLiteral("The certificate %1 is no longer readable").arg(pdf);
        }
    }
    if (!notes.isEmpty())
        files << BundleFile{QStringLiteral("records-notes.txt"), Lines(notes)};
}

// The write callback for libarchive; bytes is the array ZipFiles passed as client data. Returning
// the full length tells the library that the whole block was taken, so it does not offer the rest
// again.
la_ssize_t AppendTo(struct archive*, void* bytes, const void* buffer, size_t length) {
    static_cast<QByteArray*>(bytes)->append(static_cast<const char*>(buffer), qsizetype(length));
    return la_ssize_t(length);
}

} // namespace

QByteArray SettingsWithoutSecrets(const QString& settingsPath) {
    // Matched anywhere in the key's name and in either case, without looking at the value. A key
    // such as BaudCode is therefore left out as well.
    static const QRegularExpression secret(QStringLiteral("pass|pswd|pwd|code|secret"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QSettings file(settingsPath, QSettings::IniFormat);
    QStringList lines;
    QString section;
    for (const QString& path : file.allKeys()) {
        // Split at the first slash only: "Comm/Usb/Port" gives the group Comm and the key
        // Usb/Port. A key without a slash belongs to the INI format's General group.
        const qsizetype slash = path.indexOf(u'/');
        const QString group = slash < 0 ? QStringLiteral("General") : path.left(slash);
        const QString key = slash < 0 ? path : path.mid(slash + 1);
        // Skipped before the heading is written, so a group that loses every key leaves no trace
        // of its name.
        if (group.compare(QLatin1String("Access"), Qt::CaseInsensitive) == 0 || secret.match(key).hasMatch())
            continue;
        if (group != section) {
            lines << QStringLiteral("[%1]").arg(group);
            section = group;
        }
        lines << QStringLiteral("%1=%2").arg(key, file.value(path).toString());
    }
    // An INI comment stands in when no key is left, which tells a reader that the file was looked
    // at and not forgotten.
    return lines.isEmpty() ? QByteArray("; no settings\n") : Lines(lines);
}

QList<BundleFile> GatherSupportBundle(AppContext& context, const SupportBundleOptions& options) {
    std::optional<BundleFile> configuration;
    QString serial = context.writes.serial;
    // With the port closed the meter is not asked for anything: the serial number stays as the
    // context has it and configuration.txt is left out.
    if (context.link.isPortOpen()) {
        if (serial.isEmpty())
            serial = ReadSerialNumber(context.link);
        QStringList numbers = SplitSaveParamList(BuildSaveParamList());
        // Taken out before the read, so these parameters are neither requested nor listed among
        // the unanswered ones.
        numbers.removeIf([](const QString& number) { return kSecretParameters.contains(number); });
        const ConfigurationRead read =
            ReadConfiguration(ConfigMeter::from(context, QStringLiteral("support bundle")), numbers,
                              [&options](int index, int count, const QString&) {
                                  if (options.progress)
                                      options.progress(index + 1, count);
                              });
        // True if at least one parameter was answered. With 100 asked and 3 unread the file is
        // kept and names the 3; with all 100 unread there is nothing to keep.
        if (read.unread.size() < numbers.size()) {
            QStringList lines = read.lines;
            if (!read.unread.isEmpty())
                lines << QStringLiteral("; not answered: ") + read.unread.join(QStringLiteral(", "));
            configuration = BundleFile{QStringLiteral("configuration.txt"), Lines(lines)};
        }
    }
    // The log last, so it holds the reads made for the bundle too.
    QList<BundleFile> files{
        {QStringLiteral("versions.txt"), VersionsText(context.clock.now())},
        {QStringLiteral("communication-log.txt"), Lines(context.link.CommLog().lines())},
        {QStringLiteral("settings.ini"), SettingsWithoutSecrets(options.settingsPath)},
        {QStringLiteral("meter.txt"), MeterFileText(context, serial)},
        {QStringLiteral("ports.txt"), PortsText(context.ports)},
    };
    if (configuration)
        files << *configuration;
    AddRecords(context, serial, files);
    return files;
}

QByteArray ZipFiles(const QList<BundleFile>& files, QString* error) {
    // Declared before the archive so that it is destroyed after it: freeing an archive that was
    // not closed, as on the failure paths, can still write through the callback into this array.
    QByteArray bytes;
    const std::unique_ptr<struct archive, decltype(&archive_write_free)> zip(archive_write_new(),
                                                                             &archive_write_free);
    // Reads the library's error text while the archive is still alive, and returns a new empty
    // array, so the part already packed never reaches the caller.
    const auto failed = [&](const QString& what) {
        if (error)
            *error =
                QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(archive_error_string(zip.get())));
        return QByteArray();
    };
    // A last block size of 1 switches off padding, so the output ends where the zip data ends and
    // is not filled up to a full block.
    if (archive_write_set_format_zip(zip.get()) != ARCHIVE_OK ||
        archive_write_set_bytes_in_last_block(zip.get(), 1) != ARCHIVE_OK ||
        archive_write_open(zip.get(), &bytes, nullptr, AppendTo, nullptr) != ARCHIVE_OK)
        return failed(QStringLiteral("The zip file could not be started"));
    const time_t now = time(nullptr);
    for (const BundleFile& file : files) {
        const std::unique_ptr<struct archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(),
                                                                                         &archive_entry_free);
        archive_entry_set_pathname_utf8(entry.get(), file.name.toUtf8().constData());
        // The size has to be set before the header is written, because the library takes no more
        // data for an entry than its header announced.
        archive_entry_set_size(entry.get(), file.bytes.size());
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_perm(entry.get(), 0644);
        archive_entry_set_mtime(entry.get(), now, 0);
        // Anything but ARCHIVE_OK counts as failure, warnings included, and so does a short write.
        // An empty file passes, since 0 bytes written equals its size. One failed entry gives up
        // the whole archive.
        if (archive_write_header(zip.get(), entry.get()) != ARCHIVE_OK ||
            archive_write_data(zip.get(), file.bytes.constData(), size_t(file.bytes.size())) !=
                file.bytes.size())
            return failed(QStringLiteral("%1 could not be put in the zip file").arg(file.name));
    }
    // Closing writes the zip's directory into bytes, so it must come before the return, and its
    // result is the last chance to notice a failure.
    if (archive_write_close(zip.get()) != ARCHIVE_OK)
        return failed(QStringLiteral("The zip file could not be finished"));
    return bytes;
}

FileWriteResult WriteSupportBundle(const QString& path, const QList<BundleFile>& files) {
    QString error;
    const QByteArray zip = ZipFiles(files, &error);
    // An empty archive is the sign of failure, and returning here leaves whatever is already at
    // the path untouched.
    if (zip.isEmpty())
        return {error};
    return WriteFileWhole(path, zip);
}
