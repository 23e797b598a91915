// The configuration window's controls, grouped in frames as the technician knows them: process values and
// alarms on the left, the meter's settings, then the outputs and the gas, then pulses and the display.

#include "config/config_lists.h"
#include "config/form_unit_select1.h"
#include "config/gas_selection.h"
#include "config/setting_rows.h"
#include "main/widget_alarm_labels.h"
#include "main/widget_availability.h"
#include "platform/widget_keyboard.h"
#include "platform/widget_placement.h"
#include "platform/widget_wheel_guard.h"

#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kAlarmLabels = 6;

// A display box with its caption to the left, added as one row of a two-column grid.
QLineEdit* AddBox(QGridLayout* grid, const QString& caption, const QString& name,
                  const QString& initial = {}) {
    auto* parent = grid->parentWidget();
    auto* label = new QLabel(caption, parent);
    auto* box = new QLineEdit(initial, parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 16);
    label->setBuddy(box);
    const int row = grid->rowCount();
    grid->addWidget(label, row, 0, Qt::AlignRight);
    grid->addWidget(box, row, 1);
    return box;
}

// The boxes of the setting rows at a place, one row of the grid each, in their slot order.
void AddBoxes(QGridLayout* grid, RowPlace place) {
    for (const SettingRow* row : RowsAt(place)) {
        QLineEdit* box =
            AddBox(grid, QString::fromLatin1(row->label), row->name(), QString::fromLatin1(row->initial));
        box->setEnabled(row->enabled);
    }
}

// An editable list shows its value in a text box of its own, named for a screen reader by what it selects.
QComboBox* AddList(QWidget* parent, const QString& name, const QStringList& entries, bool editable = false,
                   const QString& initialText = {}, const QString& selects = {}) {
    auto* list = new QComboBox(parent);
    list->setObjectName(name);
    KeepWheelOffClosedList(list);
    list->addItems(entries);
    list->setEditable(editable);
    list->setCurrentIndex(-1);
    if (editable) {
        list->lineEdit()->setReadOnly(true); // the entries are the meter's codes; nothing else may be typed
        list->lineEdit()->setAccessibleName(selects);
        list->setEditText(initialText);
    }
    return list;
}

QGroupBox* Frame(QWidget* parent, const QString& name, const QString& caption) {
    auto* frame = new QGroupBox(caption, parent);
    frame->setObjectName(name);
    return frame;
}

// One of the window's columns: frames stacked from the top.
QVBoxLayout* ColumnLayout(QWidget* column) {
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

// A borderless read-only text: a caption that the window rewrites, named by what it tells.
QLineEdit* Caption(QWidget* parent, const QString& name, const QString& initial, const QString& tells) {
    auto* box = new QLineEdit(initial, parent);
    box->setObjectName(name);
    box->setAccessibleName(tells);
    box->setReadOnly(true);
    box->setFrame(false);
    box->setStyleSheet(QStringLiteral("background: transparent;"));
    box->setFocusPolicy(Qt::NoFocus); // read as the labels beside it are, not a stop for Tab
    return box;
}

} // namespace

