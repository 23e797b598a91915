#include "main/form_main.h"

#include "context/access_codes.h"
#include "context/access_control.h"
#include "context/alarm_decoding.h"
#include "context/app_context.h"
#include "context/live_values.h"
#include "context/meter_reopen.h"
#include "context/meter_session.h"
#include "link/com_port_map.h"
#include "link/comm_log_file.h"
#include "link/meter_link.h"
#include "main/charts_placement.h"
#include "main/form_com_select.h"
#include "main/form_error_list.h"
#include "main/verification_due_lookup.h"
#include "main/widget_alarm_labels.h"
#include "main/widget_availability.h"
#include "platform/clock.h"
#include "platform/prompter.h"
#include "platform/user_name.h"
#include "platform/widget_placement.h"
#include "platform/widget_steady_label.h"
#include "records/verification_due.h"
#include "trend/widget_trend_chart.h"
#include "util/software_version.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kConfigureCaption = QStringLiteral("Configure");

const char* const kTemplateName = "valix_certificate_template.xls";
constexpr int kUserNameRoom = 24;
} // namespace

Form_main::Form_main(AppContext& context, QWidget* parent)
    : QWidget(parent,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint),
      ctx_(context) {
    setObjectName(QStringLiteral("Form_main"));
    readUserName();
    buildLayout();
    enableOpenerButtons();

    tmrCharts_ = new QTimer(this);
    tmrCharts_->setObjectName(QStringLiteral("tmrCharts"));
    tmrCharts_->setInterval(100);
    connect(tmrCharts_, &QTimer::timeout, this, &Form_main::pollingTick);

    // Errors are counted on the link's worker thread; the box is updated on the window's.
    connect(&ctx_.link, &MeterLink::commErrorTextChanged, textCommError_, [this](const QString& text) {
        textCommError_->setText(text);
        textCommError_->setStyleSheet(QStringLiteral("background-color: palette(window);"));
    });
    connect(&ctx_.link, &MeterLink::healthChanged, this, &Form_main::showLinkHealth, Qt::QueuedConnection);
    // Only while records wait: an idle program with its records in the store sets no timer for them.
    tmrRecords_ = new QTimer(this);
    tmrRecords_->setObjectName(QStringLiteral("tmrRecords"));
    tmrRecords_->setInterval(std::chrono::milliseconds(RecordKeeper::kRetryPause));
    connect(tmrRecords_, &QTimer::timeout, this, [this] { ctx_.records.sendWaiting(); });
    dueLookup_ = new VerificationDueLookup(this);
    connect(dueLookup_, &VerificationDueLookup::found, this, &Form_main::showDue);
    // A record that reached the store may be a new verification.
    ctx_.records.onChange([this] {
        showRecords();
        if (ctx_.records.waiting() == 0)
            lookUpDue(DueSerial::Known);
    });
    showRecords();
    auto* help = new QShortcut(QKeySequence::HelpContents, this);
    connect(help, &QShortcut::activated, this, &Form_main::showErrorList);
}

void Form_main::showRecords() {
    const QString text = ctx_.records.statusText();
    statusRecords_->setText(text);
    statusRecords_->setToolTip(ctx_.records.problem());
    statusRecords_->setVisible(!text.isEmpty());
    if (text.isEmpty())
        tmrRecords_->stop();
    else if (!tmrRecords_->isActive())
        tmrRecords_->start();
}

Form_main::~Form_main() {
    ctx_.records.onChange({});
    // Unload: the link port goes with the window, and the trends forget the charts that go with it.
    ctx_.link.closePort();
    for (int i = 0; i < static_cast<int>(chartMain_.size()); ++i)
        ctx_.trends.setMainView(i, nullptr);
    delete errorList_;
}

QString Form_main::MainCaption() {
    return QStringLiteral("ALVERO, ") + GetSoftwareVersion();
}

