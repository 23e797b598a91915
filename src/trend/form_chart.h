#pragma once

#include "trend/chart_setup_rules.h"

#include <QWidget>

#include <memory>

class ChartSetup;
class Clock;
class MainTrendAccess;
class QButtonGroup;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class SettingsStore;
class TrendChartView;
class TrendEngine;
struct ChartTwin;

// A chart window: the main trend of its chart index enlarged, sampling on its own schedule, with a setup
// bar whose settings Save hands back to the main trend. The two windows differ only in what ChartTwin
// holds; Form_Chart and form_chart2 below are the two.
class ChartWindow : public QWidget {
    Q_OBJECT
public:
    ChartWindow(const ChartTwin& twin, TrendEngine& trends, SettingsStore& settings, const Clock& clock,
                MainTrendAccess& mainTrends, QWidget* parent = nullptr);
    ~ChartWindow() override;

    int chartIndex() const;
    // Takes over the main trend's settings and points and shows them; the window's load runs it.
    void initChart();
    // One sample into the window's trend; the trend schedule calls it.
    void UpdateChart();
    // Shows the window with its frame (title bar included) at frame, on the screen's visible part. A close
    // still waiting for an update is called off.
    void showAt(const QRect& frame);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildChoices();
    QWidget* buildScaleFrames();
    QLineEdit* editor(const char* name, const QString& design, const QString& widest);
    void placeInside(const QRect& frame, const QMargins& decoration);
    void arrangeSetupBar();
    void placeScaleFrames(bool oneRow);

    void editorFinished(QLineEdit* box, EditorExit exit);
    void dataTypeClicked(int position);
    void scaleOptionClicked(int mode);
    void showScaleMode(int mode);
    void saveClicked();
    void shutDownTick();

    TrendChartView* chartSetup_ = nullptr;
    std::unique_ptr<ChartSetup> setup_;
    QGroupBox* frame1_ = nullptr;
    QGridLayout* setupBar_ = nullptr;
    QWidget* choices_ = nullptr;     // Save, quantity, point count and interval
    QWidget* scaleFrames_ = nullptr; // the three scale modes
    bool setupInOneRow_ = false;
    QPushButton* btnSave_ = nullptr;
    QComboBox* cmbDataDisplayed_ = nullptr;
    QLineEdit* txtNumPoints_ = nullptr;
    QLineEdit* txtSampleRate_ = nullptr;
    QLineEdit* txtVerticalMargin_ = nullptr;
    QLineEdit* txtMin_ = nullptr;
    QLineEdit* txtMax_ = nullptr;
    QButtonGroup* option1_ = nullptr;
    QLabel* lblXAxis_ = nullptr;
    QTimer* tmrShutDown_ = nullptr;
};

// "Chart 1", bound to main trend 0.
class Form_Chart : public ChartWindow {
    Q_OBJECT
public:
    Form_Chart(TrendEngine& trends, SettingsStore& settings, const Clock& clock, MainTrendAccess& mainTrends,
               QWidget* parent = nullptr);
};

// "Chart 2", bound to main trend 1.
class form_chart2 : public ChartWindow {
    Q_OBJECT
public:
    form_chart2(TrendEngine& trends, SettingsStore& settings, const Clock& clock, MainTrendAccess& mainTrends,
                QWidget* parent = nullptr);
};
