#include "config/form_rs485.h"

#include "config/config_meter.h"
#include "context/app_context.h"
#include "platform/widget_keyboard.h"
#include "platform/widget_wheel_guard.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The selection a list last showed from the meter, which a pick that writes nothing goes back to.
constexpr char kShownEntry[] = "shownEntry";

QGroupBox* Frame(QWidget* parent, const char* name, const char* caption, QWidget* field) {
    auto* frame = new QGroupBox(QString::fromLatin1(caption), parent);
    frame->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(frame);
    layout->addWidget(field);
    return frame;
}

QComboBox* List(QWidget* parent, const char* name) {
    auto* list = new QComboBox(parent);
    list->setObjectName(QString::fromLatin1(name));
    KeepWheelOffClosedList(list);
    list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    list->setProperty(kShownEntry, -1);
    return list;
}

// A box that shows a value and opens its editor when clicked.
QLineEdit* Box(QWidget* parent, const char* name, const char* designText) {
    auto* box = new QLineEdit(QString::fromLatin1(designText), parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setReadOnly(true);
    box->setCursor(Qt::PointingHandCursor);
    box->setToolTip(QStringLiteral("Click to change"));
    box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("MMMMMMMMMMMM")));
    return box;
}

} // namespace

Form_rs485::Form_rs485(AppContext& context, QWidget* parent)
    : QWidget(parent, Qt::Window), ctx_(context),
      settings_(ConfigMeter::from(context, QStringLiteral("serial bus window")), context.prompter) {
    setObjectName(QStringLiteral("Form_rs485"));
    setWindowTitle(QStringLiteral("Configure Serial Com"));
    buildLayout();

    settleTimer_ = new QTimer(this);
    settleTimer_->setObjectName(QStringLiteral("Timer1"));
    settleTimer_->setInterval(kSettleMs);
    connect(settleTimer_, &QTimer::timeout, settleTimer_, &QTimer::stop);

    // Only a user's pick writes: a selection made from what the meter reports never does.
    for (QComboBox* list : {busType_, baudRate_, parity_})
        connect(list, &QComboBox::activated, this,
                [this, list](int position) { listPicked(list, position); });
    for (QLineEdit* box : {busId_, bacnetMaxMaster_, bacnetId_, bacnetName_})
        box->installEventFilter(this);
}

void Form_rs485::buildLayout() {
    busType_ = List(this, "Combo_bus_type");
    baudRate_ = List(this, "Combo_baud");
    parity_ = List(this, "Combo_parity");
    busId_ = Box(this, "Text_ID", "01");
    bacnetMaxMaster_ = Box(this, "Text_bacnet_max_master", "127");
    bacnetId_ = Box(this, "Text_bacnet_id", "123456");
    bacnetName_ = Box(this, "Text_bacnet_name", "MK1_FLOW");

    // By row: the line settings, the addresses, the name; a bus that hides a field leaves its gap at a row's
    // end.
    auto* layout = new QGridLayout(this);
    layout->addWidget(Frame(this, "Frame_bus_type", "Bus Type", busType_), 0, 0);
    layout->addWidget(Frame(this, "Frame_baud", "Baud rate", baudRate_), 0, 1);
    layout->addWidget(Frame(this, "Frame_parity", "Parity", parity_), 0, 2);
    layout->addWidget(Frame(this, "Frame_address", "Address", busId_), 1, 0);
    layout->addWidget(Frame(this, "Frame_bacnet_max_master", "Max_Master", bacnetMaxMaster_), 1, 1);
    layout->addWidget(Frame(this, "Frame_bacnet_id", "ID", bacnetId_), 1, 2);
    layout->addWidget(Frame(this, "Frame_bacnet_name", "Name", bacnetName_), 2, 0, 1, 2);
    auto* exit = new QPushButton(QStringLiteral("Exit"), this);
    exit->setObjectName(QStringLiteral("Command_exit"));
    connect(exit, &QPushButton::clicked, this, &Form_rs485::exitClicked);
    CloseWithEscape(this, exit);
    layout->addWidget(exit, 3, 2, Qt::AlignRight);
    // The window follows the frames the bus shows, as a fixed border does.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    for (const char* name : {"Frame_baud", "Frame_parity", "Frame_address", "Frame_bacnet_max_master",
                             "Frame_bacnet_id", "Frame_bacnet_name"})
        findChild<QGroupBox*>(QString::fromLatin1(name))->hide();
}