QGroupBox* Form_main::valueFrame(const QString& name, const QString& title, QLineEdit*& box,
                                 const QString& boxName, const QString& initial) {
    auto* frame = new QGroupBox(title, this);
    frame->setObjectName(name);
    box = new QLineEdit(initial, frame);
    box->setObjectName(boxName);
    box->setReadOnly(true);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    box->setFocusPolicy(Qt::NoFocus);
    QFont font = box->font();
    font.setPointSizeF(font.pointSizeF() * 1.7);
    font.setBold(true);
    font.setStyleHint(QFont::TypeWriter); // digits of equal width keep a changing value steady
    box->setFont(font);
    // Always wide enough for a large value and its unit: a box that cut digits off would show another
    // number. A narrow screen scrolls the window instead.
    box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("-1234567 SCFM")) + 24);
    // A box whose value was not read is greyed, so it never passes for a reading.
    box->setStyleSheet(
        QStringLiteral("QLineEdit { background:#f7fbff; color:#0d2b45; border:1px solid #9bb3c9;"
                       " border-radius:3px; padding:2px 8px; }"
                       "QLineEdit[read=\"false\"] { background:#eef0f2; color:#8a949e; }"));
    auto* layout = new QVBoxLayout(frame);
    layout->addWidget(box);
    return frame;
}

QPushButton* Form_main::button(const QString& name, const QString& text) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    return b;
}

void Form_main::buildLayout() {
    demoBanner_ = new QLabel(this);
    demoBanner_->setObjectName(QStringLiteral("lblDemo"));
    demoBanner_->setAlignment(Qt::AlignCenter);
    demoBanner_->setStyleSheet(QStringLiteral(
        "background:#fff3c4; color:#5a4500; border:1px solid #d9b84a; padding:4px; font-weight:bold;"));
    demoBanner_->setVisible(!ctx_.demoNote.isEmpty());
    demoBanner_->setText(ctx_.demoNote);

    auto* values = new QHBoxLayout;
    values->addWidget(valueFrame(QStringLiteral("Frame_flow"), QStringLiteral("Flow"), txtFlow_,
                                 QStringLiteral("TxtFlow"), QStringLiteral("----")));
    values->addWidget(valueFrame(QStringLiteral("Frame_temperature"), QStringLiteral("Temperature"),
                                 txtTemperature_, QStringLiteral("TxtTemperature"), QStringLiteral("----")));
    frameTotal_ = valueFrame(QStringLiteral("Frame_total"), QStringLiteral("Total"), txtTotal_,
                             QStringLiteral("txtTotal"), QStringLiteral("---"));
    values->addWidget(frameTotal_);
    frameElapsedTime_ = valueFrame(QStringLiteral("Frame_elapsed_time"), QStringLiteral("Elapsed Time"),
                                   txtElapsedTime_, QStringLiteral("txtElapsedTime"), QStringLiteral("----"));
    values->addWidget(frameElapsedTime_);

    auto* middle = new QHBoxLayout;
    middle->addLayout(buildSideColumn());
    middle->addLayout(buildCharts(), 1);

    auto* commErrorLabel = new QLabel(QStringLiteral("Last Comm. Error"), this);
    commErrorLabel->setObjectName(QStringLiteral("Label1"));
    commErrorLabel->hide();
    textCommError_ = new QLineEdit(ctx_.link.commErrorText(), this);
    textCommError_->setObjectName(QStringLiteral("text_comm_error"));
    textCommError_->setEnabled(false);
    textCommError_->hide();

    QWidget* statusLine = buildStatusLine(); // made before Exit, which Tab reaches last
    auto* exit = button(QStringLiteral("Command_exit"), QStringLiteral("E&xit"));
    exit->setMinimumWidth(exit->fontMetrics().horizontalAdvance(QStringLiteral("Exit")) * 3);
    connect(exit, &QPushButton::clicked, this, &Form_main::exitProgram);
    // The status line shares its row with Exit, so the window needs no row of its own for either.
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(commErrorLabel);
    bottom->addWidget(textCommError_);
    bottom->addWidget(statusLine, 1);
    bottom->addWidget(exit);

    // Frame captions in bold, so each value and the alarms read as their own instrument.
    setStyleSheet(QStringLiteral("QGroupBox { font-weight: bold; }"));
    // Made in the window, so what moves into it keeps its place in Tab's order.
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("mainContent"));
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->addWidget(demoBanner_);
    contentLayout->addLayout(values);
    contentLayout->addLayout(middle, 1);
    // The status line and Exit stay in sight below what scrolls.
    QScrollArea* scroll = ScrolledWhenSmall(this, content, QStringLiteral("mainScroll"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scroll, 1);
    layout->addLayout(bottom);
}

