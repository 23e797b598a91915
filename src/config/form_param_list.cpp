/*
 * Runs a service window with two grids: parameters that can be read and changed one at a time, and
 * variables that a timer reads again and again. load fills the lists that the reads and the
 * changes work from, so it has to come first. Waits and reads on the link let timer ticks and
 * clicks through, which is why the slots guard against starting inside one another and check for
 * an exit between steps. A list read or a change stops the scan before it uses the link. Exit
 * hides the window at once and leaves the unloading to exit_, which also hands out the scopes held
 * during meter work.
 */
#include "config/form_param_list.h"

#include "config/config_meter.h"
#include "config/service_list_reads.h"
#include "config/typed_for_meter.h"
#include "context/app_context.h"
#include "link/comm_log_file.h"
#include "link/meter_link.h"
#include "platform/widget_keyboard.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QProgressBar>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Wide enough for the longest value a cell usually holds, a total with ten decimals and its unit.
const QString kValueSample = QStringLiteral("-000000.0000000000 MMSCFD");

QTableWidget* Grid(QWidget* parent, const char* name, const QString& spokenName, int rows,
                   const QStringList& headings) {
    auto* grid = new QTableWidget(rows, 3, parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setAccessibleName(spokenName);
    ShowFocusFrame(grid);
    grid->setHorizontalHeaderLabels(headings);
    grid->verticalHeader()->hide();
    // Rows as close as the text allows, so more of the list is in sight at once.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() * 3 / 2);
    // Cells are not edited in place; a new parameter value goes through changeClicked, which
    // checks it, writes it and reads it back.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->setWordWrap(false);
    // The first two rows are the grid's heading rows; the column headings take their place.
    for (int row = 0; row < kServiceGridFirstRow; ++row)
        grid->setRowHidden(row, true);
    QHeaderView* header = grid->horizontalHeader();
    header->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    header->setStretchLastSection(true); // the value column
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return grid;
}

// What a grid needs to show its columns whole, the value column as wide as the usual values.
int GridWidth(const QTableWidget* grid) {
    // The value column is stretched, so its present size does not tell what it needs; the sample
    // text's width stands for it. The other columns count at their actual size unless hidden.
    int width = grid->frameWidth() * 2 + grid->verticalScrollBar()->sizeHint().width();
    for (int column = 0; column < Form1::kValueColumn; ++column)
        if (!grid->isColumnHidden(column))
            width += grid->horizontalHeader()->sectionSize(column);
    return width + grid->fontMetrics().horizontalAdvance(kValueSample);
}

} // namespace

Form1::Form1(AppContext& context, QWidget* parent) : QWidget(parent, Qt::Window), ctx_(context) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Form Entry"));
    buildLayout();

    // Whether this timer runs is the scan's only on/off state, and scanOn and the scan itself ask
    // it. It is not started here, so the window opens with the scan off.
    scanTimer_ = new QTimer(this);
    scanTimer_->setObjectName(QStringLiteral("Timer3"));
    scanTimer_->setInterval(kScanMs);
    connect(scanTimer_, &QTimer::timeout, this, &Form1::scanTick);
}

void Form1::buildLayout() {
    auto* frame1 = new QGroupBox(QStringLiteral("Flowmeter variables"), this);
    frame1->setObjectName(QStringLiteral("Frame1"));
    variableGrid_ =
        Grid(frame1, "MSFlexGrid1", frame1->title(), kVariableGridRows, {QString(), "Variable", "Value"});
    // The variables show their name in column 1 and their value in column 2; column 0 stays empty.
    variableGrid_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Interactive);
    variableGrid_->setColumnHidden(0, true);
    variableGrid_->setSelectionMode(QAbstractItemView::NoSelection);
    auto* frameLayout = new QVBoxLayout(frame1);
    frameLayout->addWidget(variableGrid_);

    paramGrid_ =
        Grid(this, "MSFlexGrid2", QStringLiteral("Parameters"), kParamGridRows, {"Number", "Name", "Value"});
    paramGrid_->setToolTip(QStringLiteral("Click a value to change it"));
    connect(paramGrid_, &QTableWidget::cellClicked, this, &Form1::gridClicked);
    ClickCellsWithKeys(paramGrid_);

    const auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    auto* command1 = button("Command1", "Scan enable/disable");
    connect(command1, &QPushButton::clicked, this, &Form1::scanToggled);
    displayButton_ = button("Command_display", "Display Parameters");
    connect(displayButton_, &QPushButton::clicked, this, &Form1::displayClicked);
    auto* printLog = button("Command_print_log", "print com Log");
    connect(printLog, &QPushButton::clicked, this, &Form1::printLogClicked);
    auto* exit = button("Command3", "Exit");
    connect(exit, &QPushButton::clicked, this, &Form1::exitClicked);
    CloseWithEscape(this, exit);
    // The button is kept hidden; a click on a value cell reaches the same slot through
    // gridClicked.
    auto* change = button("Command_change", "Change");
    connect(change, &QPushButton::clicked, this, &Form1::changeClicked);
    change->hide();
    barListProgress_ = new QProgressBar(this);
    barListProgress_->setObjectName(QStringLiteral("barListProgress"));
    barListProgress_->setFormat(QStringLiteral("Reading %v of %m"));
    barListProgress_->hide();

    auto* grids = new QHBoxLayout;
    grids->addWidget(frame1);
    grids->addWidget(paramGrid_, 1);
    auto* buttons = new QHBoxLayout;
    // The casts give the braced list a single element type, which could not be deduced from
    // buttons and a progress bar mixed.
    for (QWidget* w : {static_cast<QWidget*>(command1), static_cast<QWidget*>(displayButton_),
                       static_cast<QWidget*>(printLog), static_cast<QWidget*>(barListProgress_)})
        buttons->addWidget(w);
    buttons->addStretch();
    buttons->addWidget(change);
    buttons->addWidget(exit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grids, 1);
    layout->addLayout(buttons);
}

