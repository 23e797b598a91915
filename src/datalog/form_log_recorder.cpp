/*
 * Shows the data logger's window: the file, the parameters and sample time to log, their live
 * values and the latest logged lines. The constructor builds the widgets and connects them to the
 * run; load() then fills them from the shared state and settings and starts the one-second
 * refresh. User choices go into ctx_.dataLog and run_, and the run's signals bring its state and
 * text back. While the window is loaded it takes the readings in place of the run. A refresh can
 * be interrupted by other events while it waits for the meter, so gridBusy_, closing_ and
 * closeReady_ put off a close until it has ended.
 */
#include "datalog/form_log_recorder.h"

#include "context/app_context.h"
#include "datalog/data_log_format.h"
#include "datalog/data_log_run.h"
#include "datalog/data_log_settings.h"
#include "datalog/log_grid.h"
#include "main/form_main.h"
#include "platform/prompter.h"
#include "platform/widget_keyboard.h"
#include "platform/widget_placement.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableWidget>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kStartCaption = QStringLiteral("St&art Data Logging");
const QString kStopCaption = QStringLiteral("St&op Data Logging");
const QString kNotExcelText = QStringLiteral("Log Filename needs to be an Excel type");

// The window's texts are drawn a little larger than the program's default font, its status larger still.
constexpr double kButtonFontScale = 9.6 / 8.25;
constexpr double kStatusFontScale = 13.2 / 8.25;

// The last entry is the number of columns, so a new column goes before it.
enum GridColumn { kIndexColumn, kNameColumn, kValueColumn, kGridColumns };

QGroupBox* Frame(const QString& name, const QString& title, QWidget* parent) {
    auto* frame = new QGroupBox(title, parent);
    frame->setObjectName(name);
    return frame;
}

// Fills the list from 00 up to and including last, so that an entry's index is its value. The
// sample time is read and set through currentIndex() and relies on this.
QComboBox* TwoDigitList(const QString& name, int last, QWidget* parent) {
    auto* list = new QComboBox(parent);
    list->setObjectName(name);
    for (int i = 0; i <= last; ++i)
        list->addItem(QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')));
    // Long enough to show a whole hour's minutes without much scrolling.
    list->setMaxVisibleItems(16);
    return list;
}

void SetCell(QTableWidget& grid, int row, int column, const QString& text) {
    QTableWidgetItem* item = grid.item(row, column);
    if (!item) {
        // Cells start without an item, and clearContents() removes those there are, so one is made
        // on demand; the grid then owns it.
        item = new QTableWidgetItem;
        grid.setItem(row, column, item);
    }
    item->setText(text);
}

QString CellText(const QTableWidget& grid, int row, int column) {
    const QTableWidgetItem* item = grid.item(row, column);
    return item ? item->text() : QString();
}

// Multiplies the font the widget has now, so a second call would enlarge it again. Texts measured
// for a minimum width must be measured after this. Bold is cleared unless asked for.
void ScaleFont(QWidget& widget, double scale, bool bold = false) {
    QFont font = widget.font();
    font.setPointSizeF(font.pointSizeF() * scale);
    font.setBold(bold);
    widget.setFont(font);
}

} // namespace

Form_log_recorder::Form_log_recorder(AppContext& context, DataLogRun& run, QWidget* parent)
    : QWidget(parent), ctx_(context), run_(run) {
    setObjectName(QStringLiteral("Form_log_recorder"));
    // An accepted close also deletes the window, so closeEvent() has to refuse while
    // UpdateLogGrid() is still on the stack.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(Form_main::MainCaption());
    buildLayout();

    tmrUpdateGrid_ = new QTimer(this);
    tmrUpdateGrid_->setObjectName(QStringLiteral("tmrUpdateGrid"));
    // Both timers are only set up here: load() starts this one, and readyToClose() starts the
    // other when a close has to wait.
    tmrUpdateGrid_->setInterval(1000);
    connect(tmrUpdateGrid_, &QTimer::timeout, this, &Form_log_recorder::gridTick);
    tmrShutDown_ = new QTimer(this);
    tmrShutDown_->setObjectName(QStringLiteral("tmrShutDown"));
    tmrShutDown_->setInterval(1000);
    connect(tmrShutDown_, &QTimer::timeout, this, &Form_log_recorder::shutDownTick);

    connect(&run_, &DataLogRun::loggingChanged, this, &Form_log_recorder::showLogging);
    connect(&run_, &DataLogRun::textChanged, this, &Form_log_recorder::showLogText);
}

