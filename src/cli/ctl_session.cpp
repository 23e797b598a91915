/*
 * Turns a port name, or a search when none is given, into an open link to an identified meter, and
 * winds that session down again. connect() comes first: it opens the link, builds the shared
 * context on top of it and fills in model, version and catalogue. logIn() and meter() dereference
 * that context, so they need a connect() that got that far. finish() works with whatever was
 * reached, since a failed connect() can leave the link or the context unset.
 */
#include "cli/ctl_session.h"

#include "catalogue/param_catalogue.h"
#include "cli/password_entry.h"
#include "config/config_meter.h"
#include "context/access_codes.h"
#include "context/app_context.h"
#include "context/meter_session.h"
#include "link/com_port_map.h"
#include "link/meter_link.h"
#include "link/port_scan.h"
#include "link/serial_meter_port.h"
#include "platform/secret_keyring.h"
#include "platform/secret_settings.h"
#include "platform/settings_store.h"
#include "platform/spreadsheet_host.h"
#include "platform/user_name.h"
#include "util/install_layout.h"
#include "util/text_file.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>

#include <utility>

// Tries the name as a COM number first, then as an existing absolute path. A failure comes back in
// target.error, with nothing printed here. "com7" gives number 7 in mapFolder; a device path the
// map lacks gives number 1 in the scratch folder.
PortTarget ResolvePortName(const QString& name, const QString& mapFolder, QTemporaryDir& scratch) {
    // One to three digits, with or without COM in front. "COM0" matches and is refused by the
    // range check below; "COM1234" does not match and goes on to the path test, which refuses it
    // as no such port.
    static const QRegularExpression comName(QStringLiteral("^(?:COM)?(\\d{1,3})$"),
                                            QRegularExpression::CaseInsensitiveOption);
    PortTarget target;
    target.folder = mapFolder;
    if (const QRegularExpressionMatch match = comName.match(name); match.hasMatch()) {
        target.comNumber = match.captured(1).toInt();
        if (target.comNumber < 1 || target.comNumber > ComPortMap::kMaxPort)
            target.error =
                QStringLiteral("%1: COM numbers run from 1 to %2").arg(name).arg(ComPortMap::kMaxPort);
        return target;
    }
    const QFileInfo device(name);
    // A relative path is refused even when the file exists, so a bare device name has to be given
    // with its full path.
    if (!device.isAbsolute() || !device.exists()) {
        target.error =
            QStringLiteral("%1: no such port (give COMn or the path of a serial device)").arg(name);
        return target;
    }
    const ComPortMap userMap(mapFolder);
    // 0 from numberOf means the map has no entry for the device.
    if (const int known = userMap.numberOf(device.absoluteFilePath())) {
        target.comNumber = known;
        return target;
    }
    // A device the map does not know: opened through a map of its own, so the user's numbers stay as
    // they are.
    ComPortMap ownMap(scratch.path());
    QString why;
    // An invalid scratch folder stops the test before assign runs, so why stays empty and the
    // folder's own error is reported instead.
    if (!scratch.isValid() || !ownMap.assign(1, device.absoluteFilePath(), &why)) {
        target.error = QStringLiteral("%1: %2").arg(name, why.isEmpty() ? scratch.errorString() : why);
        return target;
    }
    target.comNumber = 1;
    target.folder = scratch.path();
    return target;
}

// settings_ is built from *settingsFile_ and *keyring_, so those two must stay declared before it
// in the class. The write-failure callback reaches output_ through this session, and output must
// outlive the session.
CtlSession::CtlSession(CtlOutput& output, CtlGlobals globals, std::FILE* input)
    : output_(output), globals_(std::move(globals)), input_(input), prompter_(output),
      settingsFile_(std::make_unique<FileSettingsStore>(FileSettingsStore::filePathOf(kProgramName))),
      keyring_(std::make_unique<DesktopKeyring>(kProgramName)),
      settings_(std::make_unique<SecretKeepingSettings>(*settingsFile_, *keyring_, SecretSettingKeys())),
      ports_(std::make_unique<ComPortMap>(
          ComPortMap::defaultFolder(FileSettingsStore::folderOf(kProgramName)))) {
    settingsFile_->onWriteFailure([this](const QString& error) { output_.error(error); });
}