QWidget* Form_main::buildStatusLine() {
    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("statusLine"));
    line->setFrameShape(QFrame::StyledPanel);
    // The link on the first row; the meter's records and the support bundle on the second, so that on a
    // laptop screen each text shows whole.
    auto* rows = new QVBoxLayout(line);
    rows->setContentsMargins(6, 2, 6, 2);
    rows->setSpacing(2);
    auto* layout = new QHBoxLayout;
    layout->setSpacing(14);
    rows->addLayout(layout);
    auto label = [&](QLabel*& field, const char* name, const QString& tip) {
        field = new QLabel(line);
        field->setObjectName(QLatin1String(name));
        field->setToolTip(tip);
        field->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // On a narrow screen the status line gives way (its texts are cut) rather than pushing Exit off it.
        field->setMinimumWidth(1);
        layout->addWidget(field);
    };
    // The link's texts change with every refresh; they move nothing beside them.
    auto steadyLabel = [&](QLabel*& field, const char* name, const QString& tip) {
        auto* room = new SteadyLabel(line);
        field = room->label();
        field->setObjectName(QLatin1String(name));
        field->setToolTip(tip);
        field->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(room);
    };
    steadyLabel(statusPort_, "lblStatusPort", QStringLiteral("The port of the link and its device"));
    steadyLabel(statusMeter_, "lblStatusMeter", QStringLiteral("The meter's model and firmware"));
    steadyLabel(statusLink_, "lblStatusLink", QStringLiteral("Whether the meter answers"));
    steadyLabel(statusUpdate_, "lblStatusUpdate", QStringLiteral("When every value was last read"));
    steadyLabel(statusErrors_, "lblStatusErrors",
                QStringLiteral("Attempts without a reply, and replies with a wrong checksum, a wrong echo or "
                               "stray characters"));
    layout->addStretch();
    layout = new QHBoxLayout;
    layout->setSpacing(14);
    rows->addLayout(layout);
    label(statusRecords_, "lblStatusRecords", QString());
    label(
        statusDue_, "lblStatusDue",
        QStringLiteral("When the meter's zero is next to be verified, from the last verification on record"));
    statusDue_->hide();
    layout->addStretch();
    commandBundle_ = new QPushButton(QStringLiteral("Save support bundle..."), line);
    commandBundle_->setObjectName(QStringLiteral("Command_support_bundle"));
    commandBundle_->setToolTip(
        QStringLiteral("One zip file with what the support desk needs; nothing in it can "
                       "log in to the meter"));
    connect(commandBundle_, &QPushButton::clicked, this, &Form_main::supportBundleClicked);
    layout->addWidget(commandBundle_);
    statusUpdate_->setText(QStringLiteral("no update yet"));
    showConnection();
    showLinkHealth();
    return line;
}

QLayout* Form_main::buildCharts() {
    auto* charts = new QVBoxLayout;
    for (size_t i = 0; i < chartMain_.size(); ++i) {
        auto* view = new TrendChartView(this);
        view->setObjectName(QStringLiteral("chartMain"));
        view->setProperty("index", static_cast<int>(i));
        view->setMinimumSize(240, 110);
        view->setFrameShape(QFrame::StyledPanel);
        chartMain_[i] = view;
        ctx_.trends.setMainView(static_cast<int>(i), &view->trend());
        auto* axisLabel = new QLabel(QStringLiteral("TIME (secs)"), this);
        axisLabel->setObjectName(QStringLiteral("lblXaxis"));
        axisLabel->setProperty("index", static_cast<int>(i));
        axisLabel->setAlignment(Qt::AlignCenter);
        lblXaxis_[i] = axisLabel;
        charts->addWidget(view, 1);
        charts->addWidget(axisLabel);
    }
    return charts;
}