Form_log_recorder::~Form_log_recorder() {
    // The run takes the readings again as soon as no window shows them.
    if (windowReads_)
        run_.setWindowReads(false);
}

QWidget* Form_log_recorder::buildFileFrame() {
    QGroupBox* frame = Frame(QStringLiteral("Frame1"), QStringLiteral("Excel Filename"), this);
    frame->setProperty("index", 1);
    commandFileSelect_ = new QPushButton(QStringLiteral("Select"), frame);
    commandFileSelect_->setObjectName(QStringLiteral("Command_excel_file_select"));
    connect(commandFileSelect_, &QPushButton::clicked, this, &Form_log_recorder::fileSelectClicked);

    txtFileName_ = new QPlainTextEdit(frame);
    txtFileName_->setObjectName(QStringLiteral("txtDataLogFilename"));
    txtFileName_->setReadOnly(true);
    txtFileName_->setFocusPolicy(Qt::NoFocus);
    txtFileName_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    txtFileName_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    txtFileName_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScaleFont(*txtFileName_, kButtonFontScale);
    // Shown, not typed: the box has the face of the window, and a long path wraps onto a second line.
    QPalette face = txtFileName_->palette();
    // A read-only text box is painted with the Base colour, so that role takes the button colour.
    face.setColor(QPalette::Base, face.color(QPalette::Button));
    txtFileName_->setPalette(face);
    const QFontMetrics metrics(txtFileName_->font());
    txtFileName_->setFixedHeight(metrics.lineSpacing() * 2 + 2 * txtFileName_->frameWidth() +
                                 int(txtFileName_->document()->documentMargin() * 2));
    txtFileName_->setMinimumWidth(metrics.averageCharWidth() * 48);

    auto* layout = new QHBoxLayout(frame);
    layout->addWidget(commandFileSelect_, 0, Qt::AlignVCenter);
    layout->addWidget(txtFileName_, 1);
    return frame;
}

QWidget* Form_log_recorder::buildSampleTimeFrame() {
    QGroupBox* frame = Frame(QStringLiteral("Frame5"), QStringLiteral("Sample Time"), this);
    // The ranges match the limits in SplitSampleTime: the longest time, 90060 s, shows as 24, 60
    // and 60. A shorter list would have no entry for some of the values load() selects.
    comboHr_ = TwoDigitList(QStringLiteral("Combo_hr"), 24, frame);
    comboMin_ = TwoDigitList(QStringLiteral("Combo_min"), 60, frame);
    comboSec_ = TwoDigitList(QStringLiteral("Combo_sec"), 60, frame);
    // The flag tells sampleTimeChosen() which list changed, as a total of zero is corrected for
    // the seconds list alone.
    connect(comboHr_, &QComboBox::currentIndexChanged, this, [this] { sampleTimeChosen(false); });
    connect(comboMin_, &QComboBox::currentIndexChanged, this, [this] { sampleTimeChosen(false); });
    connect(comboSec_, &QComboBox::currentIndexChanged, this, [this] { sampleTimeChosen(true); });

    auto* layout = new QGridLayout(frame);
    const std::pair<const char*, QComboBox*> columns[] = {
        {"Hrs", comboHr_}, {"Min", comboMin_}, {"Sec", comboSec_}};
    int column = 0;
    for (const auto& [caption, list] : columns) {
        auto* label = new QLabel(QString::fromLatin1(caption), frame);
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label, 0, column);
        layout->addWidget(list, 1, column);
        ++column;
    }
    return frame;
}