// A typed "3" is shown as COM3, from the link's number. Before the link exists the number is 0, so
// the name is meaningful only after openLink().
QString CtlSession::portName() const {
    return globals_.port.isEmpty() || !QFileInfo(globals_.port).isAbsolute()
               ? QStringLiteral("COM%1").arg(link_ ? link_->portNumber() : 0)
               : globals_.port;
}

SettingsStore& CtlSession::settings() {
    return *settings_;
}

// The exit code is dropped here, so a caller that must report a failed log file calls finish()
// itself first.
CtlSession::~CtlSession() {
    std::ignore = finish();
}

CtlExit CtlSession::finish() {
    if (finished_)
        return CtlExit::Ok;
    // Set before the work, so the destructor's call does nothing after an explicit one. A second
    // call returns Ok even when the first returned FileFailed.
    finished_ = true;
    if (context_)
        FinishWriteRecords(*context_);
    // Records that could not reach their store are not lost, but the user should know they wait.
    if (context_ && context_->records.waiting() > 0)
        output_.warning(QStringLiteral("%1 (%2) They go to the store when it answers again.")
                            .arg(context_->records.statusText(), context_->records.problem()));
    // loggedIn_ is set only by logIn(), which needs a connected session, so link_ exists here.
    if (loggedIn_) {
        // The meter is not left open at the master level to whoever comes next on the cable.
        LogOut(*link_);
    }
    if (globals_.commLogPath.isEmpty())
        return CtlExit::Ok;
    // Taken after the log-out, so that exchange can be in the log too. Without a link an empty
    // list is still written.
    const QStringList lines = link_ ? link_->CommLog().lines() : QStringList();
    const FileWriteResult written = WriteTextLines(globals_.commLogPath, lines);
    if (written)
        return CtlExit::Ok;
    output_.error(QStringLiteral("the communication log could not be written to ") + globals_.commLogPath +
                  QStringLiteral(" (") + written.error + u')');
    return CtlExit::FileFailed;
}

ConfigMeter CtlSession::meter() {
    return ConfigMeter::from(*context_, QStringLiteral("q7300ctl"));
}

MeterLink& CtlSession::link() {
    return *link_;
}

// With --port the name alone decides; without it the remembered port is probed and then a search
// runs. Both ways end with a number and the map folder it belongs to, and the two must be used
// together.
CtlExit CtlSession::openLink() {
    int comNumber = 0;
    QString folder = ports_->folder();
    QString portName; // as the user knows it
    if (!globals_.port.isEmpty()) {
        const PortTarget target = ResolvePortName(globals_.port, folder, scratchPorts_);
        if (!target.error.isEmpty()) {
            output_.error(target.error);
            return CtlExit::Usage;
        }
        comNumber = target.comNumber;
        folder = target.folder;
        // A device path is named as given, never by a COM number the user did not choose.
        portName =
            QFileInfo(globals_.port).isAbsolute() ? globals_.port : QStringLiteral("COM%1").arg(comNumber);
    } else {
        ports_->adoptNewDevices();
        // The port the meter was last found on, held by another program (the program itself or another
        // run of the tool): said, rather than quietly taking whatever other meter a scan would find.
        const int remembered =
            StoredPortNumber(settings_->value(kCommSettingsSection, kUsbPortKey, QString()));
        if (remembered >= 1 && remembered <= ComPortMap::kMaxPort) {
            // The probe is closed before the search or the link opens a port. Only InUse ends the
            // run here; any other failure to open falls through to the search.
            const std::unique_ptr<MeterPort> probe = SerialMeterPort::factory(folder)();
            const PortOpenResult opened = probe->open(remembered);
            probe->close();
            if (opened.status == PortOpenStatus::InUse) {
                const QString device = ports_->devicePath(remembered);
                output_.error(QStringLiteral("COM%1%2, where the meter was last found, is in use by another "
                                             "program (Q7300View or another q7300ctl); name the port of "
                                             "another meter with --port")
                                  .arg(remembered)
                                  .arg(device.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(device)));
                return CtlExit::MeterFailed;
            }
        }
        // Otherwise the meter is looked for as the program's port window does, from that port on.
        output_.progress(QStringLiteral("Looking for the meter..."));
        comNumber = FindMeterPort(SerialMeterPort::factory(folder), *settings_, prompter_, 1, folder,
                                  kCtlWithoutMeter);
        if (comNumber == 0)
            return CtlExit::MeterFailed;
        portName = QStringLiteral("COM%1").arg(comNumber);
    }
    // A map is read from folder rather than taken from ports_, because the number may belong to
    // the scratch map.
    const QString device = ComPortMap(folder).devicePath(comNumber);
    // Told before the port is opened, so an error from opening it already carries the port and
    // device.
    output_.setPort(portName, device.isEmpty() ? portName : device);
    link_ = std::make_unique<MeterLink>(SerialMeterPort::factory(folder), clock_);
    const PortOpenResult opened = link_->openPort(comNumber);
    if (!opened.ok()) {
        output_.error(opened.message);
        return CtlExit::MeterFailed;
    }
    // Either source is enough to turn the checksum off: without the option, a stored "1" still
    // does.
    link_->setChecksumDisabled(globals_.noChecksum ||
                               settings_->value(kCommSettingsSection, kChecksumDisabledKey, QString()) ==
                                   QStringLiteral("1"));
    return CtlExit::Ok;
}