QLayout* Form_main::buildSideColumn() {
    // The alarm labels and the charts are arrays: several children share a name, told apart by "index".
    auto* alarms = new QGroupBox(QStringLiteral("Alarms"), this);
    alarms->setObjectName(QStringLiteral("Frame2"));
    StyleAlarmFrame(alarms);
    auto* alarmLayout = new QVBoxLayout(alarms);
    alarmLayout->setSpacing(4);
    for (int i = 0; i < static_cast<int>(lblAlarms_.size()); ++i) {
        auto* label = new QLabel(alarms);
        label->setObjectName(QStringLiteral("lblAlarms"));
        label->setProperty("index", i);
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 28);
        label->setWordWrap(true);
        lblAlarms_[static_cast<size_t>(i)] = label;
        alarmLayout->addWidget(label);
    }
    alarmLayout->addStretch();

    auto* resetTotal =
        button(QStringLiteral("Command_reset_total"), QStringLiteral("Reset Total and Elapsed Time"));
    resetTotal->setProperty("index", 4);
    connect(resetTotal, &QPushButton::clicked, this, &Form_main::resetTotalClicked);
    commandChart_ = button(QStringLiteral("Command_chart"), QStringLiteral("Charts"));
    connect(commandChart_, &QPushButton::clicked, this, &Form_main::chartsClicked);
    commandLog_ = button(QStringLiteral("Command_log"), QStringLiteral("Data Log"));
    commandHistory_ = button(QStringLiteral("Command_history"), QStringLiteral("Meter History"));
    commandHistory_->setToolTip(
        QStringLiteral("The meter's verifications, configurations and writes on record"));
    connect(commandHistory_, &QPushButton::clicked, this, [this] {
        if (openers_.history)
            openers_.history();
    });
    connect(commandLog_, &QPushButton::clicked, this, &Form_main::dataLogClicked);
    commandCfg_ = button(QStringLiteral("Command_cfg"), kConfigureCaption);
    connect(commandCfg_, &QPushButton::clicked, this, &Form_main::configureClicked);
    commandSim_ = button(QStringLiteral("Command_sim"), QStringLiteral("Simulation"));
    connect(commandSim_, &QPushButton::clicked, this, &Form_main::simulationClicked);

    auto* side = new QVBoxLayout;
    side->addWidget(alarms, 1);
    side->addWidget(resetTotal);
    side->addWidget(commandChart_);
    side->addWidget(commandLog_);
    side->addWidget(commandHistory_);
    side->addWidget(commandCfg_);
    side->addWidget(commandSim_);

    frameZeroDriftScan_ = new QGroupBox(QStringLiteral("Calibration Validation Diagnostic Tests"), this);
    frameZeroDriftScan_->setObjectName(QStringLiteral("Frame_zero_drift_scan"));
    commandZeroCheck_ = button(QStringLiteral("Command_zero_check"), QStringLiteral("Zero DRIFT_SCAN"));
    commandZeroCheck_->setParent(frameZeroDriftScan_);
    connect(commandZeroCheck_, &QPushButton::clicked, this, &Form_main::zeroCheckClicked);
    auto* zeroLayout = new QVBoxLayout(frameZeroDriftScan_);
    zeroLayout->addWidget(commandZeroCheck_);
    side->addWidget(frameZeroDriftScan_);

    auto* printLog = button(QStringLiteral("Command_print_log"), QStringLiteral("Print Log"));
    printLog->hide();
    connect(printLog, &QPushButton::clicked, this, &Form_main::printLogClicked);
    side->addWidget(printLog);
    return side;
}

Form_main::LoadResult Form_main::load() {
    const QString templatePath = QDir::toNativeSeparators(ctx_.programDir + QLatin1Char('/') + kTemplateName);
    if (!QFileInfo::exists(templatePath)) {
        ctx_.prompter.message(QStringLiteral("File: ") + templatePath + QStringLiteral("does not exist"),
                              kAppTitle, PromptButtons::Ok);
        return LoadResult::TemplateMissing;
    }
    setWindowTitle(MainCaption());
    ctx_.link.closePort();

    Form_com_select selection(ctx_, this);
    if (!selection.runSelection())
        return LoadResult::Cancelled;

    identifyMeter();
    ctx_.checkedReopens = ctx_.link.reopenCount();
    shownReopens_ = ctx_.checkedReopens;
    showConnection();
    showLinkHealth();
    initMainCharts(0);
    initMainCharts(1);
    BuildCatalogue(ctx_.catalogue, ctx_.identity.MeterVersionText);
    initUpdateRates();
    startPolling();
    return LoadResult::Running;
}

void Form_main::fitToScreen() {
    FitAndCentre(*this, sizeHint().expandedTo(QSize(1100, 720)));
}

