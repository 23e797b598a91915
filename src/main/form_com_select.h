#pragma once

#include <QDialog>

struct AppContext;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The port selection window shown at start-up: scans for the meter, preselects the port it answered on,
// and opens the link on the port the user confirms. Ports with a device stand out from the absent ones;
// Refresh takes in newly attached adapters and scans again. QDialog's accepted() is emitted once the link
// port is open and the window hidden; cancelled() tells the main window to end the program.
class Form_com_select : public QDialog {
    Q_OBJECT
public:
    static constexpr int kListedPorts = 80;

    explicit Form_com_select(AppContext& ctx, QWidget* parent = nullptr);

    // The load event: makes the window visible, fills the list, scans and preselects.
    void load();
    // Shows the window, loads it and handles events until the user has confirmed a port (true) or
    // cancelled (false).
    bool runSelection();

    // Only Cancel ends the program: Escape and closing the window leave it as it is.
    void reject() override;

signals:
    void cancelled();

private slots:
    void Command_ok_Click();
    void Command_cancel_Click();
    void Command_refresh_Click();

private:
    void addPortItem(int comNumber);
    void fillList();
    void scanAndPreselect();
    void selectPort(int comNumber);
    void portFailed(const QString& reason);

    AppContext& ctx_;
    QLabel* portLabel_ = nullptr;
    QComboBox* ports_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* refreshButton_ = nullptr;
    QCheckBox* checksumOff_ = nullptr;
    QCheckBox* useModem_ = nullptr;
    QCheckBox* useEthernet_ = nullptr;
    QLineEdit* info_ = nullptr;
};