void Form1::load() {
    lists_ = BuildServiceLists();
    const int count = ServiceParamCount(lists_);
    // Slot and grid row differ by kServiceGridFirstRow throughout: with two hidden heading rows,
    // slot 0 is in row 2. The value cells stay empty until a read fills them.
    for (int slot = 0; slot < count; ++slot) {
        const ParamDef& param = lists_.ServiceParamList[slot];
        setCell(paramGrid_, slot + kServiceGridFirstRow, 0, QString::number(param.Number));
        paramGrid_->item(slot + kServiceGridFirstRow, 0)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        setCell(paramGrid_, slot + kServiceGridFirstRow, 1, param.Name);
    }
    // The scan writes the variables' names again with every pass; here they show which variables it reads
    // before it first runs.
    for (const DisplayRowDef& row : ServiceVariables(lists_))
        setCell(variableGrid_, row.GridRow, row.GridCol, row.Name);
    // The filled columns are wider than the empty ones, so the size hint has to be asked for
    // again.
    updateGeometry();
}

QSize Form1::sizeHint() const {
    const QSize hint = QWidget::sizeHint();
    // Both grids with their columns whole and room for about thirty parameter rows; on a smaller screen the
    // window is made smaller and the grids scroll.
    const int grids = GridWidth(variableGrid_) + GridWidth(paramGrid_) + hint.width() -
                      variableGrid_->sizeHint().width() - paramGrid_->sizeHint().width();
    const int rows = paramGrid_->verticalHeader()->defaultSectionSize() * 30;
    return {std::max(hint.width(), grids), std::max(hint.height(), rows)};
}

bool Form1::scanOn() const {
    return scanTimer_->isActive();
}

void Form1::setCell(QTableWidget* grid, int row, int column, const QString& text) {
    // A cell that was never filled has no item. The grid takes ownership of the new one, and later
    // texts reuse it, which keeps settings such as the number column's alignment.
    QTableWidgetItem* item = grid->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        grid->setItem(row, column, item);
    }
    item->setText(text);
    // A value wider than its column can still be read whole.
    if (column == kValueColumn)
        item->setToolTip(text);
}

void Form1::ReadServiceParam(qint32 number, qint32 slot) {
    // Checked before the slot is used as an index; a slot outside the list reads nothing.
    if (slot < 0 || slot >= ServiceLists::kParamSlots)
        return;
    const MeterWork::Scope operation(exit_.work());
    // A copy, so the number given here is used for this read without changing the list.
    ParamDef param = lists_.ServiceParamList[slot];
    param.Number = number;
    // The leading colons choose the free function; without them the name would find this member.
    const QString text =
        ::ReadServiceParam(ConfigMeter::from(ctx_, QStringLiteral("parameter list window")), param);
    setCell(paramGrid_, slot + kServiceGridFirstRow, kValueColumn, text);
}

