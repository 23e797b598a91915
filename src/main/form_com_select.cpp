#include "main/form_com_select.h"

#include "context/app_context.h"
#include "link/com_port_map.h"
#include "link/meter_link.h"
#include "link/port_scan.h"
#include "main/port_choices.h"
#include "platform/prompter.h"
#include "platform/settings_store.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace {

template <typename W> W* named(W* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

Form_com_select::Form_com_select(AppContext& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), ctx_(ctx) {
    setObjectName(QStringLiteral("Form_com_select"));
    setWindowTitle(QStringLiteral("Com Select"));
    // Nothing else of the program may be used before a port is chosen.
    setWindowModality(Qt::ApplicationModal);

    portLabel_ = named(new QLabel(QStringLiteral("Select COM Port:"), this), "Label1");
    ports_ = named(new QComboBox(this), "Combo_com_select");
    ports_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    okButton_ = named(new QPushButton(QStringLiteral("OK"), this), "Command_ok");
    okButton_->setDefault(true);
    cancelButton_ = named(new QPushButton(QStringLiteral("Cancel"), this), "Command_cancel");
    refreshButton_ = named(new QPushButton(QStringLiteral("Refresh"), this), "Command_refresh");
    refreshButton_->setAutoDefault(false);
    checksumOff_ =
        named(new QCheckBox(QStringLiteral("USB checksum disabled"), this), "Check_USB_checksum_disabled");
    useModem_ = named(new QCheckBox(QStringLiteral("Use Modem"), this), "Check_use_modem");
    useEthernet_ = named(new QCheckBox(QStringLiteral("Use Ethernet"), this), "Check_use_Ethernet");
    info_ = named(new QLineEdit(this), "Text_info");
    // The checksum choice only ever comes from the stored setting; the others are not used.
    for (QWidget* unused : {static_cast<QWidget*>(checksumOff_), static_cast<QWidget*>(useModem_),
                            static_cast<QWidget*>(useEthernet_), static_cast<QWidget*>(info_)})
        unused->hide();

    auto* layout = new QGridLayout(this);
    layout->addWidget(portLabel_, 0, 0, 1, 3);
    layout->addWidget(ports_, 1, 0, 1, 2);
    layout->addWidget(refreshButton_, 1, 2);
    layout->addWidget(okButton_, 2, 0);
    layout->addWidget(cancelButton_, 2, 1);
    layout->addWidget(checksumOff_, 3, 0, 1, 3);
    layout->addWidget(useModem_, 4, 0, 1, 3);
    layout->addWidget(useEthernet_, 5, 0, 1, 3);
    layout->addWidget(info_, 6, 0, 1, 3);
    // A fixed border that still follows the list: an adapter taken in by Refresh may bring a longer name.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(okButton_, &QPushButton::clicked, this, &Form_com_select::Command_ok_Click);
    connect(cancelButton_, &QPushButton::clicked, this, &Form_com_select::Command_cancel_Click);
    connect(refreshButton_, &QPushButton::clicked, this, &Form_com_select::Command_refresh_Click);

    fillList();
    // The size is known before the first show, so the window can be centred.
    layout->activate();
}

void Form_com_select::addPortItem(int comNumber) {
    const PortChoice choice = DescribePort(ctx_.ports, comNumber);
    const int index = ports_->count();
    ports_->addItem(choice.text, comNumber);
    // Greyed, not disabled: an absent port may still be chosen by hand, and OK then says why it fails.
    if (!choice.present) {
        ports_->setItemData(index, palette().color(QPalette::Disabled, QPalette::Text), Qt::ForegroundRole);
        ports_->setItemData(index, choice.reason, Qt::ToolTipRole);
    }
}

void Form_com_select::fillList() {
    ports_->clear();
    ports_->addItem(QStringLiteral("NONE"), 0);
    for (int n = 1; n <= kListedPorts; ++n)
        addPortItem(n);
}

void Form_com_select::selectPort(int comNumber) {
    if (comNumber < 0 || comNumber > ComPortMap::kMaxPort) {
        ports_->setCurrentIndex(-1);
        return;
    }
    // A meter found above the listed ports is still offered, keeping list index = port number.
    for (int n = ports_->count(); n <= comNumber; ++n)
        addPortItem(n);
    ports_->setCurrentIndex(comNumber);
}

void Form_com_select::load() {
    if (!isVisible()) {
        if (const QScreen* screen = this->screen())
            move(screen->availableGeometry().center() - rect().center());
        show();
    }
    scanAndPreselect();
}

void Form_com_select::scanAndPreselect() {
    fillList();
    const int stored =
        StoredPortNumber(ctx_.settings.value(kCommSettingsSection, kUsbPortKey, QStringLiteral("1")));

    // No choice can be made while the scan still owns the ports.
    setEnabled(false);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const int found =
        FindMeterPort(ctx_.probePortFactory, ctx_.settings, ctx_.prompter, stored, ctx_.ports.folder());
    QGuiApplication::restoreOverrideCursor();
    setEnabled(true);

    selectPort(found >= 0 && found <= ComPortMap::kMaxPort ? found : stored);
    checksumOff_->setChecked(ctx_.settings.value(kCommSettingsSection, kChecksumDisabledKey,
                                                 QStringLiteral("0")) == QLatin1String("1"));
}

bool Form_com_select::runSelection() {
    setResult(0);
    load();
    if (isVisible()) {
        QEventLoop loop;
        connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return result() == QDialog::Accepted;
}

void Form_com_select::portFailed(const QString& reason) {
    QString text = QStringLiteral("Invalid Port !");
    if (!reason.isEmpty())
        text += QLatin1Char('\n') + reason;
    ctx_.prompter.message(text, QStringLiteral("Com Port Error"), PromptButtons::Ok, PromptIcon::Critical);
}

void Form_com_select::Command_ok_Click() {
    const int port = ports_->currentIndex();
    if (port < 1) {
        portFailed(QString());
        return;
    }
    PortOpenResult opened = ctx_.link.openPort(port);
    if (!opened.ok()) {
        portFailed(opened.message);
        return;
    }
    ctx_.settings.setValue(kCommSettingsSection, kUsbPortKey, QString::number(port));
    const bool checksumDisabled = checksumOff_->isChecked();
    ctx_.link.setChecksumDisabled(checksumDisabled);
    ctx_.settings.setValue(kCommSettingsSection, kChecksumDisabledKey,
                           checksumDisabled ? QStringLiteral("1") : QStringLiteral("0"));

    // The link starts on a fresh open, with nothing left over from the trial open above.
    ctx_.link.closePort();
    opened = ctx_.link.openPort(port);
    if (!opened.ok()) {
        portFailed(opened.message);
        return;
    }
    ctx_.flags.CommActive = true;
    accept();
}

void Form_com_select::Command_cancel_Click() {
    emit cancelled();
    QDialog::reject();
}

void Form_com_select::Command_refresh_Click() {
    // The simulated meter's map holds only itself: real adapters are kept out of it.
    if (ctx_.demoNote.isEmpty())
        ctx_.ports.adoptNewDevices();
    scanAndPreselect();
}

void Form_com_select::reject() {
    // Escape and the title bar's close come here: only Cancel ends the program, so they do nothing.
}