QWidget* Form_log_recorder::buildBottomRow() {
    lblStatus_ = new QLabel(QStringLiteral("Logging: Off"), this);
    lblStatus_->setObjectName(QStringLiteral("lblStatus"));
    lblStatus_->setAlignment(Qt::AlignCenter);
    ScaleFont(*lblStatus_, kStatusFontScale, true);
    // Room for the longer of the two texts, so the buttons beside it do not move when it changes.
    lblStatus_->setMinimumWidth(lblStatus_->fontMetrics().horizontalAdvance(QStringLiteral("Logging: Off")) +
                                lblStatus_->fontMetrics().averageCharWidth() * 2);

    btnEnable_ = new QPushButton(kStartCaption, this);
    btnEnable_->setObjectName(QStringLiteral("btnDataLogEnable"));
    ScaleFont(*btnEnable_, kButtonFontScale);
    // Measured with the longer of the two captions, so the button keeps its width when
    // showLogging() swaps them. It comes after ScaleFont(), whose larger font needs more room.
    btnEnable_->setMinimumWidth(
        btnEnable_->fontMetrics().horizontalAdvance(QStringLiteral("  Stop Data Logging  ")));
    connect(btnEnable_, &QPushButton::clicked, this, &Form_log_recorder::enableClicked);

    commandExit_ = new QPushButton(QStringLiteral("E&xit"), this);
    commandExit_->setObjectName(QStringLiteral("Command_exit"));
    ScaleFont(*commandExit_, kButtonFontScale);
    connect(commandExit_, &QPushButton::clicked, this, &Form_log_recorder::exitClicked);
    CloseWithEscape(this, commandExit_);

    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lblStatus_, 1);
    layout->addWidget(btnEnable_);
    layout->addWidget(commandExit_);
    for (QPushButton* button : {btnEnable_, commandExit_})
        button->setMinimumHeight(button->sizeHint().height() * 3 / 2);
    return row;
}

void Form_log_recorder::buildLayout() {
    // Made in the order of the window from top to bottom, which is also the order of the Tab key.
    QWidget* fileFrame = buildFileFrame();
    // The group boxes are children of the window at first; adding their layouts to content_ below
    // moves them into it, and so into the scrolling part.
    QGroupBox* gridFrame = Frame(QStringLiteral("Frame2"), QStringLiteral("Data Selected"), this);
    grid_ = new QTableWidget(0, kGridColumns, gridFrame);
    grid_->setObjectName(QStringLiteral("MSFlexGrid1"));
    grid_->setAccessibleName(gridFrame->title());
    grid_->setHorizontalHeaderLabels(
        {QStringLiteral("Index"), QStringLiteral("Name"), QStringLiteral("Value")});
    grid_->verticalHeader()->hide();
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionMode(QAbstractItemView::NoSelection);
    grid_->setFocusPolicy(Qt::NoFocus);
    grid_->setWordWrap(false);
    QHeaderView* header = grid_->horizontalHeader();
    header->setSectionResizeMode(kIndexColumn, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(kNameColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(kValueColumn, QHeaderView::Fixed);
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 8);
    const int charWidth = grid_->fontMetrics().averageCharWidth();
    grid_->setColumnWidth(kValueColumn, charWidth * 12);
    // Every loggable parameter fits without scrolling, its heading and its value beside it.
    grid_->setMinimumWidth(charWidth * 44);
    // Adds up the header, one default-height row for each of kMaxSelection parameters, and the
    // frame's two edges. The default row height has to be set before this.
    grid_->setMinimumHeight(header->sizeHint().height() +
                            grid_->verticalHeader()->defaultSectionSize() * DataLogShared::kMaxSelection +
                            2 * grid_->frameWidth());
    auto* gridLayout = new QVBoxLayout(gridFrame);
    gridLayout->addWidget(grid_);

    QGroupBox* listFrame = Frame(QStringLiteral("Frame3"), QStringLiteral("Data Selection"), this);
    lstParms_ = new QListWidget(listFrame);
    lstParms_->setObjectName(QStringLiteral("lstParms"));
    lstParms_->setAccessibleName(listFrame->title());
    ShowFocusFrame(lstParms_);
    // Each click switches one entry on or off and leaves the others, so several parameters can be
    // picked without a modifier key.
    lstParms_->setSelectionMode(QAbstractItemView::MultiSelection);
    connect(lstParms_, &QListWidget::itemSelectionChanged, this, &Form_log_recorder::selectionClicked);
    auto* listLayout = new QVBoxLayout(listFrame);
    listLayout->addWidget(lstParms_);

    QGroupBox* logFrame = Frame(QStringLiteral("Frame4"), QStringLiteral("Data logged"), this);
    textLog_ = new QPlainTextEdit(logFrame);
    textLog_->setObjectName(QStringLiteral("Text_log"));
    ShowFocusFrame(textLog_);
    textLog_->setReadOnly(true);
    textLog_->setLineWrapMode(QPlainTextEdit::NoWrap);
    textLog_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    const QFontMetrics fixed(textLog_->font());
    // The eight lines the log keeps, and a time stamp with three values across.
    textLog_->setMinimumHeight(fixed.lineSpacing() * 8 +
                               textLog_->horizontalScrollBar()->sizeHint().height() +
                               int(textLog_->document()->documentMargin() * 2) + 2 * textLog_->frameWidth());
    textLog_->setMinimumWidth(fixed.horizontalAdvance(QLatin1Char('0')) * 52);
    auto* logLayout = new QVBoxLayout(logFrame);
    logLayout->addWidget(textLog_);

    auto* middle = new QHBoxLayout;
    // The stretch factors matter only in proportion: 3735 to 3495 gives the grid about 52 percent
    // of the width, as far as the minimum widths allow.
    middle->addWidget(gridFrame, 3735);
    middle->addWidget(listFrame, 3495);
    auto* sampleColumn = new QVBoxLayout;
    // One part of the spare height goes above the sample time and two below, so it sits a little
    // above the middle.
    sampleColumn->addStretch(1);
    sampleColumn->addWidget(buildSampleTimeFrame());
    sampleColumn->addStretch(2);
    auto* lower = new QHBoxLayout;
    lower->addWidget(logFrame, 5892);
    lower->addLayout(sampleColumn, 2295);

    content_ = new QWidget(this);
    auto* contentLayout = new QVBoxLayout(content_);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->addWidget(fileFrame);
    contentLayout->addLayout(middle, 1);
    contentLayout->addLayout(lower, 1);
    // The state of logging and the buttons stay in sight below what scrolls.
    QScrollArea* scroll = ScrolledWhenSmall(this, content_, QStringLiteral("logScroll"));
    bottomRow_ = buildBottomRow();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scroll, 1);
    layout->addWidget(bottomRow_);
}