void Form_main::identifyMeter() {
    IdentifyMeter(ctx_.link, ctx_.identity);
    applyIdentity();
    lookUpDue(DueSerial::Read);
}

void Form_main::lookUpDue(DueSerial serial) {
    const std::optional<RecordsLocation>& store = ctx_.records.location();
    const int interval = VerificationIntervalDays(ctx_.settings);
    if (!ctx_.records.inUse() || !store || interval <= 0 || !ctx_.link.isPortOpen()) {
        dueLookup_->clear();
        return;
    }
    // The records know a meter by its serial number: read once for each meter that answers, and only where
    // the window holds the link (a change of the records is told while other work may wait for the meter).
    if (ctx_.writes.serial.isEmpty() && serial == DueSerial::Read)
        ctx_.writes.serial = ReadSerialNumber(ctx_.link);
    if (ctx_.writes.serial.isEmpty()) {
        dueLookup_->clear();
        return;
    }
    dueLookup_->lookUp(*store, ctx_.writes.serial, interval, ctx_.clock.now().date());
}

void Form_main::showDue(const QString& text, bool overdue) {
    statusDue_->setText(text);
    statusDue_->setVisible(!text.isEmpty());
    statusDue_->setStyleSheet(overdue ? QStringLiteral("color:#b71c1c; font-weight:bold;") : QString());
}

void Form_main::applyIdentity() {
    const bool partner = ctx_.identity.partnerModel();
    commandZeroCheck_->setVisible(!partner);
    frameZeroDriftScan_->setVisible(!partner);
    commandSim_->setVisible(!ctx_.identity.SimulationLocked);
}

void Form_main::showIdentity() {
    shownReopens_ = ctx_.checkedReopens;
    applyIdentity();
    lookUpDue(DueSerial::Read);
    // The port's name may point to another device now (a new pty, another USB path).
    showConnection();
}

void Form_main::checkMeterAfterReopen() {
    const ReopenedMeter reopened = TakeReopenedMeter(ctx_);
    if (reopened.kind == ReopenedMeter::Kind::NoReopen || reopened.kind == ReopenedMeter::Kind::Silent ||
        exiting_)
        return;
    showIdentity();
    if (reopened.kind == ReopenedMeter::Kind::AnotherMeter)
        ctx_.prompter.message(AnotherMeterMessage(ctx_, reopened.before), kAppTitle, PromptButtons::Ok,
                              PromptIcon::Warning);
}

void Form_main::exitProgram() {
    if (exiting_)
        return;
    exiting_ = true;
    stopPolling(); // nothing else on the line between the three closing commands
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    LogOutForExit(ctx_.link, MasterPassword(ctx_.settings));
    QGuiApplication::restoreOverrideCursor();
    exited_ = true;
    emit exitRequested();
}

