#pragma once

#include "platform/spreadsheet_app.h"

#include <QList>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class SpreadsheetHost;

// One row handed to the workbook: a heading row, an empty row between blocks, or a sample.
struct LogItem {
    enum class Kind { Heading, Empty, Data };
    Kind kind = Kind::Data;
    SheetRow cells;
};

// The workbook of a logging run, written through the spreadsheet seam on a thread of its own, in the
// order things are handed to it. Rows go in from row 9 down, in batches. A .xls workbook holds 65 536
// rows: one that would pass them is saved and continued in a follow-on workbook ("name_2.xls", ...),
// headed like the first, since the office would silently drop the rows beyond.
class DataLogWorkbook {
public:
    static constexpr qsizetype kXlsRows = 65536;
    static constexpr int kFirstRow = 9;

    // What the workbook has to say, called on its own thread: a failure for a message box, or a note for
    // the text log.
    // What went wrong: a save (the rows are kept for the next one) or the close at the end.
    enum class Failure { Save, Close };
    struct Reports {
        std::function<void(Failure kind, const QString& message)> failure;
        std::function<void(const QString& note)> note;
    };

    DataLogWorkbook(SpreadsheetHost& spreadsheets, QString fileName, qsizetype xlsRowLimit, Reports reports);
    ~DataLogWorkbook(); // does everything handed to it first
    DataLogWorkbook(const DataLogWorkbook&) = delete;
    DataLogWorkbook& operator=(const DataLogWorkbook&) = delete;

    // A new workbook with its column widths (the office started if need be).
    void begin();
    // Rows to write at the next save.
    void append(QList<LogItem> items);
    // Writes the rows handed over so far, then saves the workbook under its name. A save asked for while
    // another is still waiting to begin is that same save.
    void save();
    // The last save (its failure told as any save's), then the workbook closed ("Error closing file " when
    // it cannot be).
    void finish();
    // Returns once everything handed over so far is done.
    void wait();

    // The file written to now: the name, or its follow-on.
    QString currentFile() const;

private:
    void post(std::function<void()> job);
    void loop();
    // On the workbook's thread.
    bool open();
    void write();
    bool saveNow();
    void continueInFollowOn();

    SpreadsheetHost& spreadsheets_;
    const QString fileName_;
    const qsizetype rowLimit_; // the last row a workbook may fill; 0 for no limit
    Reports reports_;

    // Shared with the workbook's thread.
    mutable std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<std::function<void()>> jobs_;
    QList<LogItem> handedOver_;
    bool busy_ = false;
    bool stopping_ = false;
    bool saveWaiting_ = false;
    QString currentFile_;

    // The workbook's thread alone.
    SpreadsheetApp* app_ = nullptr;
    SpreadsheetApp::Workbook workbook_ = 0;
    int part_ = 1;
    int nextRow_ = kFirstRow;
    SheetRow lastHeading_;

    std::thread thread_;
};

// The file a follow-on workbook goes to: "log.xls" continues in "log_2.xls", then "log_3.xls".
QString FollowOnFileName(const QString& fileName, int part);
