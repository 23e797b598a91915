#include "trend/form_chart.h"

#include "platform/widget_keyboard.h"
#include "trend/chart_setup.h"
#include "trend/chart_twins.h"
#include "trend/widget_trend_chart.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// The window's design is in twips: 15 to a pixel on a 96 dpi screen.
constexpr int kTwipsPerPixel = 15;

int Pixels(int twips) {
    return twips / kTwipsPerPixel;
}

QLabel* Label(const QString& text, const char* name, int index, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    if (index >= 0)
        label->setProperty("index", index); // a member of a control array
    return label;
}

// A caption over its control, as the setup bar shows each of its choices.
// The caption above its control, and its name for a screen reader.
QVBoxLayout* Captioned(QLabel* caption, QWidget* control) {
    caption->setBuddy(control);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    column->addWidget(caption);
    column->addWidget(control);
    return column;
}

// What the window system draws around a top-level window. A window shown for the first time has none
// yet, so it borrows that of a window already on the screen: its title bar then counts into the place
// it is given, as the others' do.
QMargins Decoration(const QWidget* window) {
    auto of = [](const QWidget* w) {
        const QRect frame = w->frameGeometry();
        const QRect inner = w->geometry();
        return QMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                        frame.bottom() - inner.bottom());
    };
    if (window->isVisible())
        return of(window);
    for (const QWidget* other : QApplication::topLevelWidgets())
        if (other != window && other->isVisible() && other->isWindow() && !of(other).isNull())
            return of(other);
    return QMargins();
}

} // namespace

ChartWindow::ChartWindow(const ChartTwin& twin, TrendEngine& trends, SettingsStore& settings,
                         const Clock& clock, MainTrendAccess& mainTrends, QWidget* parent)
    : QWidget(parent, Qt::Window) {
    setObjectName(twin.objectName);
    setWindowTitle(twin.caption);
    setAttribute(Qt::WA_DeleteOnClose);
    CloseWithEscape(this);

    chartSetup_ = new TrendChartView(this);
    chartSetup_->setObjectName(QStringLiteral("chartSetup"));
    setup_ = std::make_unique<ChartSetup>(twin, trends, settings, clock, mainTrends, chartSetup_->trend());

    frame1_ = new QGroupBox(twin.setupCaption, this);
    frame1_->setObjectName(QStringLiteral("Frame1"));
    frame1_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    choices_ = buildChoices();
    scaleFrames_ = buildScaleFrames();
    setupBar_ = new QGridLayout(frame1_);
    setupBar_->setContentsMargins(8, 4, 8, 6);
    setupBar_->setHorizontalSpacing(12);
    setupBar_->setVerticalSpacing(4);
    setupBar_->addWidget(choices_, 0, 0);

    lblXAxis_ = new QLabel(this);
    lblXAxis_->setObjectName(QStringLiteral("lbl_XAxis"));
    lblXAxis_->setAlignment(Qt::AlignCenter);
    QFont axisFont = lblXAxis_->font();
    axisFont.setPointSizeF(9.6);
    lblXAxis_->setFont(axisFont);

    tmrShutDown_ = new QTimer(this);
    tmrShutDown_->setObjectName(QStringLiteral("tmrShutDown"));
    tmrShutDown_->setInterval(200);
    connect(tmrShutDown_, &QTimer::timeout, this, &ChartWindow::shutDownTick);

    // The setup bar keeps its size, centred on a wide window; the chart takes all the room left.
    auto* barRow = new QHBoxLayout;
    barRow->addStretch();
    barRow->addWidget(frame1_);
    barRow->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(Pixels(120), 0, Pixels(120), Pixels(120));
    layout->setSpacing(4);
    layout->addLayout(barRow);
    layout->addWidget(chartSetup_, 1);
    layout->addWidget(lblXAxis_);
    // Bold frame captions, on the setup bar alone: a style sheet above the chart would slow its repaints.
    frame1_->setStyleSheet(QStringLiteral("QGroupBox { font-weight: bold; }"));
    // The least size is that of the setup bar in two rows over the chart's least: the window may get
    // narrower than the bar in one row.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    placeScaleFrames(false);
    setMinimumSize(layout->minimumSize());

    // The load: design size and place, then the main trend's settings and points.
    resize(Pixels(twin.designTwips.width()), Pixels(twin.designTwips.height()));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        const int left = twin.chartIndex == 0 ? 0 : area.width() / 2;
        move(area.left() + left + Pixels(30), area.top() + Pixels(30));
    }
    initChart();
}

ChartWindow::~ChartWindow() {
    setup_->forget();
}

