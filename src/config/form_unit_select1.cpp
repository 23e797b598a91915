#include "config/form_unit_select1.h"

#include "config/config_lists.h"
#include "config/config_meter.h"
#include "config/config_refresh.h"
#include "config/form_unit_select1_backup.h"
#include "config/process_values.h"
#include "config/save_param_list.h"
#include "context/app_context.h"
#include "context/meter_reopen.h"
#include "link/meter_link.h"
#include "main/form_main.h"
#include "main/widget_alarm_labels.h"
#include "platform/printer.h"
#include "platform/prompter.h"
#include "platform/widget_busy_pointer.h"
#include "util/software_version.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTimer>

#include <exception>
#include <utility>

namespace {

void SetControlText(QWidget* control, const QString& text) {
    if (auto* box = qobject_cast<QLineEdit*>(control))
        box->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(text);
    else if (auto* frame = qobject_cast<QGroupBox*>(control))
        frame->setTitle(text);
    else if (auto* list = qobject_cast<QComboBox*>(control))
        list->setEditText(text);
}

} // namespace

form_unit_select1::form_unit_select1(AppContext& context, Printer& printer, ConfigWindowOpeners openers,
                                     QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint), ctx_(context),
      printer_(printer), openers_(std::move(openers)) {
    setObjectName(QStringLiteral("form_unit_select1"));
    setWindowTitle(QStringLiteral("Data Select"));
    buildLayout();
    connectChanges();

    timerPageUpdate_ = new QTimer(this);
    timerPageUpdate_->setObjectName(QStringLiteral("Timer_page_update"));
    timerPageUpdate_->setInterval(kPageUpdateMs);
    connect(timerPageUpdate_, &QTimer::timeout, this, &form_unit_select1::pageUpdateTick);
    timerMsgFlash_ = new QTimer(this);
    timerMsgFlash_->setObjectName(QStringLiteral("timer_msg_flash"));
    timerMsgFlash_->setInterval(1000);
    connect(timerMsgFlash_, &QTimer::timeout, this, &form_unit_select1::flashTick);
    tmrShutDown_ = new QTimer(this);
    tmrShutDown_->setObjectName(QStringLiteral("tmrShutDown"));
    connect(tmrShutDown_, &QTimer::timeout, this, &form_unit_select1::shutDownTick);

    backup_ = new ConfigBackupButtons(ctx_, *this, lblParmProgress_, prgParmProgress_,
                                      [this] { placeWaitMessage(); });

    connect(comboOutputSelect_, &QComboBox::currentIndexChanged, this,
            &form_unit_select1::applyPulseEnabling);
    connect(comboFrequencyOutput_, &QComboBox::currentIndexChanged, this,
            &form_unit_select1::applyPulseEnabling);
}

form_unit_select1::~form_unit_select1() {
    // However the window goes, the main window gets the meter back.
    ctx_.flags.ConfigWindowOpen = false;
}

void form_unit_select1::load() {
    const MeterWork::Scope operation(work_);
    setWindowTitle(Form_main::MainCaption());
    Loading = true;
    OptionFlags = ReadOptionFlags(ConfigMeter::from(ctx_, QStringLiteral("configuration window")));
    showOptionButtons();

    FlashOnMs = FlashOffMs = 1000;
    lblWaitMsg_->hide();
    tmrShutDown_->stop();
    ExitRequested = false;
    timerPageUpdate_->start();

    const std::pair<const char*, QStringList> unitLists[] = {{"Combo_flo_unit", ConfigLists::FlowUnits()},
                                                             {"Combo_temp_unit", ConfigLists::TempUnits()},
                                                             {"Combo_press_unit", ConfigLists::PressUnits()}};
    for (const auto& [name, entries] : unitLists) {
        auto* list = findChild<QComboBox*>(QString::fromLatin1(name));
        list->clear();
        list->addItems(entries);
    }
}

void form_unit_select1::showOptionButtons() {
    ScreenChanges changes;
    ShowOptions(OptionFlags, ctx_.identity.partnerModel(), changes);
    showChanges(changes);
}

void form_unit_select1::activate() {
    commandKfactorTable_->setVisible(ctx_.access.FactoryMode);
    // A window activated inside its own first activation (events run during every read) only re-applies
    // the button above.
    if (!Loading || activating_)
        return;
    firstActivation();
}

