#pragma once

#include "config/bus_settings.h"

#include "context/meter_work.h"

#include <QWidget>

struct AppContext;
class QComboBox;
class QLineEdit;
class QTimer;

// The serial bus settings window ("Configure Serial Com"): the bus type the meter's hardware offers, and
// for the bus chosen its baud rate, parity, address and BACnet values. Every pick and every edit is
// written to the meter at once and read back (BusSettings); the window shows what the meter then reports.
class Form_rs485 : public QWidget {
    Q_OBJECT
public:
    // The first second after the load, in which the lists write nothing.
    static constexpr int kSettleMs = 1000;

    explicit Form_rs485(AppContext& context, QWidget* parent = nullptr);

    // Reads the meter and shows its settings; starts the first second.
    void load();
    // Whether the lists write a pick (the first second is over).
    bool interactive() const;
    const BusSettings& settings() const { return settings_; }

signals:
    // Exit: the window has let go of the meter and is about to be deleted.
    void unloaded();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    void showScreen(const BusScreen& screen);
    void fill(QComboBox* list, const QList<BusListEntry>& entries);
    void restoreShown(QComboBox* list);
    void listPicked(QComboBox* list, int position);
    void boxClicked(QLineEdit* box);
    void exitClicked();
    void unload();

    AppContext& ctx_;
    BusSettings settings_;
    QComboBox* busType_ = nullptr;
    QComboBox* baudRate_ = nullptr;
    QComboBox* parity_ = nullptr;
    QLineEdit* busId_ = nullptr;
    QLineEdit* bacnetMaxMaster_ = nullptr;
    QLineEdit* bacnetId_ = nullptr;
    QLineEdit* bacnetName_ = nullptr;
    QTimer* settleTimer_ = nullptr;

    // Counts a step of the window on the meter while it runs, so Exit never cuts one short.
    ExitAfterWork exit_{[this] { unload(); }};
};