QWidget* ChartWindow::buildChoices() {
    auto* box = new QWidget(frame1_);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);

    btnSave_ = new QPushButton(QStringLiteral("Save Settings"), box);
    btnSave_->setObjectName(QStringLiteral("btnSave"));
    connect(btnSave_, &QPushButton::clicked, this, &ChartWindow::saveClicked);
    row->addWidget(btnSave_, 0, Qt::AlignVCenter);

    cmbDataDisplayed_ = new QComboBox(box);
    cmbDataDisplayed_->setObjectName(QStringLiteral("cmbDataDisplayed"));
    cmbDataDisplayed_->addItem(QStringLiteral("Flow"), 0);
    cmbDataDisplayed_->addItem(QStringLiteral("Total"), 1);
    cmbDataDisplayed_->addItem(QStringLiteral("Temperature"), 2);
    connect(cmbDataDisplayed_, &QComboBox::activated, this, &ChartWindow::dataTypeClicked);
    row->addLayout(Captioned(Label(setup_->twin().parameterLabel, "Label1", 0, box), cmbDataDisplayed_));

    txtNumPoints_ = editor("txtNumPoints", QStringLiteral("300"), QStringLiteral("00000"));
    row->addLayout(Captioned(Label(QStringLiteral("Total Points"), "Label3", 0, box), txtNumPoints_));
    txtSampleRate_ = editor("txtSampleRate", QStringLiteral("0.5"), QStringLiteral("00.000"));
    row->addLayout(Captioned(Label(QStringLiteral("Update Rate (s)"), "Label2", 0, box), txtSampleRate_));
    row->addStretch(); // the scale frames below may be the wider row
    return box;
}

QWidget* ChartWindow::buildScaleFrames() {
    auto* box = new QWidget(frame1_);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    option1_ = new QButtonGroup(this);
    auto option = [&](int index, QWidget* frame) {
        auto* button = new QRadioButton(frame);
        button->setObjectName(QStringLiteral("Option1"));
        button->setProperty("index", index);
        option1_->addButton(button, index);
        return button;
    };

    // Each mode's boxes with its option beside them, so the frames take one line under their captions.
    auto frame = [&](const char* name, const QString& caption) {
        auto* group = new QGroupBox(caption, box);
        group->setObjectName(QLatin1String(name));
        auto* line = new QHBoxLayout(group);
        line->setContentsMargins(6, 2, 6, 4);
        line->setSpacing(6);
        row->addWidget(group);
        return std::pair(group, line);
    };

    auto [frame4, percent] = frame("Frame4", QStringLiteral("% scale"));
    txtVerticalMargin_ = editor("txtVerticalMargin", QStringLiteral("2.0"), QStringLiteral("000.00"));
    percent->addWidget(txtVerticalMargin_);
    percent->addWidget(option(0, frame4));

    auto [frame2, manual] = frame("Frame2", QStringLiteral("Manual Settings"));
    txtMin_ = editor("txtMin", QString(), QStringLiteral("-00000.0000"));
    txtMax_ = editor("txtMax", QString(), QStringLiteral("-00000.0000"));
    txtMin_->setEnabled(false);
    txtMax_->setEnabled(false);
    manual->addWidget(Label(QStringLiteral("Min"), "Label4", -1, frame2));
    manual->addWidget(txtMin_);
    manual->addSpacing(4);
    manual->addWidget(Label(QStringLiteral("Max"), "Label5", -1, frame2));
    manual->addWidget(txtMax_);
    manual->addWidget(option(1, frame2));

    auto [frame3, automatic] = frame("Frame3", QStringLiteral("Auto"));
    automatic->addWidget(option(2, frame3), 0, Qt::AlignHCenter);

    connect(option1_, &QButtonGroup::idClicked, this, &ChartWindow::scaleOptionClicked);
    return box;
}

// A centred box wide enough for `widest`. Enter and leaving the field (not another window taking the focus)
// run its rule.
QLineEdit* ChartWindow::editor(const char* name, const QString& design, const QString& widest) {
    auto* box = new QLineEdit(design, frame1_);
    box->setObjectName(QLatin1String(name));
    box->setAlignment(Qt::AlignCenter);
    box->setFixedWidth(box->fontMetrics().horizontalAdvance(widest) + 14);
    connect(box, &QLineEdit::returnPressed, this, [this, box] { editorFinished(box, EditorExit::Enter); });
    box->installEventFilter(this);
    return box;
}

int ChartWindow::chartIndex() const {
    return setup_->chartIndex();
}

void ChartWindow::initChart() {
    const ChartWindowStart start = setup_->open([this] { return isVisible(); });
    txtNumPoints_->setText(start.pointCountText);
    txtSampleRate_->setText(start.sampleRateText);
    cmbDataDisplayed_->setCurrentIndex(start.dataType >= 0 && start.dataType <= 2 ? start.dataType : -1);
    txtVerticalMargin_->setText(start.verticalMarginText);
    txtMin_->setText(start.minText);
    txtMax_->setText(start.maxText);
    // The engine has already taken the mode and its reference; this only shows it.
    option1_->button(start.scaleOption)->setChecked(true);
    showScaleMode(start.scaleOption);
    lblXAxis_->setText(start.xAxisLabelText);
}

void ChartWindow::UpdateChart() {
    setup_->UpdateChart(isVisible());
}

