/*
 * Shows the values a meter simulates and lets the user change them, start and halt the simulation.
 * load() fills the boxes from the meter, a click in a box reaches editValue through the event
 * filter, and the start button and Exit write to the meter. Each of these operations holds a
 * MeterWork scope; while it lasts, edits and starts are turned away, and an Exit or close is
 * remembered for finishOperation to carry out. running_ decides the button's caption and which
 * check boxes can be changed, and unloaded_ makes a window that has closed ignore later calls.
 */
#include "verify/form_simulation.h"

#include "context/access_codes.h"
#include "context/app_context.h"
#include "main/form_main.h"
#include "platform/prompter.h"
#include "platform/widget_keyboard.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kStartCaption = QStringLiteral("&Start Simulation");
const QString kHaltCaption = QStringLiteral("&Halt Simulation");

// What an edit needs to know about the clicked box: which value to write, and the two texts of the
// input box.
struct ValueEditor {
    SimulatedValue value;
    QString prompt;
    QString title;
};

} // namespace

Form_simulation::Form_simulation(AppContext& context, std::function<void()> restartPolling, QWidget* parent)
    : QWidget(parent), ctx_(context), restartPolling_(std::move(restartPolling)) {
    setObjectName(QStringLiteral("Form_simulation"));
    setAttribute(Qt::WA_DeleteOnClose);
    buildLayout();
}

Form_simulation::~Form_simulation() = default;