void form_unit_select1::firstActivation() {
    QScopedValueRollback<bool> activating(activating_, true);
    const MeterWork::Scope operation(work_);
    QString stage;
    try {
        stage = QStringLiteral("Gas Combobox");
        auto* gasList = findChild<QComboBox*>(QStringLiteral("Combo_gas_select"));
        gasList->clear();
        for (const GasList::Entry& gas : GasList::Entries())
            gasList->addItem(gas.name, gas.code);
        gasList->setCurrentIndex(-1);

        stage = QStringLiteral("Mouse Pointer ");
        BusyPointer hourglass;
        ctx_.flags.ConfigWindowOpen = true;

        stage = QStringLiteral("Password visibility ");
        const FirstAccessView access = AccessAtFirstActivation(ctx_.access, ctx_.settings);
        findChild<QWidget*>(QStringLiteral("frmLevel2Password"))->setVisible(access.saveRestoreShown);
        findChild<QLabel*>(QStringLiteral("lblPasswordLevel"))->setText(access.levelCaption);

        stage = QStringLiteral("Unit select 1 update");
        updateProcessVariables();
        updateAlarms();
        UpdateCfgScreen();
        setWindowTitle(GetSoftwareVersion());

        stage = QStringLiteral("Index select 1 build");
        SaveParamList = BuildSaveParamList();
        // The frequency-output choice is the window's own, not the meter's: each load starts here.
        comboFrequencyOutput_->setCurrentIndex(ConfigLists::kUnitsPerPulse);
        applyPulseEnabling();

        stage = QStringLiteral("Configuration as found");
        writesAtFound_ = ctx_.writes.made;
        foundUid_ = backup_->keepConfiguration(RecordKind::ConfigurationFound);
    } catch (const std::exception& error) {
        // Loading stays set: the next activation runs all of this again.
        reportIssue(stage + QStringLiteral(" issue:") + QString::fromLocal8Bit(error.what()));
        return;
    }
    Loading = false;
}

void form_unit_select1::UpdateCfgScreen() {
    const MeterWork::Scope operation(work_);
    const CfgScreen screen = ReadCfgScreen(ConfigMeter::from(ctx_, QStringLiteral("configuration window")));
    // Raised only while the refresh sets the gas list: a pick made during the reads is the user's and is
    // written. A refresh that failed before showing the gas keeps it raised until one succeeds.
    GasListUpdating = true;
    showChanges(screen.changes);
    GasListUpdating = screen.gasListUpdating;
    if (screen.optionFlags)
        OptionFlags = *screen.optionFlags;
    if (!screen.complete())
        reportIssue(QStringLiteral("config refresh issue:") + screen.error);
}

void form_unit_select1::updateProcessVariables() {
    const MeterWork::Scope operation(work_);
    showChanges(ReadProcessVariables(ConfigMeter::from(ctx_, QStringLiteral("configuration window"))));
}

void form_unit_select1::UpdateFreqValues() {
    const MeterWork::Scope operation(work_);
    ScreenChanges changes;
    ReadFreqValues(ConfigMeter::from(ctx_, QStringLiteral("configuration window")), changes);
    showChanges(changes);
}

void form_unit_select1::updateAlarms() {
    const MeterWork::Scope operation(work_);
    const AlarmLabels alarms =
        ReadConfigAlarms(ConfigMeter::from(ctx_, QStringLiteral("configuration window")));
    QStringList texts = AlarmTexts(lblAlarms_);
    ApplyAlarmLabels(alarms, texts);
    ShowAlarmTexts(lblAlarms_, texts);
    // Only the alarms there are take room: the column then fits a laptop screen in the usual case.
    for (QLabel* label : std::as_const(lblAlarms_))
        label->setVisible(!label->text().isEmpty());
    // The same overflowing status word on every page update would bring the box back every 750 ms; it is
    // told once, and again when the word changes.
    if (!alarms.replied)
        return;
    const QString issue = alarms.overflowMessage.isEmpty()
                              ? QString()
                              : alarms.overflowMessage + u'|' + alarms.texts.join(u'|');
    const bool told = issue == lastAlarmIssue_;
    lastAlarmIssue_ = issue;
    if (!issue.isEmpty() && !told)
        reportIssue(alarms.overflowMessage);
}

void form_unit_select1::UpdatePasswordLevel() {
    const MeterWork::Scope operation(work_);
    findChild<QLabel*>(QStringLiteral("lblPasswordLevel"))
        ->setText(ReadPasswordLevel(ConfigMeter::from(ctx_, QStringLiteral("configuration window"))));
}

void form_unit_select1::EnableWaitFlashMessage(int onMs, int offMs) {
    lblWaitMsg_->show();
    FlashOnMs = onMs;
    FlashOffMs = offMs;
    timerMsgFlash_->start(FlashOnMs);
    placeWaitMessage();
}

void form_unit_select1::DisableWaitFlashMessage() {
    timerMsgFlash_->stop();
    lblWaitMsg_->hide();
    lblWaitMsg_->setText(QStringLiteral("Please Wait..."));
    placeWaitMessage();
}

void form_unit_select1::flashTick() {
    // The message keeps its room while it is off, so nothing moves as it flashes.
    const bool shown = lblWaitMsg_->isHidden();
    lblWaitMsg_->setVisible(shown);
    timerMsgFlash_->setInterval(shown ? FlashOnMs : FlashOffMs);
}