// Adds up the wanted size from the parts, because a scroll area's own hint does not have to cover
// all its content. For a content height of 700, spacing 6, a bottom row of 40 and margins of 9 and
// 9, the height wanted is 764; with 720 available, the scroll bar's width is added.
void Form_log_recorder::fitToScreen() {
    const QMargins margins = layout()->contentsMargins();
    QSize wanted(content_->sizeHint().width() + margins.left() + margins.right(),
                 content_->sizeHint().height() + layout()->spacing() + bottomRow_->sizeHint().height() +
                     margins.top() + margins.bottom());
    // A window that scrolls up and down keeps its width beside the scroll bar.
    if (const QRect room = RoomOnScreen(*this); wanted.height() > room.height() && !room.isEmpty())
        wanted.rwidth() += style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    FitToScreen(*this, wanted);
}

void Form_log_recorder::load() {
    // Filling the lists sends the same signals as a user's choice. While this is set,
    // selectionClicked() and sampleTimeChosen() return at once; otherwise each restored entry
    // would change the selection half-way and make the run start a new block.
    loading_ = true;
    setWindowTitle(Form_main::MainCaption());
    // During a run the window shows the run's file; otherwise the one kept for the next run.
    if (!ctx_.dataLog.LoggingOn)
        ctx_.dataLog.LogFileName = StoredLogFileName(ctx_.settings);
    txtFileName_->setPlainText(ctx_.dataLog.LogFileName);
    txtFileName_->setToolTip(ctx_.dataLog.LogFileName);

    grid_->clearContents();
    grid_->setRowCount(0);
    showGridRows();
    showLogging(run_.logging());

    lstParms_->clear();
    for (const qint16 number : ctx_.catalogue.LoggableParams) {
        // A number the catalogue does not know is listed by the number itself, so it can still be
        // seen and deselected.
        const ParamDef* def = ctx_.catalogue.param(number);
        auto* item = new QListWidgetItem(def ? def->Name : QString::number(number), lstParms_);
        // Selections are read back from this number and not from the text, so names need not be
        // unique.
        item->setData(Qt::UserRole, int(number));
        item->setSelected(ctx_.dataLog.LogSelection.contains(number));
    }
    showLogText(LogText(ctx_.dataLog));

    // During a run the lists show the sample time in force, which may not have been kept yet.
    const SampleTimeParts parts =
        SplitSampleTime(run_.logging() ? run_.sampleSeconds() : StoredSampleSeconds(ctx_.settings));
    comboHr_->setCurrentIndex(parts.hours);
    comboMin_->setCurrentIndex(parts.minutes);
    comboSec_->setCurrentIndex(parts.seconds);
    // Cleared before the next call, which would otherwise do nothing. That call passes the three
    // lists on once as a whole, and turns a stored time of 0 into 1 second.
    loading_ = false;
    sampleTimeChosen(true);
    // The list would otherwise take the focus and mark its first entry, which looks selected.
    btnEnable_->setFocus();

    // load() can run again on an open window; the flag keeps the run from being told twice, and
    // lets the close know that there is something to hand back.
    if (!windowReads_) {
        run_.setWindowReads(true);
        windowReads_ = true;
    }
    tmrUpdateGrid_->start();
}

