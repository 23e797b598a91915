#pragma once

#include "verify/simulation_mode.h"

#include "context/meter_work.h"

#include <QWidget>

#include <functional>

struct AppContext;
class QCheckBox;
class QLineEdit;
class QPushButton;

// The simulation window: the simulated flow, temperature and sensor signal as the meter reports them,
// which of them the meter applies, and Start / Halt. The main window stops its polling before the window
// loads; the window hands the polling back once its load is done and again when it closes, however it is
// closed.
class Form_simulation : public QWidget {
    Q_OBJECT
public:
    Form_simulation(AppContext& context, std::function<void()> restartPolling, QWidget* parent = nullptr);
    ~Form_simulation() override;

    // Caption, log-in, the three values and the state from the meter, then the polling runs again.
    void load();
    bool isRunningState() const { return running_; }
    bool isBusy() const { return work_.busy(); }

signals:
    // The window has closed and handed the polling back; it is about to be deleted.
    void unloaded();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WriteRecording recording() const;
    void buildLayout();
    QLineEdit* valueBox(int index, const QString& frameTitle, const QString& boxName);
    void showState(bool running);
    void applyExclusion();
    void editValue(QLineEdit* box);
    void startClicked();
    void exitClicked();
    void finishOperation();

    AppContext& ctx_;
    std::function<void()> restartPolling_;
    QLineEdit* txtFlow_ = nullptr;
    QLineEdit* txtTemperature_ = nullptr;
    QLineEdit* txtCsv_ = nullptr;
    QCheckBox* checkFlow_ = nullptr;
    QCheckBox* checkTemp_ = nullptr;
    QCheckBox* checkCsv_ = nullptr;
    QPushButton* commandStart_ = nullptr;
    bool running_ = false;
    // Marks the window's work on the meter for as long as it runs; a close or Exit asked for meanwhile
    // follows once it has ended.
    MeterWork work_{[this] { finishOperation(); }};
    bool exitPending_ = false;
    bool closePending_ = false;
    bool unloaded_ = false;
};