void Form1::displayClicked() {
    if (listReading_ || exit_.requested())
        return;
    const MeterWork::Scope operation(exit_.work());
    // Set before the wait, while the button is still enabled and clicks can still arrive;
    // otherwise a second list read could start inside the first. ServiceListBusy is set only after
    // the wait.
    QScopedValueRollback<bool> reading(listReading_, true);
    // Also ends a scan pass that is under way further down the stack, because the pass checks the
    // timer before each variable.
    scanTimer_->stop();
    ctx_.link.WaitMs(kListWaitMs);
    ServiceListBusy = true;
    displayButton_->setEnabled(false);
    const int count = ServiceParamCount(lists_);
    barListProgress_->setRange(0, count);
    barListProgress_->setValue(0);
    barListProgress_->show();
    // An exit asked for during a read takes effect before the next parameter, so the rest of the
    // list is not read.
    for (int slot = 0; slot < count && !exit_.requested(); ++slot) {
        ReadServiceParam(lists_.ServiceParamList[slot].Number, slot);
        barListProgress_->setValue(slot + 1);
    }
    barListProgress_->hide();
    displayButton_->setEnabled(true);
    // The scan runs after a list read even if it was off before, unless an exit was asked for
    // meanwhile.
    if (!exit_.requested())
        scanTimer_->start();
    ServiceListBusy = false;
    if (!exit_.requested())
        ctx_.reads.RefreshUnitNames();
}

void Form1::scanToggled() {
    if (scanTimer_->isActive())
        scanTimer_->stop();
    else if (!exit_.requested())
        scanTimer_->start();
}

void Form1::scanTick() {
    // One pass at a time: the timer fires again inside a pass's reads, and that tick leaves it to the pass.
    if (scanBusy_ || exit_.requested())
        return;
    // Put back on every way out, including the break below, so the next tick can start a pass.
    QScopedValueRollback<bool> busy(scanBusy_, true);
    const MeterWork::Scope operation(exit_.work());
    const ConfigMeter meter = ConfigMeter::from(ctx_, QStringLiteral("parameter list window"));
    for (const DisplayRowDef& row : ServiceVariables(lists_)) {
        // Switched off (or a list read or a change begun) inside the pass: the rest waits for the next one.
        if (!scanTimer_->isActive() || exit_.requested())
            break;
        setCell(variableGrid_, row.GridRow, row.GridCol, row.Name);
        const ServiceVariableCells cells = ReadServiceVariable(meter, row);
        setCell(variableGrid_, cells.row, cells.valueColumn, cells.value);
    }
}

void Form1::gridClicked() {
    if (exit_.requested())
        return;
    // One scope covers the change and the refresh of the unit names, so the window's meter work
    // does not count as finished between them. The names are refreshed even when changeClicked
    // turned the click down.
    const MeterWork::Scope operation(exit_.work());
    changeClicked();
    if (!exit_.requested())
        ctx_.reads.RefreshUnitNames();
}

void Form1::changeClicked() {
    if (ServiceListBusy || listReading_ || exit_.requested() || paramGrid_->currentColumn() != kValueColumn)
        return;
    // Row and slot are settled before the wait and the prompt, so a selection that moves in the
    // meantime cannot send the value to another parameter.
    const int row = paramGrid_->currentRow();
    const std::optional<int> slot = ServiceSlotAtRow(lists_, row);
    if (!slot)
        return;
    const MeterWork::Scope operation(exit_.work());
    scanTimer_->stop();
    ctx_.link.WaitMs(kChangeWaitMs);
    scanTimer_->stop(); // a list read inside the wait starts the scan when it ends
    const QString typed = ctx_.prompter.input(QStringLiteral("Enter Value"), QStringLiteral("ALV7300View"));
    // An empty entry, an exit or a value that fails the check ends the change before the cell or
    // the meter is touched.
    if (typed.isEmpty() || exit_.requested() || !CheckTypedForMeter(typed, ctx_.prompter))
        return;
    setCell(paramGrid_, row, kValueColumn, typed);
    const qint32 number = lists_.ServiceParamList[*slot].Number;
    WriteServiceParam(ConfigMeter::from(ctx_, QStringLiteral("parameter list window")), number, typed);
    // Replaces the typed text in the cell with what the meter now holds, since a write is not
    // confirmed by its echo.
    ReadServiceParam(number, *slot);
    if (!exit_.requested())
        scanTimer_->start();
}

void Form1::printLogClicked() {
    SaveCommLog(ctx_.link.CommLog(), ctx_.prompter);
}

void Form1::exitClicked() {
    // Goes on only when the request is accepted, so the steps below are not repeated for an exit
    // that is refused.
    if (!exit_.request())
        return;
    scanTimer_->stop();
    // The window disappears at once, but the object has to stay: a list read or a scan pass may
    // still be running beneath this call and will use its members when it resumes.
    hide();
    exit_.unloadWhenIdle();
}

void Form1::unload() {
    // Writes still waiting for a read-back go on record before the window goes, as it will make no
    // further reads.
    FinishWriteRecords(ctx_);
    emit unloaded();
    // Deletion waits for the event loop, so code of this window that is still on the stack can
    // return first.
    deleteLater();
}

void Form1::closeEvent(QCloseEvent* event) {
    // Keeps Qt from closing the window by itself, so the title bar's close takes the same path as
    // the Exit button.
    event->ignore();
    exitClicked();
}