// Matches the rows to the selection without reading the meter. A different number of rows clears
// the whole grid; with the same number, rows whose parameter stayed keep their value. Going from
// 12, 30 to 12, 31 empties the value in the second row alone. The old index has to be compared
// before it is overwritten.
void Form_log_recorder::showGridRows() {
    const QList<int>& selection = ctx_.dataLog.LogSelection;
    if (grid_->rowCount() != selection.size()) {
        grid_->clearContents();
        grid_->setRowCount(int(selection.size()));
    }
    for (int r = 0; r < grid_->rowCount(); ++r) {
        const QString number = QString::number(selection[r]);
        // A value shown under another parameter's name would be a wrong reading.
        if (CellText(*grid_, r, kIndexColumn) != number)
            SetCell(*grid_, r, kValueColumn, QString());
        SetCell(*grid_, r, kIndexColumn, number);
        // Written on each call even when the parameter is the same, since the heading also depends
        // on the meter's units.
        SetCell(*grid_, r, kNameColumn, LogHeading(ctx_.catalogue, ctx_.reads.units(), selection[r]));
    }
}

// Brings the rows up to date, reads the values, then brings the rows up to date again before
// filling them in. closing_ is passed as a function, so a close asked for during the readings is
// seen with its current value.
void Form_log_recorder::UpdateLogGrid() {
    showGridRows();
    const QList<LogGridLine> lines = ReadLogGrid(
        ctx_.dataLog, [this](int number) { return ctx_.reads.ReadParamValue(number); },
        [this] { return closing_; });
    // The selection may have changed while the meter answered; only rows still showing their parameter
    // take a value.
    showGridRows();
    for (int r = 0; r < int(lines.size()) && r < grid_->rowCount(); ++r)
        if (lines[r].shown && CellText(*grid_, r, kIndexColumn) == QString::number(lines[r].number))
            SetCell(*grid_, r, kValueColumn, LogGridValueText(*lines[r].shown));
}

// Sets every control that depends on logging from the one flag. It is called on the run's signal,
// on load and after a click on the button, so it has to give the same result when repeated.
void Form_log_recorder::showLogging(bool on) {
    btnEnable_->setText(on ? kStopCaption : kStartCaption);
    lblStatus_->setText(on ? QStringLiteral("Logging: On") : QStringLiteral("Logging: Off"));
    commandExit_->setEnabled(!on);
    // The run keeps the file it was checked for, and the sample time it started with: a time changed
    // meanwhile (0 among them) would take effect in the middle of the run's rows.
    commandFileSelect_->setEnabled(!on);
    for (QComboBox* list : {comboHr_, comboMin_, comboSec_})
        list->setEnabled(!on);
    if (on) {
        txtFileName_->setPlainText(ctx_.dataLog.LogFileName);
        txtFileName_->setToolTip(ctx_.dataLog.LogFileName);
    }
}

void Form_log_recorder::showLogText(const QString& text) {
    QString shown = text;
    // Done before the line ends are cut: in "a\r\nb\r\n" the loop would otherwise remove the last
    // "\n" and stop at the "\r".
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // The line being filled next is empty; shown, it would push the oldest line out of sight.
    while (shown.endsWith(u'\n'))
        shown.chop(1);
    textLog_->setPlainText(shown);
}

void Form_log_recorder::sampleTimeChosen(bool secondsList) {
    if (loading_)
        return;
    SampleTimeParts parts{comboHr_->currentIndex(), comboMin_->currentIndex(), comboSec_->currentIndex()};
    // The seconds list cannot bring the time to zero; the other two can, and starting then says so.
    if (secondsList && SampleSecondsOf(parts) == 0) {
        // Setting the index would send currentIndexChanged and enter this method again; with the
        // signal held back, the run gets the corrected time once, from the call below.
        const QSignalBlocker quiet(comboSec_);
        comboSec_->setCurrentIndex(1);
        parts.seconds = 1;
    }
    // With 0 h, 1 min and 0 s, setting the minutes to 0 passes 0 on, whereas setting 5 s to 0 with
    // the other lists at zero passes 1.
    sampleSeconds_ = SampleSecondsOf(parts);
    run_.setSampleSeconds(sampleSeconds_);
}

