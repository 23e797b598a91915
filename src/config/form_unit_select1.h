#pragma once

#include "context/meter_work.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

struct AppContext;
class ConfigBackupButtons;
class Printer;
class QBoxLayout;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class ScreenChanges;
struct SettingEditor;
struct SettingSelection;

// The windows the configuration window's buttons open, handed in by whoever builds the program. A button
// whose window is not there stays disabled.
struct ConfigWindowOpeners {
    std::function<void()> details;        // the service parameter list
    std::function<void()> kfactorTable;   // the K-factor curve
    std::function<void()> serialSettings; // the serial bus settings
};

// The configuration window: every setting of the meter with its unit, the live process values and the
// active alarms. The reads and their texts are plain procedures (config_refresh, process_values,
// gas_selection); the window shows what they return. While it is open the main window leaves the meter
// to it.
class form_unit_select1 : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPageUpdateMs = 750;
    static constexpr int kShutDownTickMs = 100;

    form_unit_select1(AppContext& context, Printer& printer, ConfigWindowOpeners openers,
                      QWidget* parent = nullptr);
    ~form_unit_select1() override;

    // The load: caption, option bits, the unit lists, the page timer.
    void load();
    // Every activation re-applies the K-factor button; the first one (and every one after a first one
    // that failed) reads everything.
    void activate();

    // The full refresh of every setting.
    void UpdateCfgScreen();
    void updateProcessVariables();
    void UpdateFreqValues();
    // The status word into the six alarm labels.
    void updateAlarms();
    void UpdatePasswordLevel();
    void EnableWaitFlashMessage(int onMs, int offMs);
    void DisableWaitFlashMessage();

    // Room for every control without scrolling; the window is made smaller only on a smaller screen.
    QSize sizeHint() const override;

    bool isLoading() const { return Loading; }
    bool pageUpdateBusy() const { return PageUpdateBusy; }
    const QString& saveParamList() const { return SaveParamList; }

signals:
    // The window has let go of the meter and is about to be deleted.
    void unloaded();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildLayout();
    QWidget* buildProcessColumn();
    QWidget* buildSettingsColumn();
    QWidget* buildOutputColumn();
    QWidget* buildPulseColumn();
    QLayout* buildButtonRow();
    void arrangeButtonRows();
    void placeWaitMessage();

    void firstActivation();
    void showChanges(const ScreenChanges& changes);
    void applyPulseEnabling();
    void showOptionButtons();
    void pageUpdateTick();
    void shutDownTick();
    void flashTick();
    void exitClicked();
    void printClicked();
    void reportIssue(const QString& text);

    // The changes a technician makes: the box editors and the list selections (form_unit_select1_changes).
    // The list property holding the entry a list last showed from the meter or from the user's own pick:
    // picking it again sends nothing.
    static constexpr char kShownEntry[] = "shownEntry";
    void connectChanges();
    // False, having told the user, when the port came back since the last look and the meter is silent or
    // another one: nothing is to be written then.
    bool meterStillKnown();
    void boxClicked(QLineEdit* box);
    void editSetting(const SettingEditor& editor);
    void editPipeSize(QLineEdit* box);
    void editPassword(QLineEdit* box);
    void editGasPercent(int index);
    // The typed number, after telling the user when the answer is not one; nothing on Cancel. typedText, when
    // given, receives the text as typed.
    std::optional<double> askNumber(const QString& prompt, const QString& title,
                                    QString* typedText = nullptr);
    void listPicked(QComboBox* list, int position);
    void changeUnit(QComboBox* list, const SettingSelection& selection, int position);
    void setUnitListsEnabled(bool enabled);
    void gasPicked(int position);

    AppContext& ctx_;
    Printer& printer_;
    ConfigWindowOpeners openers_;

    // The window's state, as the rest of the configuration code knows it.
    bool Loading = true;
    bool ExitRequested = false;
    bool PageUpdateBusy = false;
    qint32 OptionFlags = 0;
    bool GasListUpdating = false;
    QString SaveParamList;
    int FlashOnMs = 1000;
    int FlashOffMs = 1000;

    MeterWork work_;           // its work on the meter: Exit never cuts it short
    bool activating_ = false;  // inside the first activation
    bool promptShown_ = false; // the window lost the focus to one of the program's boxes
    QString lastAlarmIssue_;   // the label overflow last reported, shown once per status word
    bool unloading_ = false;

    QWidget* content_ = nullptr;   // the frames, inside a scroll area
    QWidget* buttonBar_ = nullptr; // below it, always in sight
    QBoxLayout* buttonRows_ = nullptr;
    QList<QLabel*> lblAlarms_; // the six alarm labels, by index
    QComboBox* comboOutputSelect_ = nullptr;
    QComboBox* comboFrequencyOutput_ = nullptr;
    QWidget* waitStrip_ = nullptr; // holds the wait message and the progress, between the boxes and buttons
    QLabel* lblWaitMsg_ = nullptr;
    QLabel* lblParmProgress_ = nullptr;
    QProgressBar* prgParmProgress_ = nullptr; // beside lblParmProgress during a save or restore
    ConfigBackupButtons* backup_ = nullptr;   // save, recall, reset total, reset CRC
    QString foundUid_;                        // the visit's configuration as found, in the records
    int writesAtFound_ = 0;                   // the writes made before it was read
    QPushButton* commandKfactorTable_ = nullptr;
    QPushButton* commandDetails_ = nullptr;
    QPushButton* commandRs485_ = nullptr;
    QTimer* timerPageUpdate_ = nullptr;
    QTimer* timerMsgFlash_ = nullptr;
    QTimer* tmrShutDown_ = nullptr;
};