void form_unit_select1::buildLayout() {
    auto* content = new QWidget(this);
    content_ = content;
    auto* header = new QHBoxLayout;
    header->addWidget(Caption(content, QStringLiteral("Text_main_version"),
                              QStringLiteral("Software Version= "), QStringLiteral("Software Version")),
                      2);
    auto* level = new QLabel(QStringLiteral("Password Level: "), content);
    level->setObjectName(QStringLiteral("lblPasswordLevel"));
    header->addWidget(level, 1);
    header->addWidget(Caption(content, QStringLiteral("Text_alarm"), QStringLiteral("Alarm: None"),
                              QStringLiteral("Alarm")),
                      2);

    // Made after the line above them, so Tab reads the window from its top.
    auto* columns = new QHBoxLayout;
    columns->addWidget(buildProcessColumn());
    columns->addWidget(buildSettingsColumn());
    columns->addWidget(buildOutputColumn());
    columns->addWidget(buildPulseColumn());

    auto* layout = new QVBoxLayout(content);
    layout->addLayout(header);
    layout->addLayout(columns, 1);
    // Rows close together, as on the meter's own forms: the tallest column then shows whole on a laptop
    // screen at 125 %.
    for (QGridLayout* grid : content->findChildren<QGridLayout*>())
        grid->setVerticalSpacing(2);
    for (QBoxLayout* stack : content->findChildren<QBoxLayout*>())
        stack->setSpacing(std::min(stack->spacing(), 4));

    QScrollArea* scroll = ScrolledWhenSmall(this, content, QStringLiteral("configScroll"));
    // The buttons stay in sight below the scrolled part: Exit is the only way to close the window.
    buttonBar_ = new QWidget(this);
    buttonBar_->setLayout(buildButtonRow());
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(scroll, 1);
    // The wait message and the progress of a save or restore get a strip of their own above the buttons,
    // shown while they are, so they never hide a box the user may want to read meanwhile.
    waitStrip_ = new QWidget(this);
    waitStrip_->setObjectName(QStringLiteral("waitStrip"));
    outer->addWidget(waitStrip_);
    outer->addWidget(buttonBar_);

    lblWaitMsg_ = new QLabel(QStringLiteral("Please wait"), waitStrip_);
    lblWaitMsg_->setObjectName(QStringLiteral("lbl_wait_msg"));
    lblWaitMsg_->setAlignment(Qt::AlignCenter);
    QFont large = lblWaitMsg_->font();
    large.setPointSizeF(large.pointSizeF() * 2.4);
    large.setBold(true);
    lblWaitMsg_->setFont(large);
    lblWaitMsg_->setStyleSheet(
        QStringLiteral("background: white; border: 2px solid #555; padding: 12px 32px;"));
    QSizePolicy keepsItsRoom = lblWaitMsg_->sizePolicy();
    keepsItsRoom.setRetainSizeWhenHidden(true);
    lblWaitMsg_->setSizePolicy(keepsItsRoom);
    lblParmProgress_ = new QLabel(QStringLiteral("Downloading parm 1 ...."), waitStrip_);
    lblParmProgress_->setObjectName(QStringLiteral("lblParmProgress"));
    lblParmProgress_->setAlignment(Qt::AlignCenter);
    lblParmProgress_->setStyleSheet(QStringLiteral("background: white; padding: 4px 16px;"));
    lblParmProgress_->hide();
    prgParmProgress_ = new QProgressBar(waitStrip_);
    prgParmProgress_->setObjectName(QStringLiteral("prgParmProgress"));
    prgParmProgress_->setFixedWidth(lblParmProgress_->fontMetrics().averageCharWidth() * 24);
    prgParmProgress_->setFixedHeight(lblParmProgress_->sizeHint().height());
    prgParmProgress_->hide();
    auto* strip = new QHBoxLayout(waitStrip_);
    strip->addStretch(1);
    strip->addWidget(lblWaitMsg_);
    strip->addSpacing(16);
    // Each at its own height, centred: the label and its bar side by side on one line.
    strip->addWidget(lblParmProgress_, 0, Qt::AlignVCenter);
    strip->addWidget(prgParmProgress_, 0, Qt::AlignVCenter);
    strip->addStretch(1);
    strip->setSpacing(0);
    waitStrip_->hide();
}

