#pragma once

#include "catalogue/param_catalogue.h"
#include "context/access_control.h"
#include "context/data_log_state.h"
#include "context/live_values.h"
#include "context/meter_session.h"
#include "context/meter_write_state.h"
#include "link/meter_port.h"
#include "link/param_reads.h"
#include "platform/prompter.h"
#include "platform/spreadsheet_host.h"
#include "records/record_keeper.h"
#include "trend/trend_engine.h"

#include <QString>

#include <functional>
#include <utility>

class Clock;
class ComPortMap;
class MeterLink;
class Prompter;
class SettingsStore;

// Flags the windows share to keep out of each other's way on the link.
struct SharedFlags {
    bool ConfigWindowOpen = false;
    bool SimulationRequested = false;
    bool CommActive = false; // the link port has been opened
};

// The program's shared state and seams, built once by main() (or by a test) and handed to every window.
struct AppContext {
    AppContext(SettingsStore& settings, Prompter& prompter, const Clock& clock, MeterLink& link,
               ComPortMap& ports, MeterPortFactory probePortFactory, QString programDir,
               QString demoNote = QString())
        : settings(settings), prompter(prompter), clock(clock), link(link), ports(ports),
          probePortFactory(std::move(probePortFactory)), programDir(std::move(programDir)),
          demoNote(std::move(demoNote)) {}
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    SettingsStore& settings;
    Prompter& prompter;
    const Clock& clock;
    MeterLink& link;
    ComPortMap& ports;
    MeterPortFactory probePortFactory; // the scan's own port, separate from the link's
    QString programDir;                // where the program's templates live (beside it, or installed)
    QString demoNote;                  // non-empty when the meter is simulated

    MeterIdentity identity;
    int checkedReopens = 0; // the link's reopens whose meter has been identified again
    SharedFlags flags;
    QString zeroLogFileName; // the zero verification log, read from the settings when its window loads
    DataLogShared dataLog;   // the data logger's state, kept while its window is closed
    Catalogue catalogue;     // built once the meter's version is known
    ParamReader reads{link, prompter, catalogue};
    AccessState access;
    ValueSchedule values;         // the main window's live-value refresh
    SpreadsheetHost spreadsheets; // the office for certificates and logs, started on first use
    RecordKeeper records;         // the meters' records; keeps nothing until main() names the store
    MeterWriteState writes;       // the writes on their way to the records
    // Shows a finished document (a PDF, a workbook) in the desktop's program for it; false when there is
    // none.
    std::function<bool(const QString& path)> openDocument;
    TrendEngine trends{[this](int parameter) { return reads.ReadParamValue(parameter); }};
};
