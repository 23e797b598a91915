#include "app/access_code_option.h"
#include "app/demo_meter.h"
#include "app/program_windows.h"
#include "context/access_codes.h"
#include "context/app_context.h"
#include "link/com_port_map.h"
#include "link/meter_link.h"
#include "link/port_scan.h"
#include "link/serial_meter_port.h"
#include "main/form_main.h"
#include "platform/clock.h"
#include "platform/dialog_prompter.h"
#include "platform/document_opener.h"
#include "platform/end_signals.h"
#include "platform/local_time_zone.h"
#include "platform/secret_keyring.h"
#include "platform/secret_settings.h"
#include "platform/settings_store.h"
#include "platform/spreadsheet_host.h"
#include "platform/widget_accessibility.h"
#include "platform/widget_printer.h"
#include "util/form_file_select.h"
#include "util/install_layout.h"
#include "util/software_version.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

struct Options {
    bool demo = false;
    QString accessCodeName; // empty unless a code is to be changed
};

// The command line is read before the window system is needed, so --help, --version and
// --set-access-code work on a machine without a display (over ssh, in a script).
std::optional<int> ParseCommandLine(int argc, char* argv[], Options& options) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Monitors, configures and verifies a Q-7300 thermal mass flow meter."));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption demoOption(QStringLiteral("demo"),
                                        QStringLiteral("Run against a simulated meter instead of hardware."));
    parser.addOption(demoOption);
    const QCommandLineOption codeOption(
        QStringLiteral("set-access-code"),
        QStringLiteral("Change an access code (MasterPassword, FactoryEntryCode, EngineeringEntryCode, "
                       "SaveRestorePassword or LevelOnePassword) to the line read from standard input."),
        QStringLiteral("name"));
    parser.addOption(codeOption);
    if (!parser.parse(arguments)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()),
                     qPrintable(parser.errorText()));
        return 1;
    }
    if (parser.isSet(helpOption)) {
        // Asked before any application object exists, the parser cannot name the program itself.
        QString help = parser.helpText();
        help.replace(QStringLiteral("<executable_name>"), QCoreApplication::applicationName());
        std::fputs(qPrintable(help), stdout);
        return 0;
    }
    if (parser.isSet(versionOption)) {
        std::printf("%s %s\n", qPrintable(QCoreApplication::applicationName()),
                    qPrintable(QCoreApplication::applicationVersion()));
        return 0;
    }
    if (!parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "%s: unexpected argument '%s'\n",
                     qPrintable(QCoreApplication::applicationName()),
                     qPrintable(parser.positionalArguments().constFirst()));
        return 1;
    }
    options.demo = parser.isSet(demoOption);
    options.accessCodeName = parser.value(codeOption);
    return std::nullopt;
}

} // namespace

int main(int argc, char* argv[]) {
    // Before any thread starts: the link and the data log take a local time for every line and sample.
    PinLocalTimeZone();
    // The application name stays the executable's name: it names the settings file.
    QCoreApplication::setApplicationName(QFileInfo(QString::fromLocal8Bit(argv[0])).completeBaseName());
    QCoreApplication::setApplicationVersion(SoftwareVersionNumber());
    Options options;
    if (const std::optional<int> exitCode = ParseCommandLine(argc, argv, options))
        return *exitCode;
    // The master password goes to the desktop's keyring when one answers; the keyring's answers come
    // through an event loop.
    DesktopKeyring keyring(QCoreApplication::applicationName());
    if (!options.accessCodeName.isEmpty()) {
        QCoreApplication core(argc, argv);
        FileSettingsStore file(FileSettingsStore::defaultFilePath());
        SecretKeepingSettings settings(file, keyring, SecretSettingKeys());
        return SetAccessCodeFromInput(settings, options.accessCodeName);
    }

    QApplication app(argc, argv);
    InstallAccessibilityRepairs();
    EndSignals ends;
    FileSettingsStore settingsFile(FileSettingsStore::defaultFilePath());
    SecretKeepingSettings settings(settingsFile, keyring, SecretSettingKeys());
    QString portFolder = ComPortMap::defaultFolder();

    DemoMeter demo;
    QString demoNote;
    if (options.demo) {
        int com = StoredPortNumber(settings.value(kCommSettingsSection, kUsbPortKey, QStringLiteral("1")));
        if (com < 1 || com > 254)
            com = 1;
        QString error;
        if (!demo.start(com, &error)) {
            std::fprintf(stderr, "Q7300View: the simulated meter could not start: %s\n", qPrintable(error));
            return 1;
        }
        portFolder = demo.portMapFolder();
        demoNote = demo.note();
    }

    ComPortMap ports(portFolder);
    if (demoNote.isEmpty())
        ports.adoptNewDevices();

    SystemClock clock;
    DialogPrompter prompter;
    settingsFile.onWriteFailure([&prompter](const QString& error) {
        prompter.message(error, kAppTitle, PromptButtons::Ok, PromptIcon::Warning);
    });
    // The file name dialog is loaded on first use and only hidden after that, so it keeps its folder.
    std::unique_ptr<Form_file_select> fileSelect;
    prompter.setFileChooser([&fileSelect, &prompter](const QString& proposed) {
        if (!fileSelect)
            fileSelect = std::make_unique<Form_file_select>(prompter, QCoreApplication::applicationDirPath());
        return fileSelect->ChooseFileName(proposed);
    });
    MeterLink link(SerialMeterPort::factory(portFolder), clock);
    AppContext context{settings,
                       prompter,
                       clock,
                       link,
                       ports,
                       SerialMeterPort::factory(portFolder),
                       TemplateFolder(QCoreApplication::applicationDirPath()),
                       demoNote};
    // LibreOffice is loaded on first use, so the program runs where it is not installed.
    context.spreadsheets.setFactory(
        OfficeModuleFactory(OfficeModuleFolders(QCoreApplication::applicationDirPath())));
    context.openDocument = OpenInDesktop;
    // The meters' records: the store the settings or Q7300_RECORDS_URL name, else the program's own file;
    // the demo meter's go to a file of their own, apart from real meters' histories.
    if (demoNote.isEmpty()) {
        UseChosenStore(context.records, settings.value(kRecordsSection, kRecordsAddressKey, QString()),
                       QCoreApplication::applicationName());
    } else {
        const QDir folder =
            QFileInfo(DefaultRecordsLocation(QCoreApplication::applicationName()).path).absoluteDir();
        RecordsLocation demoStore;
        demoStore.path = folder.filePath(QStringLiteral("demo-records.sqlite"));
        context.records.useStore(demoStore, QString(),
                                 folder.filePath(QStringLiteral("demo-records-waiting.sqlite")));
    }
    context.records.sendInBackground();

    Form_main window(context);
    DefaultPrinter printer;
    ProgramWindows windows(context, window, printer);
    EndProgramOnExit(window);
    // The start-up runs before the window appears: the port window is all the user sees until then.
    if (window.load() == Form_main::LoadResult::Cancelled || ends.requested())
        return 0;
    // From here an end signal ends the program as the window's close button does.
    ends.onEnd([&window] { window.close(); });
    window.fitToScreen();
    window.show();
    return app.exec();
}