void Form_log_recorder::fileSelectClicked() {
    const QString chosen = ctx_.prompter.chooseFile(ctx_.dataLog.LogFileName);
    // An empty name means that nothing was chosen, and the present file stays. A name without
    // ".xl" is refused before anything is changed.
    if (chosen.isEmpty())
        return;
    if (!IsSpreadsheetName(chosen)) {
        ctx_.prompter.message(kNotExcelText, kAppTitle, PromptButtons::Ok);
        return;
    }
    ctx_.dataLog.LogFileName = chosen;
    txtFileName_->setPlainText(chosen);
    txtFileName_->setToolTip(chosen);
    // The file name is kept at once, however the window is closed later; the sample time is kept
    // only when the window is left through Exit.
    StoreLogFileName(ctx_.settings, chosen);
}

void Form_log_recorder::selectionClicked() {
    if (loading_)
        return;
    // Built anew from the whole list, so the numbers come in the list's order and not in the order
    // of the clicks.
    QList<int> numbers;
    for (int i = 0; i < lstParms_->count(); ++i)
        if (lstParms_->item(i)->isSelected())
            numbers << lstParms_->item(i)->data(Qt::UserRole).toInt();
    ctx_.dataLog.select(numbers);
    // Told after the shared selection is set, so that the run's next tick finds the new
    // parameters. The grid is then redrawn from that shared selection, not from the local list.
    run_.selectionChanged();
    showGridRows();
}

void Form_log_recorder::enableClicked() {
    if (run_.logging()) {
        run_.stop();
    } else {
        // Taken straight from the lists, so a total of zero reaches the run's start checks.
        sampleSeconds_ =
            SampleSecondsOf({comboHr_->currentIndex(), comboMin_->currentIndex(), comboSec_->currentIndex()});
        run_.start(txtFileName_->toPlainText(), sampleSeconds_);
    }
    // Asks the run for its state instead of assuming success, since start() can fail its checks
    // and leave logging off.
    showLogging(run_.logging());
}

void Form_log_recorder::exitClicked() {
    // The button is disabled during a run, but the rule is held here as well for a call that does
    // not come from a click.
    if (run_.logging())
        return;
    // Set before close(), which can reach finishClose() before it returns. Closing the window in
    // another way leaves this false, and the stored sample time is not changed.
    storeOnClose_ = true;
    close();
}

void Form_log_recorder::closeEvent(QCloseEvent* event) {
    // A refresh waiting for the meter finishes first; the run, if any, goes on without the window.
    if (!readyToClose()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

// Answers whether the window may close now. With no refresh running, the first call finishes and
// returns true. During a refresh it sets closing_, starts tmrShutDown_ and returns false, as do
// further calls until the refresh has ended; shutDownTick() then finishes and closes again, and
// closeReady_ lets that close through.
bool Form_log_recorder::readyToClose() {
    if (closeReady_)
        return true;
    // Entered on the first request alone, so closing again while waiting does not restart the
    // timer and put off its tick.
    if (!closing_) {
        closing_ = true;
        if (gridBusy_)
            tmrShutDown_->start();
    }
    if (gridBusy_)
        return false;
    finishClose();
    return true;
}

// Ends the window's work once: the timers stop, the sample time is stored if Exit was used, and
// the readings go back to the run. It must not run during a refresh, as the window and the run
// could then both be reading.
void Form_log_recorder::finishClose() {
    tmrUpdateGrid_->stop();
    tmrShutDown_->stop();
    if (storeOnClose_)
        StoreSampleSeconds(ctx_.settings, sampleSeconds_);
    if (windowReads_) {
        run_.setWindowReads(false);
        windowReads_ = false;
    }
    // Set last, so a later close passes readyToClose() without storing or handing back a second
    // time.
    closeReady_ = true;
}

void Form_log_recorder::gridTick() {
    // The timer fires again while a refresh waits for the meter; one refresh at a time.
    if (gridBusy_)
        return;
    if (!closing_) {
        // Set around the whole refresh, including its waits for the meter, because both the next
        // tick and a close look at it.
        gridBusy_ = true;
        UpdateLogGrid();
        gridBusy_ = false;
    }
    // Tested again because a close may have been asked for during the refresh above; no further
    // refresh is then wanted.
    if (closing_)
        tmrUpdateGrid_->stop();
}

// Carries out a close that had to wait, checking each second whether the refresh has ended.
// finishClose() comes first: it stops this timer and sets closeReady_, so closeEvent() accepts the
// close() that follows.
void Form_log_recorder::shutDownTick() {
    if (gridBusy_)
        return;
    finishClose();
    close();
}
