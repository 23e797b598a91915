/*
 * Reads a zero verification log on a second thread and shows its rows in a read-only text box.
 * load() checks the file and starts the thread, which turns one piece at a time into rows and
 * posts them to showLines(); a semaphore holds it back while two pieces wait to be shown.
 * stopReading() and the destructor set the shared stop flag. When the thread finishes,
 * finishReading() frees it and emits loaded(). The widgets are touched only on the window's own
 * thread.
 */
#include "verify/form_valix_log.h"

#include "platform/widget_keyboard.h"
#include "verify/zero_log.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QThread>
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
    ShowFocusFrame(textLog_);
    textLog_->setAccessibleName(QStringLiteral("Zero verification log"));
    textLog_->setReadOnly(true);
    textLog_->setLineWrapMode(QPlainTextEdit::NoWrap);
    textLog_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    textLog_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(9);
    textLog_->setFont(font);

    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("Progress_read"));
    progress_->setRange(0, 1000);
    progress_->setTextVisible(false);
    progress_->hide();
    stop_ = new QPushButton(QStringLiteral("Stop reading"), this);
    stop_->setObjectName(QStringLiteral("Command_stop_reading"));
    stop_->hide();
    connect(stop_, &QPushButton::clicked, this, &Form_valix_log::stopReading);
    state_ = new QLabel(this);
    state_->setObjectName(QStringLiteral("Label_read_state"));

    auto* exit = new QPushButton(QStringLiteral("Exit"), this);
    exit->setObjectName(QStringLiteral("Command_exit"));
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    CloseWithEscape(this, exit);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(state_);
    buttons->addWidget(progress_, 1);
    buttons->addWidget(stop_);
    buttons->addStretch();
    buttons->addWidget(exit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(textLog_, 1);
    layout->addLayout(buttons);

    const QFontMetrics metrics(font);
    // Wide enough for kLineChars zeros in the log's font, then held to nine tenths of the free
    // screen: 1080 free pixels in height allow 972.
    QSize wanted(metrics.horizontalAdvance(QString(kLineChars, u'0')) + 60,
                 metrics.lineSpacing() * kLinesShown + exit->sizeHint().height() + 60);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        wanted = wanted.boundedTo(screen->availableGeometry().size() * 9 / 10);
    resize(wanted);
}

Form_valix_log::~Form_valix_log() {
    if (reader_) {
        // The flag is set before the release, so a thread woken from acquire() finds it. The wait
        // is needed because the thread's code uses this window.
        handoff_->stop = true;
        handoff_->room.release(); // a reading thread waiting for room sees the stop
        reader_->wait();
        delete reader_;
    }
}

// A call during a reading is ignored. A missing or unreadable log puts a message in the text box
// and emits loaded() before the call returns, with no thread started.
void Form_valix_log::load(const QString& path) {
    if (reader_)
        return;
    auto pieces = std::make_shared<ZeroLogPieces>(path);
    if (!pieces->found()) {
        textLog_->setPlainText(QString::fromLatin1(kNoLogText));
        emit loaded();
        return;
    }
    if (!pieces->readable()) {
        textLog_->setPlainText(QStringLiteral("The log file ") + path +
                               QStringLiteral(" could not be read."));
        emit loaded();
        return;
    }
    textLog_->clear();
    anyShown_ = false;
    // A log that takes more than a moment shows how far the reading is, and how to stop it.
    const bool longLog = pieces->size() > ZeroLogPieces::kPieceBytes;
    progress_->setVisible(longLog);
    stop_->setVisible(longLog);
    progress_->setValue(0);
    state_->setText(longLog ? QStringLiteral("Reading the log...") : QString());

    // Each reading gets a new handoff, with the stop flag clear and both places free.
    handoff_ = std::make_shared<Handoff>();
    const std::shared_ptr<Handoff> handoff = handoff_;
    reader_ = QThread::create([this, pieces, handoff] {
        while (!pieces->atEnd() && !handoff->stop) {
            const QStringList rows = ZeroLogColumns(pieces->next());
            // At least 1, so an empty size never divides by zero. Position 3000 of 12000 gives 250
            // permille, and the cap keeps the bar in range if the position passes the size.
            const qint64 size = std::max<qint64>(1, pieces->size());
            const int permille = static_cast<int>(std::min<qint64>(1000, pieces->position() * 1000 / size));
            handoff->room.acquire();
            // Asked again because the wait for room may have been long, or ended by the
            // destructor's release.
            if (handoff->stop)
                break;
            // The window waits for this thread before it goes, so it is there to take the call.
            QMetaObject::invokeMethod(
                this, [this, rows, permille] { showLines(rows, permille); }, Qt::QueuedConnection);
        }
    });
    // Queued to the same window after the last rows, so those are shown before finishReading runs.
    connect(
        reader_, &QThread::finished, this, [this] { finishReading(handoff_->stop); }, Qt::QueuedConnection);
    reader_->start();
}

void Form_valix_log::showLines(const QStringList& rows, int permille) {
    if (!rows.isEmpty()) {
        // Appended a piece at a time, without scrolling the view away from the top.
        const int scroll = textLog_->verticalScrollBar()->value();
        const QString text = rows.join(u'\n');
        if (anyShown_)
            textLog_->appendPlainText(text);
        else
            textLog_->setPlainText(text);
        anyShown_ = true;
        textLog_->verticalScrollBar()->setValue(scroll);
    }
    progress_->setValue(permille);
    // Released for a piece without rows too; otherwise two such pieces would leave the thread
    // waiting for ever.
    handoff_->room.release();
}

void Form_valix_log::finishReading(bool stopped) {
    if (!reader_)
        return;
    // The finished signal comes shortly before the thread has really ended, and deleting a running
    // QThread aborts the program.
    reader_->wait();
    delete reader_;
    reader_ = nullptr;
    progress_->hide();
    stop_->hide();
    // The bar counts in thousandths, so a value of 437 is shown as 43 %.
    state_->setText(
        stopped ? QStringLiteral("Reading stopped: the log is shown up to %1 %.").arg(progress_->value() / 10)
                : QString());
    emit loaded();
}

// Only asks: the thread leaves at its next look at the flag, and finishReading then puts the
// widgets right.
void Form_valix_log::stopReading() {
    if (reader_)
        handoff_->stop = true;
}

void Form_valix_log::closeEvent(QCloseEvent* event) {
    stopReading();
    QWidget::closeEvent(event);
}
