#include "app/access_code_option.h"
#include "app/demo_meter.h"
#include "link/com_port_map.h"
#include "link/meter_link.h"
#include "link/port_scan.h"
#include "link/serial_meter_port.h"
#include "main/app_context.h"
#include "main/form_main.h"
#include "platform/clock.h"
#include "platform/dialog_prompter.h"
#include "platform/settings_store.h"
#include "util/software_version.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // The application name stays the executable's name: it names the settings file.
    app.setApplicationVersion(GetSoftwareVersion());

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Monitors, configures and verifies a Q-7300 thermal mass flow meter."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption demoOption(QStringLiteral("demo"),
                                        QStringLiteral("Run against a simulated meter instead of hardware."));
    parser.addOption(demoOption);
    const QCommandLineOption codeOption(
        QStringLiteral("set-access-code"),
        QStringLiteral("Change an access code (MasterPassword, FactoryEntryCode, EngineeringEntryCode, "
                       "SaveRestorePassword or LevelOnePassword) to the line read from standard input."),
        QStringLiteral("name"));
    parser.addOption(codeOption);
    parser.process(app);

    FileSettingsStore settings(FileSettingsStore::defaultFilePath());
    if (parser.isSet(codeOption))
        return SetAccessCodeFromInput(settings, parser.value(codeOption));
    QString portFolder = ComPortMap::defaultFolder();

    DemoMeter demo;
    QString demoNote;
    if (parser.isSet(demoOption)) {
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
    MeterLink link(SerialMeterPort::factory(portFolder), clock);
    AppContext context{settings,
                       prompter,
                       clock,
                       link,
                       ports,
                       SerialMeterPort::factory(portFolder),
                       QCoreApplication::applicationDirPath(),
                       demoNote};

    Form_main window(context);
    QObject::connect(&window, &Form_main::exitRequested, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    // The start-up runs before the window appears: the port window is all the user sees until then.
    if (window.load() == Form_main::LoadResult::Cancelled)
        return 0;
    window.show();
    return app.exec();
}