void form_unit_select1::showChanges(const ScreenChanges& changes) {
    for (const ScreenChange& change : changes.items()) {
        QWidget* control = nullptr;
        for (QWidget* candidate : findChildren<QWidget*>(change.control))
            if (change.index < 0 || candidate->property("index").toInt() == change.index)
                control = candidate;
        if (!control) {
            qWarning("form_unit_select1: no control %s(%d)", qPrintable(change.control), change.index);
            continue;
        }
        switch (change.kind) {
        case ScreenChange::Kind::Text:
            SetControlText(control, change.text);
            break;
        case ScreenChange::Kind::Entry:
            // A refresh shows what the meter holds: the list's own handler (enabling only) follows, but no
            // write, which only a user's pick makes.
            if (auto* list = qobject_cast<QComboBox*>(control)) {
                list->setCurrentIndex(change.entry);
                list->setProperty(kShownEntry, change.entry);
            }
            break;
        case ScreenChange::Kind::Shown:
            control->setVisible(change.on);
            break;
        case ScreenChange::Kind::Alert:
            control->setStyleSheet(change.on ? QStringLiteral("background-color: rgb(255, 128, 128);")
                                             : QString());
            break;
        }
    }
    // A button shown or hidden changes the room the row needs.
    arrangeButtonRows();
    for (const QString& notice : changes.notices())
        ctx_.prompter.message(notice, kAppTitle, PromptButtons::Ok, PromptIcon::Warning);
}

void form_unit_select1::applyPulseEnabling() {
    const ConfigLists::PulseBoxes boxes = ConfigLists::PulseBoxEnabling(
        comboOutputSelect_->currentIndex(), comboFrequencyOutput_->currentIndex());
    comboFrequencyOutput_->setEnabled(boxes.frequencyOutput);
    const std::pair<const char*, bool> enabled[] = {{"Text_maxfreq", boxes.maxFreq},
                                                    {"Text_maxflo", boxes.maxFreq},
                                                    {"Text_pu", boxes.pulsesPerUnit},
                                                    {"Text_up", boxes.unitsPerPulse}};
    for (const auto& [name, on] : enabled)
        findChild<QLineEdit*>(QString::fromLatin1(name))->setEnabled(on);
}

void form_unit_select1::pageUpdateTick() {
    // A box shown inside an update (the alarm overflow) lets the timer fire again; that tick waits its turn.
    if (PageUpdateBusy)
        return;
    QScopedValueRollback<bool> busy(PageUpdateBusy, true);
    if (!Loading) {
        // The main window leaves a port that came back to this window while it is open.
        const ReopenedMeter reopened = TakeReopenedMeter(ctx_);
        if (reopened.kind == ReopenedMeter::Kind::AnotherMeter) {
            reportIssue(AnotherMeterMessage(ctx_, reopened.before));
            UpdateCfgScreen();
        }
        updateProcessVariables();
        updateAlarms();
        UpdatePasswordLevel();
    }
    if (ExitRequested)
        timerPageUpdate_->stop();
}

void form_unit_select1::exitClicked() {
    ExitRequested = true;
    tmrShutDown_->start(kShutDownTickMs);
}

void form_unit_select1::shutDownTick() {
    // Never in the middle of a page update, a refresh, a save or restore or any other of the window's work on
    // the meter.
    if (timerPageUpdate_->isActive() || PageUpdateBusy || work_.busy() || backup_->busy() || unloading_)
        return;
    unloading_ = true;
    tmrShutDown_->stop();
    timerMsgFlash_->stop();
    // The configuration as left when anything was written (its reads are the read-backs of the writes still
    // waiting for one), then the visit's remaining writes on record.
    if (!foundUid_.isEmpty() && ctx_.writes.made != writesAtFound_)
        backup_->keepConfiguration(RecordKind::ConfigurationLeft, foundUid_);
    FinishWriteRecords(ctx_);
    ctx_.flags.ConfigWindowOpen = false;
    hide();
    emit unloaded();
    deleteLater();
}

void form_unit_select1::printClicked() {
    const QString problem = printer_.print(grab().toImage(), {}, windowTitle());
    if (!problem.isEmpty())
        ctx_.prompter.message(problem, kAppTitle, PromptButtons::Ok, PromptIcon::Warning);
}

void form_unit_select1::reportIssue(const QString& text) {
    ctx_.prompter.message(text, kAppTitle, PromptButtons::Ok);
}

void form_unit_select1::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    if (!isActiveWindow()) {
        // A box of the program's own (a message, an input) takes the focus only for a moment; coming back
        // from it is not an activation.
        promptShown_ = qobject_cast<QDialog*>(QApplication::activeWindow()) != nullptr;
        return;
    }
    if (std::exchange(promptShown_, false) || unloading_)
        return;
    activate();
}

void form_unit_select1::closeEvent(QCloseEvent* event) {
    // The window has no close box; the window manager's close (Alt+F4) is taken as Exit, so the window
    // still goes only once its work on the meter has ended.
    event->ignore();
    if (!unloading_)
        exitClicked();
}

void form_unit_select1::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrangeButtonRows();
}
