/*
 * Runs a zero drift scan on the meter, shows its countdown and judgement, and leads to the log and
 * a certificate. Zero_Check_Verify and makeCertificate each make one long call that reports back
 * through hooks; running_ and makingCertificate_ keep the two from overlapping and hold the window
 * open until they end. control_ steers a run: an abort click or stopRun() sets it, and the run
 * reads it through a hook. The log path lives in ctx_, where load() puts it from the settings,
 * filenameClicked changes it and exitClicked stores it.
 */
#include "verify/form_zero_check.h"

#include "context/app_context.h"
#include "platform/prompter.h"
#include "platform/widget_busy_pointer.h"
#include "platform/widget_keyboard.h"
#include "platform/widget_placement.h"
#include "verify/form_valix_log.h"
#include "verify/zero_certificate.h"
#include "verify/zero_records.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

Form_Zero_check::Form_Zero_check(AppContext& context, QWidget* parent) : QWidget(parent), ctx_(context) {
    setObjectName(QStringLiteral("Form_Zero_check"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Q-7300View Zero DRIFT-SCAN Menu"));
    buildLayout();
}

namespace {
// A free text box's last text that the log can hold, to go back to when a typed character is refused.
constexpr char kAcceptedText[] = "acceptedText";
} // namespace

Form_Zero_check::~Form_Zero_check() {
    // An open viewer goes first, while this window is still whole; its destructor waits for its
    // reading thread.
    delete logViewer_.data();
}

// Returns the box inside a new titled frame, which the layout reaches through parentWidget(). The
// box checks each edit by itself.
QLineEdit* Form_Zero_check::freeTextBox(const QString& frameName, const QString& title,
                                        const QString& boxName) {
    auto* frame = new QGroupBox(title, this);
    frame->setObjectName(frameName);
    auto* box = new QLineEdit(frame);
    box->setObjectName(boxName);
    auto* layout = new QVBoxLayout(frame);
    layout->addWidget(box);
    // A character the log cannot hold does not go in, and the user is told which: it would otherwise be
    // logged and printed as something else than was typed.
    const QString field = QString(title).remove(u':');
    // textEdited comes from the user's edits and not from setText(), so putting the old text back
    // below does not call this again.
    connect(box, &QLineEdit::textEdited, this, [this, box, field](const QString& text) {
        const QString refusal = ZeroLogTextRefusal(field, text);
        if (refusal.isEmpty()) {
            box->setProperty(kAcceptedText, text);
            return;
        }
        // The old text is back before the message opens. In a fresh box nothing has been accepted
        // yet, so the property is unset and the box becomes empty.
        box->setText(box->property(kAcceptedText).toString());
        ctx_.prompter.message(refusal, kAppTitle, PromptButtons::Ok, PromptIcon::Warning);
    });
    return box;
}

// Gives the first refusal in the order of the list, or an empty text when the log can hold all
// three.
QString Form_Zero_check::freeTextRefusal() const {
    const std::pair<QString, const QLineEdit*> boxes[] = {{QStringLiteral("Performed By"), textPerformedBy_},
                                                          {QStringLiteral("Meter TAG"), textMeterTag_},
                                                          {QStringLiteral("Comments"), textComments_}};
    for (const auto& [field, box] : boxes)
        if (const QString refusal = ZeroLogTextRefusal(field, box->text()); !refusal.isEmpty())
            return refusal;
    return QString();
}

void Form_Zero_check::buildLayout() {
    textPerformedBy_ = freeTextBox(QStringLiteral("Frame_performed_by"), QStringLiteral("Performed By:"),
                                   QStringLiteral("Text_performed_by"));
    textPerformedBy_->setAlignment(Qt::AlignCenter);
    textMeterTag_ = freeTextBox(QStringLiteral("Frame_meter_tag"), QStringLiteral("Meter TAG"),
                                QStringLiteral("Text_meter_tag"));
    textMeterTag_->setAlignment(Qt::AlignCenter);
    textComments_ = freeTextBox(QStringLiteral("Frame_comment"), QStringLiteral("Comments"),
                                QStringLiteral("Text_comments"));

    commandVerify_ = new QPushButton(QStringLiteral("Perform Zero DRIFT-SCAN"), this);
    commandVerify_->setObjectName(QStringLiteral("Command_verify"));
    QFont large = commandVerify_->font();
    // A font of 10 points becomes 14 here.
    large.setPointSizeF(large.pointSizeF() * 1.4);
    commandVerify_->setFont(large);
    commandVerify_->setMinimumHeight(commandVerify_->sizeHint().height() * 3 / 2);
    connect(commandVerify_, &QPushButton::clicked, this, &Form_Zero_check::Zero_Check_Verify);

    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("Progress_countdown"));
    progress_->setTextVisible(false);
    // An empty range makes the bar show movement without a measure.
    progress_->setRange(0, 0);
    // Keeps its room while hidden, so the window does not jump when a run starts.
    QSizePolicy keepRoom = progress_->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    progress_->setSizePolicy(keepRoom);
    progress_->hide();

    labelResult_ = new QLabel(QStringLiteral(" ZERO DRIFT SCAN Warning"), this);
    labelResult_->setObjectName(QStringLiteral("Label_result"));
    labelResult_->setAlignment(Qt::AlignCenter);
    QFont bold = labelResult_->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.6);
    labelResult_->setFont(bold);
    // Keeps the row's height while the label is empty, as it is from load() until the first
    // result.
    labelResult_->setMinimumHeight(QFontMetrics(bold).height() * 3 / 2);

    commandLog_ = new QPushButton(QStringLiteral("View Log"), this);
    commandLog_->setObjectName(QStringLiteral("Command_log"));
    connect(commandLog_, &QPushButton::clicked, this, &Form_Zero_check::logClicked);
    commandCertificate_ = new QPushButton(QStringLiteral("View Certificate"), this);
    commandCertificate_->setObjectName(QStringLiteral("Command_certificate"));
    // Stays hidden until showResult has a logged run to certify.
    commandCertificate_->hide();
    connect(commandCertificate_, &QPushButton::clicked, this, &Form_Zero_check::makeCertificate);

    auto* fileFrame = new QGroupBox(QStringLiteral("Log Filename"), this);
    fileFrame->setObjectName(QStringLiteral("Frame_text_log_filename"));
    textLogFilename_ = new QLineEdit(fileFrame);
    textLogFilename_->setObjectName(QStringLiteral("Text_log_filename"));
    textLogFilename_->setReadOnly(true);
    QPalette face = textLogFilename_->palette();
    // The button colour as background marks the path as something to read, not to type in; the
    // Change button sets it.
    face.setColor(QPalette::Base, face.color(QPalette::Button));
    textLogFilename_->setPalette(face);
    textLogFilename_->setMinimumWidth(textLogFilename_->fontMetrics().averageCharWidth() * 36);
    commandFilename_ = new QPushButton(QStringLiteral("Change"), fileFrame);
    commandFilename_->setObjectName(QStringLiteral("Command_filename"));
    connect(commandFilename_, &QPushButton::clicked, this, &Form_Zero_check::filenameClicked);
    auto* fileLayout = new QHBoxLayout(fileFrame);
    fileLayout->addWidget(textLogFilename_, 1);
    fileLayout->addWidget(commandFilename_);

    commandExit_ = new QPushButton(QStringLiteral("Exit"), this);
    commandExit_->setObjectName(QStringLiteral("Command_exit"));
    connect(commandExit_, &QPushButton::clicked, this, &Form_Zero_check::exitClicked);
    CloseWithEscape(this, commandExit_);

    auto* texts = new QGridLayout;
    texts->addWidget(textPerformedBy_->parentWidget(), 0, 0);
    texts->addWidget(textMeterTag_->parentWidget(), 0, 1);
    texts->addWidget(textComments_->parentWidget(), 1, 0, 1, 2);
    auto* viewButtons = new QHBoxLayout;
    viewButtons->addWidget(commandLog_);
    viewButtons->addWidget(commandCertificate_);
    viewButtons->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(commandExit_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(texts);
    layout->addWidget(commandVerify_);
    layout->addWidget(progress_);
    layout->addWidget(labelResult_);
    layout->addLayout(viewButtons);
    layout->addWidget(fileFrame);
    layout->addLayout(bottom);
    // Twice the width of a long progress caption in the button's large font, so the caption has
    // room as the numbers change during a run.
    setMinimumWidth(QFontMetrics(large).horizontalAdvance(QStringLiteral("  Verifying   -0.00     0000")) *
                    2);
}

// The context's path is replaced by the stored one, and box and tooltip follow it. The tooltip
// shows a path that is too long for the box.
void Form_Zero_check::load() {
    labelResult_->clear();
    ctx_.zeroLogFileName = StoredZeroLogPath(ctx_.settings);
    textLogFilename_->setText(ctx_.zeroLogFileName);
    textLogFilename_->setToolTip(ctx_.zeroLogFileName);
}

// Does nothing during a run or while another certificate is being made; either flag being set
// means that a call is still on the stack.
void Form_Zero_check::makeCertificate() {
    if (running_ || makingCertificate_)
        return;
    makingCertificate_ = true;
    setBusy(true);
    // Done apart from setBusy, which leaves this button alone because a run needs it for aborting.
    commandVerify_->setEnabled(false);
    // Steps, not a countdown: starting the office is the one long wait, and it says so.
    progress_->setRange(0, 4);
    progress_->setValue(0);
    progress_->setTextVisible(true);
    const BusyPointer busy;
    ZeroCertificateHooks hooks;
    hooks.progress = [this](const QString& step) {
        // Each report moves the bar one step of the four. QProgressBar ignores a value above its
        // maximum, so a further report would change only the text.
        progress_->setValue(progress_->value() + 1);
        progress_->setFormat(step);
    };
    hooks.openDocument = ctx_.openDocument;
    const ZeroCertificateResult certificate =
        MakeZeroCertificate(ctx_.link, ctx_.spreadsheets, ctx_.prompter, ctx_.programDir,
                            ctx_.zeroLogFileName, ctx_.clock.now().date(), hooks);
    // A record is kept only if the result gives one.
    if (const std::optional<NewRecord> record = ZeroCertificateRecord(certificate, ctx_.clock.now()))
        ctx_.records.keep(*record);
    // A run uses the same bar without text, so the text is switched off again.
    progress_->setTextVisible(false);
    makingCertificate_ = false;
    setBusy(false);
    commandVerify_->setEnabled(true);
}

// One button starts a run and aborts it. running_ is set only around RunZeroVerification, so a
// click that finds it set arrives while the first call is still inside the run; it leaves its wish
// in control_ and returns.
void Form_Zero_check::Zero_Check_Verify() {
    if (makingCertificate_)
        return;
    if (running_) {
        // The meter is told at the next poll; one abort is all a run takes.
        control_ = ZeroRunControl::Abort;
        commandVerify_->setEnabled(false);
        return;
    }
    // A text put in the box some other way than typing is checked here, before the meter is asked anything.
    if (const QString refusal = freeTextRefusal(); !refusal.isEmpty()) {
        ctx_.prompter.message(refusal, kAppTitle, PromptButtons::Ok, PromptIcon::Warning);
        return;
    }
    // The run keeps the path it was checked for, so a record never goes where no check was made.
    const QString logPath = ctx_.zeroLogFileName;
    // Nothing in the window has changed yet, so a refusal here leaves the previous result in
    // sight.
    if (!PrepareZeroRun(logPath, ctx_.prompter))
        return;
    labelResult_->clear();
    // Also puts control_ back to Continue, so an abort from the run before cannot end this one.
    setRunning(true);
    ZeroRunHooks hooks;
    hooks.progress = [this](int countdown, double drift) { showProgress(countdown, drift); };
    // Reads the member at each call, so a click made during the run is seen.
    hooks.control = [this] { return control_; };
    const ZeroRunResult result = RunZeroVerification(ctx_.link, ctx_.clock, logPath, textPerformedBy_->text(),
                                                     textMeterTag_->text(), textComments_->text(), hooks);
    // Comes before the record and the messages, so the window is back in its idle state when they
    // appear.
    setRunning(false);
    // Asked for before the test for a stopped run, so such a run can leave a record too.
    if (const std::optional<NewRecord> record =
            ZeroRunRecord(result, ctx_.identity, ctx_.clock.now(), logPath))
        ctx_.records.keep(*record);
    // A stopped run shows no judgement and no message; the label stays empty as cleared above.
    if (result.stopped)
        return;
    showResult(result);
    // An aborted run is not logged at all, so a missing entry is worth a warning only for a run
    // that was judged to its end.
    if (!result.logWritten && !result.aborted)
        ctx_.prompter.message(ZeroLogWriteFailedText(logPath, result.logError), kAppTitle, PromptButtons::Ok,
                              PromptIcon::Warning);
}

// Locks what neither a run nor a certificate may be disturbed by, and shows the bar for as long as
// the lock lasts. The verify button is left to the callers.
void Form_Zero_check::setBusy(bool busy) {
    for (QWidget* w : {static_cast<QWidget*>(commandLog_), static_cast<QWidget*>(commandCertificate_),
                       static_cast<QWidget*>(commandExit_), static_cast<QWidget*>(commandFilename_)})
        w->setEnabled(!busy);
    progress_->setVisible(busy);
}

void Form_Zero_check::setRunning(bool running) {
    running_ = running;
    control_ = ZeroRunControl::Continue;
    setBusy(running);
    // Needed at both ends: an abort click has disabled the button, and the next run must be able
    // to start.
    commandVerify_->setEnabled(true);
    commandVerify_->setText(kZeroIdleCaption);
    commandVerify_->setToolTip(running ? QStringLiteral("Click to abort the run") : QString());
    progress_->setRange(0, 0); // busy until the meter's first countdown tells how long the run takes
}

// The first countdown sets the length of the bar: 30 gives a range of 0 to 30 and the value 0, and
// a later 12 gives 18. A larger countdown stretches the range, and a negative one counts as 0,
// which fills the bar. Until a countdown above 0 has come, the bar stays in its busy form.
void Form_Zero_check::showProgress(int countdown, double drift) {
    commandVerify_->setText(ZeroProgressCaption(drift, countdown));
    if (countdown > progress_->maximum())
        progress_->setRange(0, countdown);
    if (progress_->maximum() > 0)
        progress_->setValue(progress_->maximum() - std::max(0, countdown));
}

// Runs after a run that was not stopped. An aborted one shows its label but leaves the text boxes
// as typed.
void Form_Zero_check::showResult(const ZeroRunResult& result) {
    labelResult_->setText(result.judgement.label);
    labelResult_->show();
    if (result.aborted) {
        // Nothing was logged: a certificate now would show an earlier run as if it were this one.
        commandCertificate_->hide();
        return;
    }
    // The boxes show what the log now holds: a blank for an empty text, blanks for tabs and line breaks.
    textPerformedBy_->setText(result.record.performedBy);
    textMeterTag_->setText(result.record.tag);
    textComments_->setText(result.record.comments);
    commandCertificate_->show();
}

// Ends a run from outside the window. It replaces an abort not yet picked up, and the run learns
// of it at its next call of the control hook; with no run in progress it does nothing.
void Form_Zero_check::stopRun() {
    if (running_)
        control_ = ZeroRunControl::Stop;
}

// A viewer already open is only raised and does not read the log again. A new one belongs to this
// window and starts reading before it shows; its rows come in later through the event loop.
void Form_Zero_check::logClicked() {
    if (logViewer_) {
        BringToFront(*logViewer_);
        return;
    }
    logViewer_ = new Form_valix_log(this);
    logViewer_->load(ctx_.zeroLogFileName);
    // Puts the viewer's middle on this window's middle: with that at (500, 400), a viewer of 600
    // by 400 has its own centre at (299, 199) and moves to (201, 201).
    logViewer_->move(geometry().center() - logViewer_->rect().center());
    logViewer_->show();
    BringToFront(*logViewer_);
}

// Without a chosen path nothing changes. A new one holds at once for the next run, the log viewer
// and the certificate, but reaches the settings only through exitClicked.
void Form_Zero_check::filenameClicked() {
    if (const std::optional<QString> path = ChooseZeroLogPath(ctx_.zeroLogFileName, ctx_.prompter)) {
        ctx_.zeroLogFileName = *path;
        textLogFilename_->setText(*path);
        textLogFilename_->setToolTip(*path);
    }
}

void Form_Zero_check::exitClicked() {
    if (running_ || makingCertificate_)
        return;
    // Stored here and not in closeEvent, so a close from the title bar leaves the stored path as
    // it was.
    StoreZeroLogPath(ctx_.settings, ctx_.zeroLogFileName);
    close();
}

void Form_Zero_check::closeEvent(QCloseEvent* event) {
    // A run in progress ends judged and logged, and a certificate is finished; until then the window stays.
    if (running_ || makingCertificate_) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}
