#include "verify/form_cal.h"

#include "context/app_context.h"
#include "platform/printer.h"
#include "platform/prompter.h"
#include "platform/widget_keyboard.h"
#include "verify/widget_kfactor_print.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kColumnWidth = 167; // 2500 twips

} // namespace

Form_cal::Form_cal(AppContext& context, Printer& printer, QWidget* parent)
    : QWidget(parent), ctx_(context), printer_(printer) {
    setObjectName(QStringLiteral("Form_cal"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("K factor curve data"));
    buildLayout();
}

Form_cal::~Form_cal() = default;

void Form_cal::buildLayout() {
    grid_ = new QTableWidget(kCurvePoints, kCurveColumns, this);
    grid_->setObjectName(QStringLiteral("MSFlexGrid1"));
    grid_->setAccessibleName(QStringLiteral("K factor curve points"));
    ShowFocusFrame(grid_);
    grid_->verticalHeader()->hide();
    // The points share the height the window has, down to a row the text just fits; only below that does
    // the grid scroll.
    grid_->verticalHeader()->setMinimumSectionSize(grid_->fontMetrics().height() + 4);
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Cells change only through the meter: a click asks for the new value.
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->horizontalHeader()->setSectionsClickable(false);
    grid_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grid_->setToolTip(QStringLiteral("Click a cell to change the point's velocity, correction or flow"));
    for (int r = 0; r < kCurvePoints; ++r)
        for (int c = 0; c < kCurveColumns; ++c)
            grid_->setItem(r, c, new QTableWidgetItem);
    connect(grid_, &QTableWidget::cellClicked, this,
            [this](int row, int column) { editCell(row + 1, column); });
    ClickCellsWithKeys(grid_);

    auto* note = new QLabel(
        QStringLiteral(
            "Note:  A zero velocity value is taken as the end of the table except for the first point"),
        this);
    note->setObjectName(QStringLiteral("Label1"));
    note->setWordWrap(true);

    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("curveProgress"));
    progress_->setRange(0, kCurvePoints);
    progress_->setFormat(QStringLiteral("Reading point %v of %m"));
    progress_->hide();

    commandPrint_ = new QPushButton(QStringLiteral("Print Form"), this);
    commandPrint_->setObjectName(QStringLiteral("Command_print"));
    connect(commandPrint_, &QPushButton::clicked, this, &Form_cal::printClicked);
    auto* exit = new QPushButton(QStringLiteral("Exit"), this);
    exit->setObjectName(QStringLiteral("Command_exit"));
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    CloseWithEscape(this, exit);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(commandPrint_);
    buttons->addStretch();
    buttons->addWidget(exit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_, 1);
    layout->addWidget(note);
    layout->addWidget(progress_);
    layout->addLayout(buttons);
}

void Form_cal::load() {
    for (int c = 0; c < kCurveColumns; ++c) {
        grid_->setColumnWidth(c, kColumnWidth);
        grid_->setHorizontalHeaderItem(c, new QTableWidgetItem(CurveHeader(c)));
    }
    // The three columns side by side, with room for the scroll bar a small screen brings.
    grid_->setMinimumWidth(kCurveColumns * kColumnWidth + 2 * grid_->frameWidth() +
                           grid_->verticalScrollBar()->sizeHint().width());
    RefreshCurve();
}

QSize Form_cal::sizeHint() const {
    // Room for every point at a comfortable row height; a smaller screen gets narrower rows first.
    const int row = grid_->fontMetrics().height() + 10;
    const int fullGrid =
        grid_->horizontalHeader()->sizeHint().height() + kCurvePoints * row + 2 * grid_->frameWidth();
    const QSize hint = QWidget::sizeHint();
    return {hint.width(), hint.height() - grid_->sizeHint().height() + fullGrid};
}

void Form_cal::RefreshCurve() {
    if (work_.busy())
        return;
    const MeterWork::Scope operation(work_);
    progress_->setValue(0);
    progress_->show();
    commandPrint_->setEnabled(false);
    // A close asked for while the points are read stops the reading after the point in hand.
    table_ = ReadCurve(ctx_.link, [this](int done) {
        progress_->setValue(done);
        return !closePending_;
    });
    progress_->hide();
    commandPrint_->setEnabled(true);
    showTable();
}

void Form_cal::showTable() {
    grid_->horizontalHeaderItem(2)->setText(table_.header[2]);
    for (int r = 0; r < kCurvePoints; ++r)
        for (int c = 0; c < kCurveColumns; ++c)
            grid_->item(r, c)->setText(table_.cells[static_cast<size_t>(r)][static_cast<size_t>(c)]);
}

void Form_cal::editCell(int row, int column) {
    const std::optional<int> parameter = CurveCellParameter(row, column);
    if (!parameter || work_.busy() || closePending_)
        return;
    std::optional<CurveEntry> entry;
    {
        const MeterWork::Scope operation(work_);
        const CurvePrompt prompt = CurveCellPrompt(column);
        entry = CurveEntryFor(column, ctx_.prompter.input(prompt.prompt, prompt.title), table_.setup);
        if (entry->outcome == CurveEntry::Outcome::Refused)
            ctx_.prompter.message(entry->message, kAppTitle, PromptButtons::Ok, PromptIcon::Warning);
        if (entry->outcome != CurveEntry::Outcome::Send)
            return;
        std::ignore = WriteCurveValue(ctx_.link, *parameter, entry->text,
                                      WriteRecording::from(ctx_, QStringLiteral("K factor curve window")));
    }
    // The grid shows the point as the meter now holds it, whether it took the value or not.
    if (!closePending_)
        RefreshCurve();
}

void Form_cal::printClicked() {
    if (work_.busy())
        return;
    const QString problem = printer_.print(CurvePrintImage(table_), {}, windowTitle());
    if (!problem.isEmpty())
        ctx_.prompter.message(problem, kAppTitle, PromptButtons::Ok, PromptIcon::Warning);
}

void Form_cal::finishOperation() {
    if (closePending_)
        QTimer::singleShot(0, this, &QWidget::close);
}

void Form_cal::closeEvent(QCloseEvent* event) {
    if (work_.busy()) {
        // The read or write in hand ends first; its handler is still on the stack.
        closePending_ = true;
        event->ignore();
        return;
    }
    event->accept();
}
