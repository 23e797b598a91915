#include "main/form_main.h"

#include "app/app_context.h"
#include "link/meter_link.h"
#include "main/access_codes.h"
#include "main/form_com_select.h"
#include "main/form_error_list.h"
#include "platform/prompter.h"
#include "platform/user_name.h"
#include "util/leading_number.h"
#include "util/software_version.h"

#include <QChartView>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace {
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

    tmrCharts_ = new QTimer(this);
    tmrCharts_->setObjectName(QStringLiteral("tmrCharts"));
    tmrCharts_->setInterval(100);

    // Errors are counted on the link's worker thread; the box is updated on the window's.
    connect(&ctx_.link, &MeterLink::commErrorTextChanged, textCommError_, [this](const QString& text) {
        textCommError_->setText(text);
        textCommError_->setStyleSheet(QStringLiteral("background-color: palette(window);"));
    });
    auto* help = new QShortcut(QKeySequence::HelpContents, this);
    connect(help, &QShortcut::activated, this, &Form_main::showErrorList);
}

Form_main::~Form_main() {
    // Unload: the link port goes with the window.
    ctx_.link.closePort();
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
    box->setMinimumWidth(190);
    box->setFocusPolicy(Qt::NoFocus);
    QFont font = box->font();
    font.setPointSizeF(font.pointSizeF() * 1.7);
    font.setBold(true);
    font.setStyleHint(QFont::TypeWriter); // digits of equal width keep a changing value steady
    box->setFont(font);
    box->setStyleSheet(
        QStringLiteral("QLineEdit { background:#f7fbff; color:#0d2b45; border:1px solid #9bb3c9;"
                       " border-radius:3px; padding:4px 8px; }"));
    auto* layout = new QVBoxLayout(frame);
    layout->addWidget(box);
    return frame;
}

