// The support bundle from the command line: what the support desk needs, in one zip file.
#include "bundle/support_bundle.h"
#include "cli/ctl_command.h"
#include "platform/settings_store.h"

#include <QJsonArray>

namespace {

CtlExit RunSupportBundle(CtlCall& call) {
    // Exactly one argument, the file to write, is taken; there is no default name.
    if (call.arguments.size() != 1)
        return call.usage(QStringLiteral("support-bundle takes the zip file to write"));
    const QString path = QFileInfo(call.arguments.first()).absoluteFilePath();
    // Checked before the meter is contacted, so a path that is refused does not cost the user a
    // full reading of the configuration first.
    if (call.refusesNewFile(path))
        return CtlExit::FileFailed;
    CtlSession& session = call.session();
    // Without a meter the bundle still tells the support desk the rest.
    const bool answered = session.connect(CtlSession::Units::NotNeeded) == CtlExit::Ok;
    // The failure to connect is turned into a warning and its exit code is dropped, so a bundle
    // without a meter still ends with Ok.
    if (!answered)
        call.output.warning(QStringLiteral("no meter answered: the bundle holds no configuration"));
    SupportBundleOptions options;
    options.settingsPath = FileSettingsStore::filePathOf(kProgramName);
    // The step is given as done less one, so a call with done at 1 of 40 reports step 0 of 40.
    options.progress = [&call](int done, int count) {
        call.output.step(QStringLiteral("reading the configuration"), done - 1, count);
    };
    // Everything is gathered in memory before the zip file is written, so the writing does not
    // depend on the meter.
    const QList<BundleFile> files = GatherSupportBundle(session.context(), options);
    // The result converts to false on failure and then carries the reason.
    if (const FileWriteResult written = WriteSupportBundle(path, files); !written) {
        call.output.error(written.error);
        return CtlExit::FileFailed;
    }
    // The names are listed so that the user can see what the bundle holds without unpacking it.
    QJsonArray names;
    for (const BundleFile& file : files)
        names.append(file.name);
    call.output.result({{QStringLiteral("file"), path}, {QStringLiteral("files"), names}},
                       QStringLiteral("Wrote %1 (%2 files)").arg(path).arg(files.size()));
    return CtlExit::Ok;
}

} // namespace

// No options are declared; the path is the command's one input.
QList<CtlCommand> SupportCommands() {
    return {CtlCommand{
        QStringLiteral("support-bundle"),
        QStringLiteral("Write what the support desk needs into one zip file."),
        QStringLiteral("FILE"),
        QStringLiteral(
            "The zip file holds the communication log (passwords masked), the program's settings "
            "without any code or password, the port map and the device behind each port, the meter's "
            "identity and the link's health, the configuration as read now in the backup's form (when "
            "a meter answers), the meter's last verification and certificate on record, and the "
            "versions of the program, Qt, LibreOffice and the operating system. Nothing in it can "
            "log in to the meter."),
        {},
        RunSupportBundle}};
}
