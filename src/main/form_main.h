#pragma once

#include "trend/main_trend_access.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <array>
#include <functional>

struct AppContext;
struct LiveValue;
struct LiveValueTexts;
class Form_error_list;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class TrendChartView;
class VerificationDueLookup;

// The windows the main window's buttons open. They are handed in by whoever builds the program, so the
// main window does not depend on them; a button whose window is not there stays disabled.
struct MainWindowOpeners {
    std::function<void()> configuration; // modeless; returns once it has loaded and been activated
    std::function<void()> dataLogger;
    std::function<void()> simulation; // restarts the polling (startPolling) when it has loaded and closed
    std::function<void()> zeroCheck;
    std::function<void()> history;       // reads the records only: no password asked
    std::function<void()> supportBundle; // reads the meter while the polling waits
    std::function<void(const QRect& chart1, const QRect& chart2)> charts; // frame geometries
};

// The program's start-up window; it stays open for the whole run and only its Exit button ends it.
class Form_main : public QWidget, public MainTrendAccess {
    Q_OBJECT
public:
    enum class LoadResult {
        Running,         // link open, meter identified, polling started
        TemplateMissing, // the window stays with its initial texts, without link and without polling
        Cancelled,       // the user cancelled the port selection: the program ends
    };

    explicit Form_main(AppContext& context, QWidget* parent = nullptr);
    ~Form_main() override;

    void setOpeners(MainWindowOpeners openers);

    // The start-up sequence.
    LoadResult load();
    // A size that shows every control on the window's screen without being larger than it.
    void fitToScreen();
    // "ALVERO, " followed by the program's version text.
    static QString MainCaption();
    // The exit sequence (the Exit button and the window's close button): log-in, stop simulation, "?"
    // log-in, then exitRequested.
    void exitProgram();
    void showErrorList();

    // One tick of tmrCharts: the live values when due, then the trend schedule, then a requested
    // simulation window.
    void pollingTick();
    void startPolling();
    void stopPolling();
    // Reads the status word into the four alarm labels.
    void ShowMainAlarms();
    // Loads a main trend's settings and resets its chart.
    void initMainCharts(int chartIndex);
    // Starts the trend schedule and the live-value refresh.
    void initUpdateRates();
    void setMainAxisLabel(int chartIndex, const QString& text) override;

signals:
    void exitRequested();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QGroupBox* valueFrame(const QString& name, const QString& title, QLineEdit*& box, const QString& boxName,
                          const QString& initial);
    QPushButton* button(const QString& name, const QString& text);
    void buildLayout();
    QLayout* buildSideColumn();
    QLayout* buildCharts();
    QWidget* buildStatusLine();
    void identifyMeter();
    void readUserName();
    void showValues(const LiveValueTexts& values);
    void showValue(QLineEdit* box, const LiveValue& value);
    void showConnection();
    void showLinkHealth();
    // The records waiting for their store, and the tries to send them while any wait.
    void showRecords();
    // When the connected meter's zero is next to be verified, looked up in its records; its serial number
    // read first, or only the one known.
    enum class DueSerial { Read, Known };
    void lookUpDue(DueSerial serial);
    void showDue(const QString& text, bool overdue);
    void applyIdentity();
    void showIdentity();
    // After the port came back by itself, makes sure the same meter answers; true once that is settled.
    void checkMeterAfterReopen();
    void enableOpenerButtons();
    bool passGate();

    void chartsClicked();
    void dataLogClicked();
    void simulationClicked();
    void zeroCheckClicked();
    void resetTotalClicked();
    void printLogClicked();
    void configureClicked();
    void supportBundleClicked();

    AppContext& ctx_;
    MainWindowOpeners openers_;
    QLineEdit* txtFlow_ = nullptr;
    QLineEdit* txtTemperature_ = nullptr;
    QLineEdit* txtTotal_ = nullptr;
    QLineEdit* txtElapsedTime_ = nullptr;
    QGroupBox* frameTotal_ = nullptr;
    QGroupBox* frameElapsedTime_ = nullptr;
    QLineEdit* textCommError_ = nullptr;
    std::array<QLabel*, 4> lblAlarms_{};
    std::array<TrendChartView*, 2> chartMain_{};
    std::array<QLabel*, 2> lblXaxis_{};
    QGroupBox* frameZeroDriftScan_ = nullptr;
    QPushButton* commandZeroCheck_ = nullptr;
    QPushButton* commandSim_ = nullptr;
    QPushButton* commandCfg_ = nullptr;
    QPushButton* commandLog_ = nullptr;
    QPushButton* commandHistory_ = nullptr;
    QPushButton* commandChart_ = nullptr;
    QLabel* demoBanner_ = nullptr;
    QLabel* statusPort_ = nullptr;
    QLabel* statusMeter_ = nullptr;
    QLabel* statusLink_ = nullptr;
    QLabel* statusUpdate_ = nullptr;
    QLabel* statusErrors_ = nullptr;
    QLabel* statusRecords_ = nullptr;
    QLabel* statusDue_ = nullptr;
    VerificationDueLookup* dueLookup_ = nullptr;
    QPushButton* commandBundle_ = nullptr;
    QTimer* tmrRecords_ = nullptr;
    QTimer* tmrCharts_ = nullptr;
    QPointer<Form_error_list> errorList_;
    bool exiting_ = false;
    bool exited_ = false;  // the exit sequence has run to its end
    int shownReopens_ = 0; // the context's checked reopens whose meter this window shows
    bool polling_ = false; // inside a tick
};

// Ends the program once Exit's log-out has run or failed, whatever other windows are open.
void EndProgramOnExit(Form_main& window);
