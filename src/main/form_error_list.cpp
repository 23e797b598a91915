/*
 * Shows a fixed table of meter error codes in a window of its own. The constructor turns the CR LF
 * text from ErrorListText into plain lines for the text box, once, so showing the window again
 * rebuilds nothing. Exit and Escape both just hide the window, which leaves deleting it to its
 * owner.
 */
#include "main/form_error_list.h"

#include "platform/widget_keyboard.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
#include <QVBoxLayout>

QString Form_error_list::ErrorListText() {
    static const char* const lines[] = {
        "12 = Power up initialization",
        "13 = Flow rate above high limit",
        "14 = Flow rate below low limit",
        "15 = Temperature above  high limit",
        "16 = Temperature below low limit",
        "22 = Sensor out of range",
        "23 = Velocity out of calibration range",
        "24 = Illegal settings",
        "25 = Simulatio mode",
        "26 = Frequency output over range",
        "32 = Flow 4-20 out of range",
        "33 = Temperature 4-20 out of range",
        "34 = Busy",
        "35 = Bridge shutdown",
        "36 = CRC error",
        "37 = Invalid Total",
    };
    // Each entry gets its own CR LF, the last one too; the constructor relies on that when it
    // chops one character after turning the pairs into single newlines.
    QString text;
    for (const char* line : lines)
        text += QLatin1String(line) + QStringLiteral("\r\n");
    return text;
}

// Qt::Window keeps this a separate top-level window even when a parent is given.
Form_error_list::Form_error_list(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("Form_error_list"));
    setWindowTitle(QStringLiteral("Q-7300View Error code list"));

    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("Text_error_list"));
    ShowFocusFrame(text_);
    text_->setAccessibleName(QStringLiteral("Error codes"));
    text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // A reference, not a note pad: a stray key must not change what the next reader sees.
    text_->setReadOnly(true);
    // The text box shows lines; the CR LF ends are how the list is kept and copied.
    text_->setPlainText(ErrorListText().replace(QStringLiteral("\r\n"), QStringLiteral("\n")).chopped(1));

    auto* exit = new QPushButton(QStringLiteral("Exit"), this);
    exit->setObjectName(QStringLiteral("Command_exit"));
    connect(exit, &QPushButton::clicked, this, &QWidget::hide);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(exit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_);
    layout->addLayout(buttons);

    // Sized before the move, because the centring uses rect(): at 420 x 380 its centre is (209,
    // 189), so an available area centred on (959, 539) puts the window at (750, 350).
    resize(420, 380);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void Form_error_list::keyPressEvent(QKeyEvent* event) {
    // The text box and the button pass Escape on to the window.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        hide();
        return;
    }
    // Other keys, and Escape held with a modifier such as Shift, get QWidget's default handling.
    QWidget::keyPressEvent(event);
}
