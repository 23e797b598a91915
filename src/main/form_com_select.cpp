#include "main/form_com_select.h"

#include "link/com_port_map.h"
#include "link/meter_link.h"
#include "link/port_scan.h"
#include "main/app_context.h"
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

    Label1 = named(new QLabel(QStringLiteral("Select COM Port:"), this), "Label1");
    Combo_com_select = named(new QComboBox(this), "Combo_com_select");
    Combo_com_select->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    Command_ok = named(new QPushButton(QStringLiteral("OK"), this), "Command_ok");
    Command_ok->setDefault(true);
    Command_cancel = named(new QPushButton(QStringLiteral("Cancel"), this), "Command_cancel");
    Command_refresh = named(new QPushButton(QStringLiteral("Refresh"), this), "Command_refresh");
    Command_refresh->setAutoDefault(false);
    Check_USB_checksum_disabled =
        named(new QCheckBox(QStringLiteral("USB checksum disabled"), this), "Check_USB_checksum_disabled");
    Check_use_modem = named(new QCheckBox(QStringLiteral("Use Modem"), this), "Check_use_modem");
    Check_use_Ethernet = named(new QCheckBox(QStringLiteral("Use Ethernet"), this), "Check_use_Ethernet");
    Text_info = named(new QLineEdit(this), "Text_info");
    // The checksum choice only ever comes from the stored setting; the others are not used.
    for (QWidget* unused :
         {static_cast<QWidget*>(Check_USB_checksum_disabled), static_cast<QWidget*>(Check_use_modem),
          static_cast<QWidget*>(Check_use_Ethernet), static_cast<QWidget*>(Text_info)})
        unused->hide();

    auto* layout = new QGridLayout(this);
    layout->addWidget(Label1, 0, 0, 1, 3);
    layout->addWidget(Combo_com_select, 1, 0, 1, 2);
    layout->addWidget(Command_refresh, 1, 2);
    layout->addWidget(Command_ok, 2, 0);
    layout->addWidget(Command_cancel, 2, 1);
    layout->addWidget(Check_USB_checksum_disabled, 3, 0, 1, 3);
    layout->addWidget(Check_use_modem, 4, 0, 1, 3);
    layout->addWidget(Check_use_Ethernet, 5, 0, 1, 3);
    layout->addWidget(Text_info, 6, 0, 1, 3);
    // A fixed border that still follows the list: an adapter taken in by Refresh may bring a longer name.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(Command_ok, &QPushButton::clicked, this, &Form_com_select::Command_ok_Click);
    connect(Command_cancel, &QPushButton::clicked, this, &Form_com_select::Command_cancel_Click);
    connect(Command_refresh, &QPushButton::clicked, this, &Form_com_select::Command_refresh_Click);

    fillList();
    // The size is known before the first show, so the window can be centred.
    layout->activate();
}

void Form_com_select::addPortItem(int comNumber) {
    const PortChoice choice = DescribePort(ctx_.ports, comNumber);
    const int index = Combo_com_select->count();
    Combo_com_select->addItem(choice.text, comNumber);
    // Greyed, not disabled: an absent port may still be chosen by hand, and OK then says why it fails.
    if (!choice.present) {
        Combo_com_select->setItemData(index, palette().color(QPalette::Disabled, QPalette::Text),
                                      Qt::ForegroundRole);
        Combo_com_select->setItemData(index, choice.reason, Qt::ToolTipRole);
    }
}

void Form_com_select::fillList() {
    Combo_com_select->clear();
    Combo_com_select->addItem(QStringLiteral("NONE"), 0);
    for (int n = 1; n <= kListedPorts; ++n)
        addPortItem(n);
}

void Form_com_select::selectPort(int comNumber) {
    if (comNumber < 0 || comNumber > ComPortMap::kMaxPort) {
        Combo_com_select->setCurrentIndex(-1);
        return;
    }
    // A meter found above the listed ports is still offered, keeping list index = port number.
    for (int n = Combo_com_select->count(); n <= comNumber; ++n)
        addPortItem(n);
    Combo_com_select->setCurrentIndex(comNumber);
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
    Check_USB_checksum_disabled->setChecked(ctx_.settings.value(kCommSettingsSection, kChecksumDisabledKey,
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
    const int port = Combo_com_select->currentIndex();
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
    const bool checksumDisabled = Check_USB_checksum_disabled->isChecked();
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