QWidget* form_unit_select1::buildProcessColumn() {
    auto* column = new QWidget(this);
    auto* layout = ColumnLayout(column);

    auto* process = Frame(column, QStringLiteral("Frame14"), QStringLiteral("Process Variables"));
    auto* grid = new QGridLayout(process);
    AddBox(grid, QStringLiteral("Flow:"), QStringLiteral("Text_flo_eng"));
    AddBox(grid, QStringLiteral("Total:"), QStringLiteral("Text_total"));
    AddBox(grid, QStringLiteral("Velocity:"), QStringLiteral("Text_vel"));
    AddBox(grid, QStringLiteral("Temperature:"), QStringLiteral("Text_temp"));
    AddBox(grid, QStringLiteral("CSV:"), QStringLiteral("Text_csv"));
    AddBox(grid, QStringLiteral("Elapsed Time:"), QStringLiteral("Text_elapsed"));
    layout->addWidget(process);

    auto* units = new QGroupBox(QStringLiteral("Unit Select"), column);
    auto* unitLayout = new QVBoxLayout(units);
    unitLayout->addWidget(AddList(units, QStringLiteral("Combo_flo_unit"), {}));
    unitLayout->addWidget(AddList(units, QStringLiteral("Combo_temp_unit"), {}));
    unitLayout->addWidget(AddList(units, QStringLiteral("Combo_press_unit"), {}));
    layout->addWidget(units);

    auto* alarms = Frame(column, QStringLiteral("Frame11"), QStringLiteral("Current Alarms"));
    StyleAlarmFrame(alarms);
    auto* alarmLayout = new QVBoxLayout(alarms);
    alarmLayout->setSpacing(3);
    for (int i = 0; i < kAlarmLabels; ++i) {
        // A control array: the labels share their name and are told apart by "index".
        auto* label = new QLabel(QStringLiteral("Alarm Mesg"), alarms);
        label->setObjectName(QStringLiteral("lblAlarms"));
        label->setProperty("index", i);
        lblAlarms_ << label;
        alarmLayout->addWidget(label);
    }
    layout->addWidget(alarms);
    layout->addStretch();
    return column;
}

QWidget* form_unit_select1::buildSettingsColumn() {
    auto* column = new QWidget(this);
    auto* layout = ColumnLayout(column);

    auto* settings = Frame(column, QStringLiteral("Frame15"), QStringLiteral("Meter Settings"));
    auto* grid = new QGridLayout(settings);
    AddBoxes(grid, RowPlace::Settings);
    layout->addWidget(settings);

    auto* reference = new QWidget(column);
    auto* referenceGrid = new QGridLayout(reference);
    referenceGrid->setContentsMargins(0, 0, 0, 0);
    AddBoxes(referenceGrid, RowPlace::Reference);
    layout->addWidget(reference);

    auto* limits = Frame(column, QStringLiteral("Frame9"), QStringLiteral(" Alarm Limits"));
    auto* limitGrid = new QGridLayout(limits);
    AddBoxes(limitGrid, RowPlace::AlarmLimits);
    layout->addWidget(limits);
    layout->addStretch();
    return column;
}

QWidget* form_unit_select1::buildOutputColumn() {
    auto* column = new QWidget(this);
    auto* layout = ColumnLayout(column);

    auto* output = Frame(column, QStringLiteral("Frame_420"), QStringLiteral("4-20mA Output"));
    auto* outputGrid = new QGridLayout(output);
    outputGrid->addWidget(AddList(output, QStringLiteral("Combo_420_data_select"),
                                  ConfigLists::DataSelect420(), true, QStringLiteral("Data Select"),
                                  QStringLiteral("4-20mA Output data")),
                          0, 0, 1, 2);
    AddBoxes(outputGrid, RowPlace::Output420);
    const int faultRow = outputGrid->rowCount();
    outputGrid->addWidget(new QLabel(QStringLiteral("Fault Action"), output), faultRow, 0, Qt::AlignRight);
    outputGrid->addWidget(AddList(output, QStringLiteral("Combo_namur"), ConfigLists::FaultAction420(), true,
                                  QStringLiteral("Not used"), QStringLiteral("Fault Action")),
                          faultRow, 1);
    layout->addWidget(output);

    // Locked meters show a fixed gas box in the list's place.
    auto* gasSelected = new QLineEdit(QStringLiteral("Gas=Air"), column);
    gasSelected->setObjectName(QStringLiteral("Text_gas_selected"));
    gasSelected->setReadOnly(true);
    gasSelected->hide();
    layout->addWidget(gasSelected);

    auto* gas = Frame(column, QStringLiteral("Frame_gas_select"), QStringLiteral("Gas Select"));
    auto* gasLayout = new QVBoxLayout(gas);
    auto* gasList =
        AddList(gas, QStringLiteral("Combo_gas_select"), {}, true, {}, QStringLiteral("Gas Select"));
    gasList->hide();
    gasLayout->addWidget(gasList);
    auto* mix = Frame(gas, QStringLiteral("Frame_gas_mix"), QStringLiteral("Gas in percent"));
    auto* mixGrid = new QGridLayout(mix);
    const QStringList labels = GasMix::Labels();
    for (int i = 0; i < GasMix::kBoxes; ++i) {
        // Boxes 0 to 4 (and the hidden 9) on the left, the others on the right.
        const bool left = i <= 4 || i == GasMix::kHiddenBox;
        const int row = i <= 4 ? i : i == GasMix::kHiddenBox ? 5 : i < GasMix::kHiddenBox ? i - 5 : i - 6;
        auto* label = new QLabel(labels.at(i), mix);
        label->setObjectName(QStringLiteral("Label_gas_pct"));
        label->setProperty("index", i);
        auto* box = new QLineEdit(mix);
        box->setObjectName(QStringLiteral("Text_mix_pct"));
        box->setProperty("index", i);
        box->setReadOnly(true);
        box->setMaximumWidth(box->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 8);
        label->setBuddy(box);
        mixGrid->addWidget(label, row, left ? 0 : 2, Qt::AlignRight);
        mixGrid->addWidget(box, row, left ? 1 : 3);
        if (i == GasMix::kHiddenBox) {
            label->hide();
            box->hide();
        }
    }
    gasLayout->addWidget(mix);
    gas->hide();
    layout->addWidget(gas);
    layout->addStretch();
    return column;
}

