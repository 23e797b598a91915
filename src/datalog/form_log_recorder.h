#pragma once

#include <QWidget>

struct AppContext;
class DataLogRun;
class QComboBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTimer;

// The data logger's window: the workbook's name, the parameters to log and their live values, the sample
// time, and the start and stop of a logging run. The run itself lives outside the window, so closing the
// window with the title bar while logging leaves the run going; the window shows the run as it finds it
// when it opens again.
class Form_log_recorder : public QWidget {
    Q_OBJECT
public:
    Form_log_recorder(AppContext& context, DataLogRun& run, QWidget* parent = nullptr);
    ~Form_log_recorder() override;

    // The file name, the grid, the state of logging, the list with its selection, the sample time; then
    // the grid refresh runs every second.
    void load();

    // The size that shows every control, as far as the screen allows; the rest scrolls.
    void fitToScreen();

    // One refresh of the grid: each selected parameter's value, read from the meter.
    void UpdateLogGrid();

    // The sample time the three lists give.
    int sampleSeconds() const { return sampleSeconds_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildLayout();
    QWidget* buildFileFrame();
    QWidget* buildSampleTimeFrame();
    QWidget* buildBottomRow();

    // The grid's rows for the selection: number and heading; a row whose parameter changed loses its value.
    void showGridRows();
    void showLogging(bool on);
    void showLogText(const QString& text);

    void sampleTimeChosen(bool secondsList);
    void fileSelectClicked();
    void selectionClicked();
    void enableClicked();
    void exitClicked();
    void gridTick();
    void shutDownTick();
    // True once no grid refresh is running; until then the shutdown timer closes the window later.
    bool readyToClose();
    // Exit also keeps the sample time for the next time.
    void finishClose();

    AppContext& ctx_;
    DataLogRun& run_;
    int sampleSeconds_ = 0;
    bool loading_ = false;
    bool closing_ = false;
    bool gridBusy_ = false;
    bool storeOnClose_ = false;
    bool closeReady_ = false;
    bool windowReads_ = false;

    QWidget* content_ = nullptr;
    QWidget* bottomRow_ = nullptr;
    QPushButton* commandFileSelect_ = nullptr;
    QPlainTextEdit* txtFileName_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QListWidget* lstParms_ = nullptr;
    QPlainTextEdit* textLog_ = nullptr;
    QComboBox* comboHr_ = nullptr;
    QComboBox* comboMin_ = nullptr;
    QComboBox* comboSec_ = nullptr;
    QLabel* lblStatus_ = nullptr;
    QPushButton* btnEnable_ = nullptr;
    QPushButton* commandExit_ = nullptr;
    QTimer* tmrUpdateGrid_ = nullptr;
    QTimer* tmrShutDown_ = nullptr;
};