// The boxes and checks are made first, because the grid below takes them from the members.
void Form_simulation::buildLayout() {
    txtFlow_ = valueBox(0, QStringLiteral("Flow Simulation"), QStringLiteral("txtFlow"));
    txtTemperature_ = valueBox(1, QStringLiteral("Temperature Simulation"), QStringLiteral("txtTemperature"));
    txtCsv_ = valueBox(2, QStringLiteral("CSV Simulation"), QStringLiteral("txtCSV"));

    auto check = [this](const QString& name, const QString& text) {
        auto* box = new QCheckBox(text, this);
        box->setObjectName(name);
        return box;
    };
    checkFlow_ = check(QStringLiteral("Check_flow_sim"), QStringLiteral("Flow enable"));
    checkTemp_ = check(QStringLiteral("Check_temp_sim"), QStringLiteral("Temp enable"));
    checkCsv_ = check(QStringLiteral("Check_csv_sim"), QStringLiteral("CSV enable"));
    // Flow and sensor-signal simulation exclude each other.
    connect(checkFlow_, &QCheckBox::clicked, this, &Form_simulation::applyExclusion);
    connect(checkCsv_, &QCheckBox::clicked, this, &Form_simulation::applyExclusion);

    commandStart_ = new QPushButton(kStartCaption, this);
    commandStart_->setObjectName(QStringLiteral("Command_start"));
    connect(commandStart_, &QPushButton::clicked, this, &Form_simulation::startClicked);
    auto* exit = new QPushButton(QStringLiteral("E&xit"), this);
    exit->setObjectName(QStringLiteral("Command_exit"));
    connect(exit, &QPushButton::clicked, this, &Form_simulation::exitClicked);
    CloseWithEscape(this, exit);

    // One column for each value, its frame above its check box. Both lists must keep the same
    // order, since one index serves both.
    auto* values = new QGridLayout;
    const QList<QLineEdit*> boxes{txtFlow_, txtTemperature_, txtCsv_};
    const QList<QCheckBox*> checks{checkFlow_, checkTemp_, checkCsv_};
    for (int i = 0; i < boxes.size(); ++i) {
        // The parent is the frame that valueBox made; adding the box itself would take it out of
        // that frame.
        values->addWidget(boxes[i]->parentWidget(), 0, i);
        values->addWidget(checks[i], 1, i);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(commandStart_);
    buttons->addStretch();
    buttons->addWidget(exit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(values);
    layout->addLayout(buttons);

    // The sensor signal is read but never offered.
    txtCsv_->parentWidget()->hide();
    checkCsv_->hide();
}

// Returns the box inside its new frame; callers reach the frame through parentWidget(). The box is
// read-only, so its text changes only through load() and editValue, and the event filter turns
// clicks and Enter into edits.
QLineEdit* Form_simulation::valueBox(int index, const QString& frameTitle, const QString& boxName) {
    auto* frame = new QGroupBox(frameTitle, this);
    frame->setObjectName(QStringLiteral("Frame1"));
    // The frames share one object name, so the index tells them apart.
    frame->setProperty("index", index);
    auto* box = new QLineEdit(QStringLiteral("0"), frame);
    box->setObjectName(boxName);
    box->setReadOnly(true);
    box->setCursor(Qt::PointingHandCursor);
    box->setToolTip(QStringLiteral("Click to enter a new value"));
    box->installEventFilter(this);
    auto* layout = new QVBoxLayout(frame);
    layout->addWidget(box);
    return box;
}

// The scope lasts to the end of the function, so the window still counts as busy while the polling
// is handed back, and an Exit or close asked for during the load comes after that.
void Form_simulation::load() {
    const MeterWork::Scope operation(work_);
    setWindowTitle(Form_main::MainCaption());
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const SimulationLoad load = LoadSimulation(ctx_.link, MasterPassword(ctx_.settings));
    QGuiApplication::restoreOverrideCursor();
    txtFlow_->setText(load.flow);
    txtCsv_->setText(load.csv);
    txtTemperature_->setText(load.temperature);
    showState(load.running);
    if (restartPolling_)
        restartPolling_();
}

// While the simulation runs all the check boxes are locked, as their choice was sent with the
// start. Once halted, temperature is free again and the other two follow applyExclusion.
void Form_simulation::showState(bool running) {
    running_ = running;
    commandStart_->setText(running ? kHaltCaption : kStartCaption);
    if (running) {
        for (QCheckBox* box : {checkFlow_, checkTemp_, checkCsv_})
            box->setEnabled(false);
    } else {
        checkTemp_->setEnabled(true);
        applyExclusion();
    }
}

// With flow checked and CSV clear, CSV is disabled and flow stays enabled; with both clear, both
// can be chosen.
void Form_simulation::applyExclusion() {
    checkCsv_->setEnabled(!checkFlow_->isChecked());
    checkFlow_->setEnabled(!checkCsv_->isChecked());
}

bool Form_simulation::eventFilter(QObject* watched, QEvent* event) {
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (box && (box == txtFlow_ || box == txtTemperature_ || box == txtCsv_)) {
        const bool clicked = event->type() == QEvent::MouseButtonRelease;
        const bool entered =
            event->type() == QEvent::KeyPress && (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return ||
                                                  static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter);
        if (clicked || entered) {
            // After the event has been handled: the input box must not open inside the box's own click.
            QTimer::singleShot(0, this, [this, box] { editValue(box); });
            // Enter is used up here, while a mouse release still goes on to the box.
            return entered;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Form_simulation::editValue(QLineEdit* box) {
    if (work_.busy() || unloaded_)
        return;
    // Taken before the input box opens, so a second click or a close during typing finds the
    // window busy.
    const MeterWork::Scope operation(work_);
    ValueEditor editor{SimulatedValue::Flow, QStringLiteral("Enter Flow simulation value:"),
                       QStringLiteral("Flow Simulation")};
    if (box == txtTemperature_)
        editor = {SimulatedValue::Temperature, QStringLiteral("Enter Temperature simulation value:"),
                  QStringLiteral("Temperature Simulation")};
    else if (box == txtCsv_)
        editor = {SimulatedValue::Csv, QStringLiteral("Enter CSV simulation value:"),
                  QStringLiteral("CSV Simulation")};
    // An empty answer leaves both the meter and the box as they were.
    const QString typed = ctx_.prompter.input(editor.prompt, editor.title);
    if (typed.isEmpty())
        return;
    const std::optional<QString> shown = WriteSimulatedValue(ctx_.link, editor.value, typed, recording());
    if (!shown) {
        ctx_.prompter.message(
            QStringLiteral("The value may not hold a line break or another control character."), kAppTitle,
            PromptButtons::Ok, PromptIcon::Warning);
        return;
    }
    // The box shows the text that the write returned, which need not be the text typed.
    box->setText(*shown);
}

WriteRecording Form_simulation::recording() const {
    return WriteRecording::from(ctx_, QStringLiteral("simulation window"));
}

void Form_simulation::startClicked() {
    if (work_.busy() || unloaded_)
        return;
    const MeterWork::Scope operation(work_);
    if (!running_) {
        // The check boxes are read at the moment of the start; they are locked afterwards.
        const int word =
            SimulationEnableWord(checkCsv_->isChecked(), checkFlow_->isChecked(), checkTemp_->isChecked());
        // The state shown is the one the call returns, not simply the opposite of the one before.
        showState(StartSimulation(ctx_.link, word, recording()));
    } else {
        showState(HaltSimulation(ctx_.link, recording()));
    }
}

// Halts the simulation and then closes. During other work it only leaves a note, and
// finishOperation calls it again.
void Form_simulation::exitClicked() {
    if (unloaded_)
        return;
    if (work_.busy()) {
        exitPending_ = true;
        return;
    }
    {
        // This scope must end before close(), because closeEvent refuses while work_ is busy.
        const MeterWork::Scope operation(work_);
        EndSimulation(ctx_.link, recording());
        showState(false);
    }
    close();
}

// Exit goes before a plain close, because it closes the window as well and halts the simulation
// first. The zero timer lets the handler that has just finished leave the stack before the window
// goes.
void Form_simulation::finishOperation() {
    if (unloaded_)
        return;
    if (exitPending_) {
        exitPending_ = false;
        QTimer::singleShot(0, this, &Form_simulation::exitClicked);
    } else if (closePending_) {
        closePending_ = false;
        QTimer::singleShot(0, this, &QWidget::close);
    }
}

void Form_simulation::closeEvent(QCloseEvent* event) {
    if (work_.busy()) {
        // The work on the meter ends first; its handler is still on the stack.
        closePending_ = true;
        event->ignore();
        return;
    }
    event->accept();
    if (unloaded_)
        return;
    // Set before the polling is handed back, so that whatever this sets off finds the window
    // closed, and a second close neither restarts the polling nor emits again.
    unloaded_ = true;
    // Closing from the title bar leaves the meter's simulation as it is; only Exit halts it.
    if (restartPolling_)
        restartPolling_();
    emit unloaded();
}