QWidget* form_unit_select1::buildPulseColumn() {
    auto* column = new QWidget(this);
    auto* layout = ColumnLayout(column);

    auto* pulse =
        Frame(column, QStringLiteral("Frame_feq_settings"), QStringLiteral("Pulse Output Configuration"));
    auto* pulseLayout = new QVBoxLayout(pulse);
    comboFrequencyOutput_ =
        AddList(pulse, QStringLiteral("cmbFrequencyOutput"), ConfigLists::FrequencyOutput());
    pulseLayout->addWidget(comboFrequencyOutput_);
    // The scaling boxes say what they hold in their own text, without a caption beside them.
    for (const SettingRow* row : RowsAt(RowPlace::PulseScaling)) {
        auto* box = new QLineEdit(QString::fromLatin1(row->initial), pulse);
        box->setObjectName(row->name());
        box->setReadOnly(true);
        pulseLayout->addWidget(box);
    }
    auto* pulseType = AddList(pulse, QStringLiteral("Combo_pulse_type"), ConfigLists::PulseType(), true,
                              QStringLiteral("Pulse type=fixed width"), QStringLiteral("Pulse type"));
    pulseType->hide();
    pulseLayout->addWidget(pulseType);
    auto* width = new QLineEdit(QStringLiteral("Pulse width = 500 Ms"), pulse);
    width->setObjectName(QStringLiteral("Text_pulse_width"));
    width->setReadOnly(true);
    width->hide();
    pulseLayout->addWidget(width);
    layout->addWidget(pulse);

    auto* digital =
        Frame(column, QStringLiteral("Frame_dig_out_select"), QStringLiteral("Digital Output Select"));
    auto* digitalLayout = new QVBoxLayout(digital);
    comboOutputSelect_ = AddList(digital, QStringLiteral("cmbOutputSelect"), ConfigLists::OutputSelect());
    digitalLayout->addWidget(comboOutputSelect_);
    layout->addWidget(digital);

    auto* display = Frame(column, QStringLiteral("Frame_display_select"), QStringLiteral("Display"));
    auto* displayLayout = new QVBoxLayout(display);
    for (const char* name : {"Combo_dsp1l1", "Combo_dsp1l2", "Combo_dsp2l1", "Combo_dsp2l2"})
        displayLayout->addWidget(AddList(display, QString::fromLatin1(name), ConfigLists::DisplayLine()));
    displayLayout->addWidget(
        AddList(display, QStringLiteral("Combo_dsp_alt"), ConfigLists::DisplayAlternate()));
    display->hide();
    layout->addWidget(display);
    layout->addStretch();
    return column;
}