void EndProgramOnExit(Form_main& window) {
    // Not QCoreApplication::quit(): that asks every window to close first, and a tool window that ends its
    // own work before it goes (the parameter list, the bus settings, a chart still waiting for the meter)
    // refuses, which cancels the quit and leaves the program running with no window. The log-out has run;
    // the link is shut, so work still on the stack returns at once and the loops unwind.
    QObject::connect(
        &window, &Form_main::exitRequested, qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

void Form_main::showErrorList() {
    if (!errorList_)
        errorList_ = new Form_error_list;
    errorList_->show();
    errorList_->raise();
}

void Form_main::readUserName() {
    ctx_.identity.UserName = LoggedOnUserName().left(kUserNameRoom);
}

void Form_main::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        readUserName();
    QWidget::changeEvent(event);
}

void Form_main::closeEvent(QCloseEvent* event) {
    // The close button ends the program as Exit does, logging out of the meter first; the window stays
    // until that has run, and the program then ends through exitRequested.
    if (exited_) {
        QWidget::closeEvent(event);
        return;
    }
    event->ignore();
    if (!exiting_)
        QTimer::singleShot(0, this, &Form_main::exitProgram);
}

void Form_main::setOpeners(MainWindowOpeners openers) {
    openers_ = std::move(openers);
    enableOpenerButtons();
}

void Form_main::enableOpenerButtons() {
    const std::pair<QPushButton*, bool> buttons[] = {
        {commandCfg_, bool(openers_.configuration)},    {commandLog_, bool(openers_.dataLogger)},
        {commandSim_, bool(openers_.simulation)},       {commandZeroCheck_, bool(openers_.zeroCheck)},
        {commandChart_, bool(openers_.charts)},         {commandHistory_, bool(openers_.history)},
        {commandBundle_, bool(openers_.supportBundle)},
    };
    for (const auto& [button, available] : buttons)
        ShowAvailable(button, available);
}

void Form_main::initMainCharts(int chartIndex) {
    ctx_.trends.initMainCharts(chartIndex, ctx_.settings);
    QLabel* label = lblXaxis_[static_cast<size_t>(chartIndex)];
    label->setText(ctx_.trends.mainAxisLabel(chartIndex, u"#.0"));
    label->show();
}

void Form_main::setMainAxisLabel(int chartIndex, const QString& text) {
    if (chartIndex >= 0 && chartIndex < static_cast<int>(lblXaxis_.size()))
        lblXaxis_[static_cast<size_t>(chartIndex)]->setText(text);
}

void Form_main::initUpdateRates() {
    const SteadyTime now = ctx_.clock.steadyNow();
    ctx_.trends.initUpdateRates(ctx_.settings, now);
    ctx_.values.start(now);
}

void Form_main::startPolling() {
    // A window that hands the polling back once Exit has begun (its load was waiting) gets no new ticks.
    if (exiting_)
        return;
    tmrCharts_->start();
}

void Form_main::stopPolling() {
    tmrCharts_->stop();
}

void Form_main::pollingTick() {
    // A tick arriving while an earlier one waits for the meter is dropped: the waiting one still holds
    // the reply it asked for, and the due times make up for the lost tick.
    if (!ctx_.flags.CommActive || polling_)
        return;
    const QScopedValueRollback guard(polling_, true);
    // While the configuration window is open, it polls the meter and takes the reopen itself; what it
    // found shows here once it has closed.
    if (!ctx_.flags.ConfigWindowOpen) {
        checkMeterAfterReopen();
        if (exiting_)
            return;
        if (shownReopens_ != ctx_.checkedReopens)
            showIdentity();
    }
    // "Please Wait" is for the configuration window's opening; once it has closed, the button is itself.
    if (!ctx_.flags.ConfigWindowOpen && commandCfg_->text() != kConfigureCaption)
        commandCfg_->setText(kConfigureCaption);
    const SteadyTime now = ctx_.clock.steadyNow();
    if (ctx_.values.takeDue(now)) {
        if (ctx_.flags.ConfigWindowOpen) {
            showValues(BlankLiveValues());
        } else {
            const LiveValueTexts values = ReadLiveValues(ctx_.reads);
            // Exit may have been clicked while the reads waited; the window is on its way out.
            if (exiting_)
                return;
            showValues(values);
            if (values.flow.read && values.temperature.read && values.total.read)
                statusUpdate_->setText(QStringLiteral("last update ") +
                                       ctx_.clock.now().toString(QStringLiteral("HH:mm:ss")));
            frameTotal_->setTitle(QStringLiteral("Total"));
            frameElapsedTime_->setTitle(QStringLiteral("Elapsed Time"));
            ShowMainAlarms();
        }
    }
    if (exiting_)
        return;
    ctx_.trends.runSchedule(now, ctx_.flags.CommActive, ctx_.flags.ConfigWindowOpen);
    if (exiting_)
        return;
    if (ctx_.flags.SimulationRequested) {
        ctx_.flags.SimulationRequested = false;
        stopPolling();
        if (openers_.simulation)
            openers_.simulation();
        else
            startPolling();
    }
}

void Form_main::showValues(const LiveValueTexts& values) {
    showValue(txtFlow_, values.flow);
    showValue(txtTemperature_, values.temperature);
    showValue(txtTotal_, values.total);
    showValue(txtElapsedTime_, values.elapsedTime);
}

void Form_main::showValue(QLineEdit* box, const LiveValue& value) {
    // A box repaints on every setText, even of the text it shows.
    if (box->text() != value.text)
        box->setText(value.text);
    if (box->property("read").toBool() != value.read || !box->property("read").isValid()) {
        box->setProperty("read", value.read);
        box->style()->unpolish(box);
        box->style()->polish(box);
    }
}

// The port and the meter change only at start-up and when another meter turns up, so the port map is not
// read on every refresh.
void Form_main::showConnection() {
    const int port = ctx_.link.portNumber();
    const QString device = port > 0 ? ctx_.ports.devicePath(port) : QString();
    statusPort_->setText(port > 0 ? QStringLiteral("COM%1").arg(port) +
                                        (device.isEmpty() ? QString() : QStringLiteral("  ") + device)
                                  : QStringLiteral("no port open"));
    statusMeter_->setText(MeterText(ctx_.identity));
}

void Form_main::showLinkHealth() {
    const LinkHealth health = ctx_.link.health();
    statusLink_->setText(ctx_.link.isPortOpen() ? LinkStateText(health) : QString());
    // A silent meter stands out; the style is only touched when that changes, as restyling costs a repaint.
    const bool silent = health.state == LinkHealth::State::NoReply;
    if (statusLink_->property("silent").toBool() != silent) {
        statusLink_->setProperty("silent", silent);
        statusLink_->setStyleSheet(silent ? QStringLiteral("color:#b71c1c; font-weight:bold;") : QString());
    }
    statusErrors_->setText(LinkErrorText(health));
}

void Form_main::ShowMainAlarms() {
    const QList<QLabel*> labels(lblAlarms_.begin(), lblAlarms_.end());
    QStringList texts = AlarmTexts(labels);
    ApplyAlarmLabels(ReadMainAlarms(ctx_.link), texts);
    ShowAlarmTexts(labels, texts);
}

bool Form_main::passGate() {
    return AccessControl(ctx_.link, ctx_.prompter, ctx_.settings, ctx_.access).passGate();
}

void Form_main::configureClicked() {
    AccessState& access = ctx_.access;
    access.ConfigAccessMode = 0;
    AccessControl control(ctx_.link, ctx_.prompter, ctx_.settings, access);
    if (!control.passGate() || !openers_.configuration)
        return;
    if (control.currentIsMasterPassword()) {
        access.ConfigAccessMode = AccessControl::kMasterAccess;
        commandCfg_->setText(QStringLiteral("Please Wait"));
        openers_.configuration();
    } else {
        // The window's first activation sees 0; later refreshes see the lower mode.
        openers_.configuration();
        access.ConfigAccessMode = AccessControl::kOtherAccess;
    }
}

void Form_main::chartsClicked() {
    if (!openers_.charts)
        return;
    const QScreen* screen = this->screen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const ChartsPlacement place = PlaceForCharts(area, frameGeometry());
    if (place.moveMain) {
        hide();
        move(place.mainTopLeft);
        show();
    }
    openers_.charts(place.chart1, place.chart2);
}

void Form_main::supportBundleClicked() {
    if (!openers_.supportBundle || exiting_)
        return;
    // The bundle reads the meter: the polling waits, and resumes where it was.
    const bool polling = tmrCharts_->isActive();
    stopPolling();
    openers_.supportBundle();
    if (polling && !exiting_)
        startPolling();
}

void Form_main::dataLogClicked() {
    if (passGate() && openers_.dataLogger)
        openers_.dataLogger();
}

void Form_main::simulationClicked() {
    // The window opens on the next tick, outside any transaction this click may have interrupted.
    if (passGate())
        ctx_.flags.SimulationRequested = true;
}

void Form_main::zeroCheckClicked() {
    if (passGate() && openers_.zeroCheck)
        openers_.zeroCheck();
}

void Form_main::resetTotalClicked() {
    // Asked before the log-in, so a change of mind sends nothing at all.
    const auto shown = [](const QLineEdit* box) {
        return box->property("read").toBool() ? box->text() : QString();
    };
    if (ctx_.prompter.message(ResetTotalQuestion(shown(txtTotal_), shown(txtElapsedTime_)), kAppTitle,
                              PromptButtons::OkCancel) != PromptAnswer::Ok)
        return;
    if (!passGate())
        return;
    if (!ResetTotal(ctx_.link, WriteRecording::from(ctx_, QStringLiteral("main window"))))
        ctx_.prompter.message(QStringLiteral("No response detected"), kAppTitle, PromptButtons::Ok);
}

void Form_main::printLogClicked() {
    SaveCommLog(ctx_.link.CommLog(), ctx_.prompter);
}