QPushButton* Form_main::button(const QString& name, const QString& text) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    b->setMinimumHeight(34);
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
    values->addWidget(valueFrame(QStringLiteral("Frame_total"), QStringLiteral("Total"), txtTotal_,
                                 QStringLiteral("txtTotal"), QStringLiteral("---")));
    values->addWidget(valueFrame(QStringLiteral("Frame_elapsed_time"), QStringLiteral("Elapsed Time"),
                                 txtElapsedTime_, QStringLiteral("txtElapsedTime"), QStringLiteral("----")));

    // The alarm labels and the charts are arrays: several children share a name, told apart by "index".
    auto* alarms = new QGroupBox(QStringLiteral("Alarms"), this);
    alarms->setObjectName(QStringLiteral("Frame2"));
    auto* alarmLayout = new QVBoxLayout(alarms);
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(alarms);
        label->setObjectName(QStringLiteral("lblAlarms"));
        label->setProperty("index", i);
        label->setMinimumWidth(230);
        label->setStyleSheet(QStringLiteral("color:#b00000; font-weight:bold;"));
        alarmLayout->addWidget(label);
    }
    alarmLayout->addStretch();

    auto* resetTotal =
        button(QStringLiteral("Command_reset_total"), QStringLiteral("Reset Total and Elapsed Time"));
    resetTotal->setProperty("index", 4);
    auto* side = new QVBoxLayout;
    side->addWidget(alarms, 1);
    side->addWidget(resetTotal);
    side->addWidget(button(QStringLiteral("Command_chart"), QStringLiteral("Charts")));
    side->addWidget(button(QStringLiteral("Command_log"), QStringLiteral("Data Log")));
    side->addWidget(button(QStringLiteral("Command_cfg"), QStringLiteral("Configure")));
    commandSim_ = button(QStringLiteral("Command_sim"), QStringLiteral("Simulation"));
    side->addWidget(commandSim_);
    frameZeroDriftScan_ = new QGroupBox(QStringLiteral("Calibration Validation Diagnostic Tests"), this);
    frameZeroDriftScan_->setObjectName(QStringLiteral("Frame_zero_drift_scan"));
    commandZeroCheck_ = button(QStringLiteral("Command_zero_check"), QStringLiteral("Zero DRIFT_SCAN"));
    commandZeroCheck_->setParent(frameZeroDriftScan_);
    auto* zeroLayout = new QVBoxLayout(frameZeroDriftScan_);
    zeroLayout->addWidget(commandZeroCheck_);
    side->addWidget(frameZeroDriftScan_);
    auto* printLog = button(QStringLiteral("Command_print_log"), QStringLiteral("Print Log"));
    printLog->hide();
    side->addWidget(printLog);

    auto* charts = new QVBoxLayout;
    for (int i = 0; i < 2; ++i) {
        auto* view = new QChartView(this);
        view->setObjectName(QStringLiteral("chartMain"));
        view->setProperty("index", i);
        view->setMinimumSize(520, 200);
        view->setRenderHint(QPainter::Antialiasing);
        auto* axisLabel = new QLabel(QStringLiteral("TIME (secs)"), this);
        axisLabel->setObjectName(QStringLiteral("lblXaxis"));
        axisLabel->setProperty("index", i);
        axisLabel->setAlignment(Qt::AlignCenter);
        charts->addWidget(view, 1);
        charts->addWidget(axisLabel);
    }

    auto* middle = new QHBoxLayout;
    middle->addLayout(side);
    middle->addLayout(charts, 1);

    auto* commErrorLabel = new QLabel(QStringLiteral("Last Comm. Error"), this);
    commErrorLabel->setObjectName(QStringLiteral("Label1"));
    commErrorLabel->hide();
    textCommError_ = new QLineEdit(ctx_.link.commErrorText(), this);
    textCommError_->setObjectName(QStringLiteral("text_comm_error"));
    textCommError_->setEnabled(false);
    textCommError_->hide();

    auto* exit = button(QStringLiteral("Command_exit"), QStringLiteral("E&xit"));
    exit->setMinimumWidth(110);
    connect(exit, &QPushButton::clicked, this, &Form_main::exitProgram);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(commErrorLabel);
    bottom->addWidget(textCommError_);
    bottom->addStretch();
    bottom->addWidget(exit);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(demoBanner_);
    layout->addLayout(values);
    layout->addLayout(middle, 1);
    layout->addLayout(bottom);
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
    // The two main trends are reset here once they exist; the catalogue needs the version text just read.
    BuildCatalogue(ctx_.catalogue, ctx_.identity.MeterVersionText);
    // The trend and value schedules, and finally the polling timer tmrCharts, start here once they exist.
    return LoadResult::Running;
}

void Form_main::identifyMeter() {
    MeterLink& link = ctx_.link;
    MeterIdentity& identity = ctx_.identity;

    link.MeterTransact(QStringLiteral("R 65\r"), link.LastReply);
    identity.MeterModelText = link.LastReply.mid(4);
    if (identity.partnerModel()) {
        commandZeroCheck_->hide();
        frameZeroDriftScan_->hide();
    }

    link.MeterTransact(QStringLiteral("R 124\r"), link.LastReply);
    if (RoundHalfEven(LeadingNumber(QStringView(link.LastReply).mid(5))) > 0)
        commandSim_->hide();

    link.MeterTransact(QStringLiteral("R 23\r"), link.LastReply);
    identity.MeterVersionText = link.LastReply.mid(4);
    const qsizetype v = link.LastReply.indexOf(QLatin1Char('V'));
    identity.FirmwareVersionNumber = v < 0 ? 0.0 : LeadingNumber(QStringView(link.LastReply).mid(v + 1));
}

void Form_main::exitProgram() {
    if (exiting_)
        return;
    exiting_ = true;
    MeterLink& link = ctx_.link;
    // Fixed order, replies unchecked: log in at the highest level, stop simulation, leave with "?".
    link.TransactAndSettle(QStringLiteral("S 24 ") + MasterPassword(ctx_.settings) + QLatin1Char('\r'),
                           link.LastReply);
    link.TransactAndSettle(QStringLiteral("S 57 4\r"), link.LastReply);
    link.TransactAndSettle(QStringLiteral("S 24 ?\r"), link.LastReply);
    emit exitRequested();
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
    // Only Exit ends the program (it logs out of the meter first).
    if (!exiting_)
        event->ignore();
    else
        QWidget::closeEvent(event);
}