QLayout* form_unit_select1::buildButtonRow() {
    const auto button = [](const QString& name, const QString& caption) {
        auto* b = new QPushButton(caption);
        b->setObjectName(name);
        return b;
    };
    // Two halves side by side, or one above the other when the window is too narrow for both (a small
    // screen, a large type size): Exit stays in sight either way.
    buttonRows_ = new QBoxLayout(QBoxLayout::LeftToRight);
    auto* row = new QHBoxLayout;
    buttonRows_->addLayout(row);
    auto* saveRestore =
        Frame(nullptr, QStringLiteral("frmLevel2Password"), QStringLiteral("Save / Restore Parameters"));
    auto* saveLayout = new QHBoxLayout(saveRestore);
    for (const auto& [name, caption] : {std::pair{"Command_save_cfg", "Save Config to File"},
                                        std::pair{"Command_recall_cfg", "Recall Config from file"}}) {
        saveLayout->addWidget(button(QString::fromLatin1(name), QString::fromLatin1(caption)));
    }
    saveRestore->hide();
    row->addWidget(saveRestore);

    for (const auto& [name, caption] : {std::pair{"Command_reset_total", "Reset Total"},
                                        std::pair{"Command_Set_Database_CRC", "Reset CRC"}}) {
        row->addWidget(button(QString::fromLatin1(name), QString::fromLatin1(caption)));
    }
    auto* print = button(QStringLiteral("Command_print"), QStringLiteral("Print Form"));
    connect(print, &QPushButton::clicked, this, &form_unit_select1::printClicked);
    row->addWidget(print);
    row->addStretch();
    row = new QHBoxLayout;
    buttonRows_->addLayout(row);

    commandRs485_ = button(QStringLiteral("Command_rs485"), QStringLiteral("Serial COM Settings"));
    commandKfactorTable_ = button(QStringLiteral("Command_kfactor_table"), QStringLiteral("Kfactor Table"));
    commandDetails_ = button(QStringLiteral("Command_details"), QStringLiteral("Details"));
    const std::pair<QPushButton*, const std::function<void()>*> opened[] = {
        {commandRs485_, &openers_.serialSettings},
        {commandKfactorTable_, &openers_.kfactorTable},
        {commandDetails_, &openers_.details}};
    for (const auto& [b, opener] : opened) {
        ShowAvailable(b, bool(*opener));
        // The other window opens beside this one; the refreshes here keep running behind it.
        connect(b, &QPushButton::clicked, this, [opener] {
            if (*opener)
                (*opener)();
        });
        b->hide();
        row->addWidget(b);
    }
    row->addStretch();
    auto* exit = button(QStringLiteral("Command_exit"), QStringLiteral("Exit"));
    connect(exit, &QPushButton::clicked, this, &form_unit_select1::exitClicked);
    CloseWithEscape(this, exit);
    row->addWidget(exit);
    return buttonRows_;
}

void form_unit_select1::arrangeButtonRows() {
    int wide = buttonRows_->spacing() + buttonRows_->contentsMargins().left() +
               buttonRows_->contentsMargins().right();
    for (int i = 0; i < buttonRows_->count(); ++i)
        wide += buttonRows_->itemAt(i)->sizeHint().width();
    // The screen decides, not the window: the row's own width would otherwise keep the window too wide.
    const int room =
        screen() ? screen()->availableGeometry().width() - (frameGeometry().width() - width()) : width();
    const auto direction = room >= wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (buttonRows_->direction() != direction)
        buttonRows_->setDirection(direction);
}

QSize form_unit_select1::sizeHint() const {
    const QSize content = content_->sizeHint();
    const QSize buttons = buttonBar_->sizeHint();
    return {std::max(content.width(), buttons.width()), content.height() + buttons.height()};
}

void form_unit_select1::placeWaitMessage() {
    // The strip stays for the whole of a flashing message or a job's progress, so the boxes above it do not
    // jump with each flash.
    const bool wanted =
        timerMsgFlash_->isActive() || !lblWaitMsg_->isHidden() || !lblParmProgress_->isHidden();
    if (waitStrip_->isHidden() == wanted)
        waitStrip_->setVisible(wanted);
    // Laid out now, not on the next pass of the event loop: a job's first step may not leave it one.
    if (wanted)
        layout()->activate();
}
