/*
 * Wires the buttons of the main and configuration windows to the window openers by handing out
 * callbacks. The callbacks keep references, so the context and the main window must outlive their
 * use. When the main window asks to exit, the zero check is told before the data logger.
 */
#include "app/program_windows.h"

#include "bundle/dialog_support_bundle.h"
#include "context/app_context.h"
#include "main/form_main.h"
#include "platform/settings_store.h"

namespace {

// Called while the object is still being built, so it only captures the reference; paramList,
// kfactor and busSettings are first touched when a button runs a callback.
ConfigWindowOpeners ConfigurationOpeners(ProgramWindows& windows) {
    ConfigWindowOpeners openers;
    openers.details = [&windows] { windows.paramList.open(); };
    openers.kfactorTable = [&windows] { windows.kfactor.open(); };
    openers.serialSettings = [&windows] { windows.busSettings.open(); };
    return openers;
}

} // namespace

ProgramWindows::ProgramWindows(AppContext& context, Form_main& window, Printer& printer)
    : charts(context.trends, context.settings, context.clock, window), paramList(context),
      busSettings(context), kfactor(context, printer),
      configuration(context, printer, ConfigurationOpeners(*this)),
      simulation(context, [&window] { window.startPolling(); }), zeroCheck(context), dataLogger(context),
      history(context) {
    MainWindowOpeners openers;
    openers.configuration = [this] { configuration.open(); };
    openers.dataLogger = [this] { dataLogger.open(); };
    openers.simulation = [this] { simulation.open(); };
    openers.zeroCheck = [this] { zeroCheck.open(); };
    openers.history = [this] { history.open(); };
    openers.supportBundle = [&context, &window] {
        SaveSupportBundle(context, &window, FileSettingsStore::defaultFilePath());
    };
    openers.charts = [this](const QRect& chart1, const QRect& chart2) { charts.open(chart1, chart2); };
    window.setOpeners(std::move(openers));
    // A run that waits for the meter holds up the end of the program until it has stopped, and a logging
    // run ends with its workbook saved and closed.
    ending_ = QObject::connect(&window, &Form_main::exitRequested, &window, [this] {
        zeroCheck.programEnding();
        dataLogger.programEnding();
    });
}

ProgramWindows::~ProgramWindows() {
    // The connection belongs to the main window, which lives longer, so it has to be cut here or a
    // later exit request would call into destroyed openers.
    QObject::disconnect(ending_);
}
