#include "verify/form_valix_log.h"

#include "verify/zero_log.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

constexpr int kLineChars = 112; // the columns' 108 characters and a little room
constexpr int kLinesShown = 25;

} // namespace

Form_valix_log::Form_valix_log(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("Form_valix_log"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Zero Drift Scan  Log"));

    textLog_ = new QPlainTextEdit(this);
    textLog_->setObjectName(QStringLiteral("Text_log"));
    textLog_->setReadOnly(true);
    textLog_->setLineWrapMode(QPlainTextEdit::NoWrap);
    textLog_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    textLog_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(9);
    textLog_->setFont(font);

    auto* exit = new QPushButton(QStringLiteral("Exit"), this);
    exit->setObjectName(QStringLiteral("Command_exit"));
    connect(exit, &QPushButton::clicked, this, &QWidget::close);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(exit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(textLog_, 1);
    layout->addLayout(buttons);

    const QFontMetrics metrics(font);
    QSize wanted(metrics.horizontalAdvance(QString(kLineChars, u'0')) + 60,
                 metrics.lineSpacing() * kLinesShown + exit->sizeHint().height() + 60);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        wanted = wanted.boundedTo(screen->availableGeometry().size() * 9 / 10);
    resize(wanted);
}

void Form_valix_log::load(const QString& path) {
    const ZeroLogRead log = ReadZeroLog(path);
    if (!log.found) {
        textLog_->setPlainText(QString::fromLatin1(kNoLogText));
        return;
    }
    if (!log.readable) {
        textLog_->setPlainText(QStringLiteral("The log file ") + path +
                               QStringLiteral(" could not be read."));
        return;
    }
    textLog_->setPlainText(ZeroLogColumns(log.lines).join(u'\n'));
}
