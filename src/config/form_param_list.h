#pragma once

#include "catalogue/service_lists.h"

#include "context/meter_work.h"

#include <QWidget>

struct AppContext;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QTimer;

// The service window ("Form Entry"): the meter's service parameters by number and name, read on request,
// each changed by a click on its value; beside them a few live variables that a 100 ms scan keeps
// re-reading. The reads and writes are plain procedures (service_list_reads); the window shows them.
class Form1 : public QWidget {
    Q_OBJECT
public:
    static constexpr int kScanMs = 100;
    static constexpr int kListWaitMs = 300;   // before the list is read, for a scan read to finish
    static constexpr int kChangeWaitMs = 200; // before a value is asked for
    static constexpr int kParamGridRows = 65;
    static constexpr int kVariableGridRows = 17;
    static constexpr int kValueColumn = 2;

    explicit Form1(AppContext& context, QWidget* parent = nullptr);

    // Builds the lists and writes every parameter's number and name; reads nothing from the meter.
    void load();
    // Reads one parameter into its value cell (row slot + 2).
    void ReadServiceParam(qint32 number, qint32 slot);

    bool scanOn() const;
    // True while Display Parameters reads the list; value changes are refused meanwhile.
    bool serviceListBusy() const { return ServiceListBusy; }
    const ServiceLists& lists() const { return lists_; }

    QSize sizeHint() const override;

signals:
    // Exit: the window has let go of the meter and is about to be deleted.
    void unloaded();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildLayout();
    void setCell(QTableWidget* grid, int row, int column, const QString& text);
    void displayClicked();
    void scanToggled();
    void scanTick();
    void gridClicked();
    void changeClicked();
    void printLogClicked();
    void exitClicked();
    void unload();

    AppContext& ctx_;
    ServiceLists lists_;
    QTableWidget* variableGrid_ = nullptr;
    QTableWidget* paramGrid_ = nullptr;
    QPushButton* displayButton_ = nullptr;
    QProgressBar* barListProgress_ = nullptr;
    QTimer* scanTimer_ = nullptr;

    bool ServiceListBusy = false;
    bool listReading_ = false; // Display Parameters runs, its first wait included
    bool scanBusy_ = false;    // a scan pass runs
    // Counts the window's work on the meter while it runs, so Exit never cuts it short.
    ExitAfterWork exit_{[this] { unload(); }};
};
