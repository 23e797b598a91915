#pragma once

#include "context/data_log_state.h"
#include "datalog/data_log_workbook.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

struct AppContext;
class Clock;
class Prompter;
class SpreadsheetHost;

// A logging run, from its start checks to its final save: plain code that knows no widgets and runs on
// whether the data logger's window is open or not. Its timers tick every second (the sampling tick, and
// the readings of the selected parameters while no window takes them) and every 30 s (the save). The
// workbook is written and saved on a thread of its own, so the window's thread never waits for the office;
// samples taken during a save are queued and written after it.
class DataLogRun : public QObject {
    Q_OBJECT
public:
    struct Seams {
        SpreadsheetHost& spreadsheets;
        const Clock& clock;
        Prompter& prompter;
        std::function<double(int number)> read;            // one reading, or DataLogShared::kNotRead
        std::function<QString(int number)> heading;        // a parameter's column heading
        qsizetype xlsRowLimit = DataLogWorkbook::kXlsRows; // smaller in tests
    };

    DataLogRun(DataLogShared& shared, Seams seams, QObject* parent = nullptr);
    ~DataLogRun() override; // stops a run in progress, saved and closed

    // The start checks in order (a selection, a sample time, the folder, a test file), each failure told;
    // then logging is on and the first sampling tick runs at once. False when logging did not start.
    bool start(const QString& fileName, int sampleSeconds);
    // The final save, then the workbook closed; logging is off at once, the office finishes on its own.
    void stop();
    bool logging() const { return shared_.LoggingOn; }

    // The sample time in force from the next sample on.
    void setSampleSeconds(int seconds) { sampleSeconds_ = seconds; }
    int sampleSeconds() const { return sampleSeconds_; }
    // The selection changed: the next tick starts a new block (an empty row and the new headings).
    void selectionChanged();
    // While a window takes the readings (every second, as its grid shows them), the run does not.
    void setWindowReads(bool windowReads);
    // Reads each selected parameter once into LogValues.
    void readValues();

    // The sampling tick and the periodic save, as the timers run them; tests call them on their own clock.
    void tick();
    void save();
    // Waits until the workbook thread has done everything handed to it (for tests and the program's end).
    void waitForWorkbook();

    // The next workbook row to fill and the elapsed seconds the next row gets.
    int row() const { return row_; }
    double elapsed() const { return elapsed_; }

signals:
    void loggingChanged(bool on);
    void textChanged(const QString& text);

private:
    bool checksPass(const QString& fileName, int sampleSeconds);
    // The first tick of a run: the overwrite question, then a new workbook headed at row 9.
    bool beginWorkbook();
    SheetRow headingRow() const;
    void report(DataLogWorkbook::Failure kind, const QString& message);

    DataLogShared& shared_;
    Seams seams_;
    std::unique_ptr<DataLogWorkbook> workbook_;
    QTimer tickTimer_, saveTimer_, readTimer_;
    int sampleSeconds_ = 5;
    int countdown_ = 0;
    int row_ = 10;
    double elapsed_ = 0;
    bool workbookStarted_ = false;
    bool selectionChanged_ = false;
    bool forceSample_ = false;
    bool asking_ = false;  // the overwrite question is up: ticks wait
    bool reading_ = false; // readValues is waiting for the meter
    bool windowReads_ = false;
};

// The seams of the program's own run: its office, clock and prompter, the readings through the shared
// reader, the headings by the catalogue and the meter's units.
DataLogRun::Seams DataLogRunSeams(AppContext& ctx);