void ChartWindow::showAt(const QRect& frame) {
    if (tmrShutDown_->isActive()) {
        tmrShutDown_->stop();
        setup_->keepOpen();
    }
    hide();
    const QMargins guessed = Decoration(this);
    placeInside(frame, guessed);
    show();
    // Shown, the window may know its own decoration better than the guess.
    const QMargins known = Decoration(this);
    if (known != guessed)
        placeInside(frame, known);
}

void ChartWindow::placeInside(const QRect& frame, const QMargins& decoration) {
    QRect inner = frame.marginsRemoved(decoration);
    // The setup bar stays readable: on a screen too small for the place given, the window keeps its least
    // size and moves back onto the screen instead.
    inner.setSize(inner.size().expandedTo(minimumSize()));
    const QScreen* screen = QGuiApplication::screenAt(frame.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry().marginsRemoved(decoration);
        inner.moveLeft(std::max(area.left(), std::min(inner.left(), area.right() - inner.width() + 1)));
        inner.moveTop(std::max(area.top(), std::min(inner.top(), area.bottom() - inner.height() + 1)));
    }
    setGeometry(inner);
}

void ChartWindow::closeEvent(QCloseEvent* event) {
    if (!setup_->closeNow()) {
        // The window's update is still on the stack, waiting for the meter: the window goes once it is done.
        event->ignore();
        tmrShutDown_->start();
        return;
    }
    tmrShutDown_->stop();
    setup_->forget();
    event->accept();
}

void ChartWindow::shutDownTick() {
    close();
}

// Two rows when the window is too narrow for the setup bar in one: the scale frames go under the rest.
void ChartWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrangeSetupBar();
}

void ChartWindow::arrangeSetupBar() {
    const QMargins outer = layout()->contentsMargins();
    const QMargins inner = setupBar_->contentsMargins();
    const int oneRow = choices_->sizeHint().width() + setupBar_->horizontalSpacing() +
                       scaleFrames_->sizeHint().width() + inner.left() + inner.right() + outer.left() +
                       outer.right() + 2 * frame1_->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    const bool fits = width() >= oneRow;
    if (fits != setupInOneRow_)
        placeScaleFrames(fits);
}

void ChartWindow::placeScaleFrames(bool oneRow) {
    setupInOneRow_ = oneRow;
    setupBar_->removeWidget(scaleFrames_);
    if (oneRow)
        setupBar_->addWidget(scaleFrames_, 0, 1);
    else
        setupBar_->addWidget(scaleFrames_, 1, 0);
}

bool ChartWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        // Leaving the field means moving to another control of this window; switching to another window or
        // opening the box's menu does not end the edit.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        const bool leaves = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
        // The minimum is taken on Enter only.
        if (leaves && watched != txtMin_)
            if (auto* box = qobject_cast<QLineEdit*>(watched))
                editorFinished(box, EditorExit::Leave);
    }
    return QWidget::eventFilter(watched, event);
}

void ChartWindow::editorFinished(QLineEdit* box, EditorExit exit) {
    EditorResult result;
    if (box == txtNumPoints_)
        result = setup_->editPointCount(box->text(), exit);
    else if (box == txtSampleRate_)
        result = setup_->editSampleRate(box->text(), exit);
    else if (box == txtVerticalMargin_)
        result = setup_->editMargin(box->text(), exit);
    else if (box == txtMin_)
        result = setup_->editMin(box->text(), txtMax_->text());
    else if (box == txtMax_)
        result = setup_->editMax(box->text(), txtMin_->text());
    else
        return;
    box->setText(result.text);
    if (result.accepted && (box == txtNumPoints_ || box == txtSampleRate_))
        lblXAxis_->setText(setup_->axisLabel());
}

void ChartWindow::dataTypeClicked(int position) {
    setup_->selectDataType(position);
}

void ChartWindow::scaleOptionClicked(int mode) {
    setup_->selectScaleMode(mode);
    showScaleMode(mode);
}

void ChartWindow::showScaleMode(int mode) {
    txtVerticalMargin_->setEnabled(mode == 0);
    txtMin_->setEnabled(mode == 1);
    txtMax_->setEnabled(mode == 1);
}

void ChartWindow::saveClicked() {
    setup_->save({txtNumPoints_->text(), txtSampleRate_->text(), txtMin_->text(), txtMax_->text(),
                  cmbDataDisplayed_->currentIndex()});
}

Form_Chart::Form_Chart(TrendEngine& trends, SettingsStore& settings, const Clock& clock,
                       MainTrendAccess& mainTrends, QWidget* parent)
    : ChartWindow(ChartTwinOf(0), trends, settings, clock, mainTrends, parent) {}

form_chart2::form_chart2(TrendEngine& trends, SettingsStore& settings, const Clock& clock,
                         MainTrendAccess& mainTrends, QWidget* parent)
    : ChartWindow(ChartTwinOf(1), trends, settings, clock, mainTrends, parent) {}