CtlExit CtlSession::connect(Units units) {
    if (const CtlExit opened = openLink(); opened != CtlExit::Ok)
        return opened;
    // The context is built from the link and the other members, so it is created after openLink()
    // and declared last among them, which destroys it first.
    context_ = std::make_unique<AppContext>(*settings_, prompter_, clock_, *link_, *ports_,
                                            SerialMeterPort::factory(ports_->folder()),
                                            TemplateFolder(QCoreApplication::applicationDirPath()));
    context_->spreadsheets.setFactory(
        OfficeModuleFactory(OfficeModuleFolders(QCoreApplication::applicationDirPath())));
    UseChosenStore(context_->records, settings_->value(kRecordsSection, kRecordsAddressKey, QString()),
                   kProgramName);
    // Nobody is there to answer the NaN question; the value is reported as NaN.
    context_->reads.NanWarningOff = true;
    context_->identity.UserName = LoggedOnUserName();
    IdentifyMeterModel(*link_, context_->identity);
    // Either text alone counts as a reply; only when both are empty is the meter taken as absent.
    if (context_->identity.MeterModelText.isEmpty() && context_->identity.MeterVersionText.isEmpty()) {
        output_.error(QStringLiteral("no reply from a meter on %1").arg(portName()));
        return CtlExit::MeterFailed;
    }
    // Needs the version text, so it has to follow IdentifyMeterModel.
    BuildCatalogue(context_->catalogue, context_->identity.MeterVersionText);
    // Which meter, on which port and device: the JSON results name the port themselves.
    const QString device = ports_->devicePath(link_->portNumber());
    output_.progress(
        QStringLiteral("%1 on %2%3")
            .arg(MeterText(context_->identity), portName(),
                 device.isEmpty() || device == portName() ? QString() : QStringLiteral(" (%1)").arg(device)));
    // Nothing has been written in this session, so there is nothing to let settle before the units.
    if (units == Units::Read)
        context_->reads.ReadUnitNames();
    return CtlExit::Ok;
}

// With --password - the environment is not looked at, even when the input gives nothing. A missing
// or empty password ends as a usage error before anything is sent to the meter.
CtlExit CtlSession::logIn() {
    std::optional<QString> password;
    if (globals_.passwordFromInput)
        password = ReadPasswordLine(input_, stderr);
    else
        password = PasswordFromEnvironment();
    if (!password || password->isEmpty()) {
        output_.error(QStringLiteral("this command changes the meter and needs its password: set %1 or give "
                                     "--password - and type it on standard input")
                          .arg(QLatin1String(kPasswordVariable)));
        return CtlExit::Usage;
    }
    // EnterAndCheckPassword takes no argument: the password reaches it through the access state
    // handed to the gate, so it is stored first.
    context_->access.CurrentPassword = *password;
    AccessControl gate(*link_, prompter_, *settings_, context_->access);
    if (!gate.EnterAndCheckPassword())
        return CtlExit::MeterFailed;
    // Set only after the password was accepted, so finish() sends no log-out for a refused one.
    loggedIn_ = true;
    return CtlExit::Ok;
}
