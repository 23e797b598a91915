#pragma once

#include "config/form_param_list.h"
#include "config/form_rs485.h"
#include "config/form_tool_window_opener.h"
#include "config/form_unit_select1_opener.h"
#include "datalog/form_log_recorder_opener.h"
#include "history/form_meter_history_opener.h"
#include "trend/form_chart_opener.h"
#include "verify/form_cal_opener.h"
#include "verify/form_simulation_opener.h"
#include "verify/form_zero_check_opener.h"

struct AppContext;
class Form_main;
class Printer;

// Every window the main window leads to, each behind its opener, wired to the main window's buttons and to
// one another as the program has them. The program and the tests that walk its windows build them here,
// so a window they reach is reached the way a user reaches it.
class ProgramWindows {
public:
    // The main window outlives this object: the chart windows go before the window whose trends they share.
    ProgramWindows(AppContext& context, Form_main& window, Printer& printer);
    ~ProgramWindows();
    ProgramWindows(const ProgramWindows&) = delete;
    ProgramWindows& operator=(const ProgramWindows&) = delete;

    ChartWindowOpener charts;
    ToolWindowOpener<Form1> paramList;
    ToolWindowOpener<Form_rs485> busSettings;
    KFactorWindowOpener kfactor;
    ConfigWindowOpener configuration;
    SimulationWindowOpener simulation;
    ZeroCheckWindowOpener zeroCheck;
    DataLogWindowOpener dataLogger;
    MeterHistoryWindowOpener history;

private:
    QMetaObject::Connection ending_;
};