void Form_rs485::load() {
    const MeterWork::Scope operation(exit_.work());
    settleTimer_->start();
    showScreen(settings_.load());
}

bool Form_rs485::interactive() const {
    return !settleTimer_->isActive();
}

void Form_rs485::fill(QComboBox* list, const QList<BusListEntry>& entries) {
    list->clear();
    for (const BusListEntry& entry : entries)
        list->addItem(entry.text, entry.code);
    list->setCurrentIndex(-1);
    list->setProperty(kShownEntry, -1);
}

void Form_rs485::showScreen(const BusScreen& screen) {
    if (screen.busTypes)
        fill(busType_, *screen.busTypes);
    if (screen.bauds)
        fill(baudRate_, *screen.bauds);
    if (screen.parities)
        fill(parity_, *screen.parities);
    for (const ScreenChange& change : screen.changes.items()) {
        QWidget* control = findChild<QWidget*>(change.control);
        if (!control) {
            qWarning("Form_rs485: no control %s", qPrintable(change.control));
            continue;
        }
        switch (change.kind) {
        case ScreenChange::Kind::Text:
            if (auto* box = qobject_cast<QLineEdit*>(control))
                box->setText(change.text);
            break;
        case ScreenChange::Kind::Entry:
            if (auto* list = qobject_cast<QComboBox*>(control)) {
                list->setCurrentIndex(change.entry);
                list->setProperty(kShownEntry, list->currentIndex());
            }
            break;
        case ScreenChange::Kind::Shown:
            // A field and its frame go together.
            control->setVisible(change.on);
            if (auto* frame = qobject_cast<QGroupBox*>(control->parentWidget()))
                frame->setVisible(change.on);
            break;
        case ScreenChange::Kind::Alert:
            break;
        }
    }
}

void Form_rs485::restoreShown(QComboBox* list) {
    list->setCurrentIndex(list->property(kShownEntry).toInt());
}

void Form_rs485::listPicked(QComboBox* list, int position) {
    // In the first second, during another change and after Exit a pick writes nothing, and the list goes
    // back to what the meter reported.
    if (!interactive() || exit_.work().busy() || exit_.requested() || position < 0) {
        restoreShown(list);
        return;
    }
    const MeterWork::Scope operation(exit_.work());
    const qint32 code = list->itemData(position).toInt();
    BusScreen screen;
    if (list == busType_)
        screen = settings_.busTypeSelected(code);
    else if (list == baudRate_)
        screen = settings_.baudSelected(code);
    else
        screen = settings_.paritySelected(code);
    // A baud rate picked without a bus to take it is not sent, and the list shows the meter's again.
    if (screen.changes.items().isEmpty())
        restoreShown(list);
    showScreen(screen);
}

void Form_rs485::boxClicked(QLineEdit* box) {
    if (exit_.work().busy() || exit_.requested())
        return;
    const MeterWork::Scope operation(exit_.work());
    if (box == busId_)
        showScreen(settings_.editAddress());
    else if (box == bacnetMaxMaster_)
        showScreen(settings_.editBacnet(BacnetField::MaxMaster));
    else if (box == bacnetId_)
        showScreen(settings_.editBacnet(BacnetField::Id));
    else if (box == bacnetName_)
        showScreen(settings_.editBacnet(BacnetField::Name));
}

bool Form_rs485::eventFilter(QObject* watched, QEvent* event) {
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (!box)
        return QWidget::eventFilter(watched, event);
    bool clicked = false;
    if (event->type() == QEvent::MouseButtonRelease) {
        clicked = box->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint());
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        clicked = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
    }
    if (clicked) {
        // Run after the click's own handling, so the box is not in the middle of a mouse event when the
        // editor's input box takes the focus.
        QTimer::singleShot(0, this, [this, box] { boxClicked(box); });
    }
    return QWidget::eventFilter(watched, event);
}

void Form_rs485::exitClicked() {
    if (!exit_.request())
        return;
    settleTimer_->stop();
    hide();
    exit_.unloadWhenIdle();
}

void Form_rs485::unload() {
    FinishWriteRecords(ctx_);
    emit unloaded();
    deleteLater();
}

void Form_rs485::closeEvent(QCloseEvent* event) {
    // The window manager's close is Exit.
    event->ignore();
    exitClicked();
}
