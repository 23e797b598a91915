// The zero verification run as its window makes it: the same run, the same log record, the same
// certificate.
#include "cli/ctl_command.h"
#include "cli/ctl_interrupt.h"
#include "context/app_context.h"
#include "link/meter_link.h"
#include "platform/settings_store.h"
#include "verify/zero_certificate.h"
#include "verify/zero_log.h"
#include "verify/zero_records.h"
#include "verify/zero_verification.h"

#include <QDir>
#include <QFileInfo>

namespace {

// No default is set here, because the login name is known only from the session; RunZeroVerify
// fills it in.
const QCommandLineOption
    kPerformedBy(QStringLiteral("performed-by"),
                 QStringLiteral("Who made the run, for the log (default: the login name)."),
                 QStringLiteral("name"));
const QCommandLineOption kTag(QStringLiteral("tag"), QStringLiteral("The meter's tag, for the log."),
                              QStringLiteral("tag"));
const QCommandLineOption kComment(QStringLiteral("comment"), QStringLiteral("A comment for the log."),
                                  QStringLiteral("text"));
// Without it RunZeroVerify takes the log path stored in the settings.
const QCommandLineOption kLog(QStringLiteral("log"),
                              QStringLiteral("The verification log (default: the program's)."),
                              QStringLiteral("file"));
// A flag without a value: the path of the PDF comes back from the certificate step and is not
// chosen here.
const QCommandLineOption kCertificate(QStringLiteral("certificate"),
                                      QStringLiteral("Write the PDF certificate after the run (needs "
                                                     "LibreOffice Calc)."));

// Decides the exit code alone. A warning counts as passed; any other verdict does not.
bool Passed(ZeroVerdict verdict) {
    return verdict == ZeroVerdict::Pass || verdict == ZeroVerdict::Warning;
}

// Makes the certificate from the log the run was just written to, so it must come after a
// successful log write. It adds the "certificate" key to the caller's object and returns Ok only
// when the PDF was written.
CtlExit MakeCertificate(CtlCall& call, CtlSession& session, const QString& logPath, QJsonObject& object) {
    AppContext& ctx = session.context();
    // A failed export offers the filled sheet in a spreadsheet program; there is none to show it here.
    session.prompter().setAnswerYes(false);
    ZeroCertificateHooks hooks;
    hooks.progress = [&call](const QString& step) { call.output.progress(step); };
    const ZeroCertificateResult certificate =
        MakeZeroCertificate(ctx.link, ctx.spreadsheets, session.prompter(), ctx.programDir, logPath,
                            session.clock().now().date(), hooks);
    // The spreadsheet program is shut down whatever the outcome, before the record is kept and the
    // result judged.
    ctx.spreadsheets.shutdown();
    // Whether there is something to record is decided by ZeroCertificateRecord, not by the success
    // test below.
    if (const std::optional<NewRecord> record = ZeroCertificateRecord(certificate, session.clock().now()))
        ctx.records.keep(*record);
    const bool written = certificate.outcome == ZeroCertificateResult::Outcome::PdfWritten;
    // An empty path tells that a certificate was asked for but not written; without the option the
    // key is missing altogether.
    object.insert(QStringLiteral("certificate"), written ? certificate.pdfPath : QString());
    if (written)
        call.output.progress(QStringLiteral("Certificate: ") + certificate.pdfPath);
    return written ? CtlExit::Ok : CtlExit::FileFailed;
}

// The order matters: texts and log path are checked first, then the session connects and logs in,
// the log is prepared, and the run is made. Each step that fails ends the command before the next,
// so the run does not begin with a log that cannot be used.
CtlExit RunZeroVerify(CtlCall& call) {
    if (!call.arguments.isEmpty())
        return call.usage(QStringLiteral("zero-verify takes no arguments"));
    // Refused before the meter is asked anything: the log would hold something else than was typed.
    const std::pair<QString, const QCommandLineOption*> texts[] = {
        {QStringLiteral("Performed By"), &kPerformedBy},
        {QStringLiteral("Meter TAG"), &kTag},
        {QStringLiteral("Comments"), &kComment}};
    // The three texts that go into the log are checked in turn and the first refusal is shown; an
    // option not given is checked as empty text.
    for (const auto& [field, option] : texts)
        if (const QString refusal = ZeroLogTextRefusal(field, call.parser.value(*option)); !refusal.isEmpty())
            return call.usage(refusal);
    CtlSession& session = call.session();
    // A path typed by the user is made absolute against the current folder; the stored path is
    // used as it is.
    const QString logPath =
        call.parser.isSet(kLog)
            ? QDir::toNativeSeparators(QFileInfo(call.parser.value(kLog)).absoluteFilePath())
            : StoredZeroLogPath(session.settings());
    if (call.refusesFolder(logPath))
        return CtlExit::FileFailed;
    if (const CtlExit connected = session.connect(CtlSession::Units::NotNeeded); connected != CtlExit::Ok)
        return connected;
    // The run needs a login, unlike the monitor command, and a refused one ends here with the
    // session's code.
    if (const CtlExit in = session.logIn(); in != CtlExit::Ok)
        return in;
    // Running the command is the confirmation that no gas flows; a missing log folder is created.
    session.prompter().setAnswerYes(true);
    // The questions asked in here are answered by the prompter's yes set just above, so that line
    // has to come first.
    if (!PrepareZeroRun(logPath, session.prompter()))
        return CtlExit::FileFailed;

    // Declared before the hooks because the control hook holds a reference to it and must not
    // outlive it.
    const CtlInterrupt interrupt;
    // Starts at -1 so that a countdown beginning at 0 or above is shown the first time.
    int lastShown = -1;
    ZeroRunHooks hooks;
    hooks.progress = [&](int countdown, double drift) {
        // Repeated calls with the same second are dropped: 30, 30, 29 gives two lines. The drift
        // shown is therefore the one at the first call of each second.
        if (countdown == lastShown)
            return;
        lastShown = countdown;
        call.output.progress(
            QStringLiteral("Countdown %1 s, drift %2 %").arg(countdown).arg(QString::number(drift, 'f', 2)));
    };
    // Ctrl+C tells the meter to stop; the run is then neither judged nor logged.
    hooks.control = [&interrupt] {
        // A request is passed on as an answer to the run, which then ends in its own way, instead
        // of the command breaking off while the meter is still at work.
        return interrupt.requested() ? ZeroRunControl::Abort : ZeroRunControl::Continue;
    };
    // The test is for the option, not for its text, so a name given as empty stays empty and is
    // not replaced by the login name.
    const QString performedBy = call.parser.isSet(kPerformedBy) ? call.parser.value(kPerformedBy)
                                                                : session.context().identity.UserName;
    // Returns when the run is over; until then the two hooks are the way it reports and is
    // stopped.
    const ZeroRunResult run =
        RunZeroVerification(session.link(), session.clock(), logPath, performedBy, call.parser.value(kTag),
                            call.parser.value(kComment), hooks);
    // Kept before the outcome is looked at, so a log that could not be written does not hold back
    // the record.
    if (const std::optional<NewRecord> record =
            ZeroRunRecord(run, session.context().identity, session.clock().now(), logPath))
        session.context().records.keep(*record);

    // Built for each outcome, the aborted run included, so a script finds the same keys and can
    // tell the cases apart by "aborted" and "logWritten".
    QJsonObject object{{QStringLiteral("verdict"), ZeroVerdictName(run.judgement.verdict)},
                       {QStringLiteral("label"), run.judgement.label},
                       {QStringLiteral("drift"), run.drift},
                       {QStringLiteral("driftRead"), run.driftRead},
                       {QStringLiteral("limit"), run.limit},
                       {QStringLiteral("aborted"), run.aborted},
                       {QStringLiteral("serial"), run.record.serial},
                       {QStringLiteral("log"), logPath},
                       {QStringLiteral("logWritten"), run.logWritten}};
    // The verdict gives the first exit code; the branches below may replace it.
    CtlExit exit = Passed(run.judgement.verdict) ? CtlExit::Ok : CtlExit::MeterFailed;
    // The branches exclude one another: a certificate is tried just for a run that was not aborted
    // and is in the log, since it is made from that log.
    if (run.aborted) {
        call.output.error(QStringLiteral("the run was aborted: nothing was judged or logged"));
    } else if (!run.logWritten) {
        call.output.error(ZeroLogWriteFailedText(logPath, run.logError));
        // A log that was not written outweighs the verdict, so even a pass ends with FileFailed.
        exit = CtlExit::FileFailed;
    } else if (call.parser.isSet(kCertificate)) {
        // The certificate is made for a failed verdict too. Its own failure counts only after a
        // pass: a failed verdict with a failed certificate stays MeterFailed, so the worse news
        // about the meter is not hidden.
        if (const CtlExit made = MakeCertificate(call, session, logPath, object); exit == CtlExit::Ok)
            exit = made;
    }
    // Printed last because MakeCertificate may have added its path to the object.
    call.output.result(object, run.judgement.label);
    return exit;
}

} // namespace

// The five options are declared here as the same objects RunZeroVerify reads; one left out of this
// list would be unknown to the parser.
QList<CtlCommand> ZeroCommands() {
    return {
        CtlCommand{QStringLiteral("zero-verify"),
                   QStringLiteral("Run the zero verification, log it, and print the verdict."),
                   QString(),
                   QStringLiteral("No gas may flow during the run, which takes about a minute. The run is "
                                  "appended to the verification log. The exit code is 0 for a pass or a "
                                  "warning, 1 for any other verdict. Ctrl+C tells the meter to stop; an "
                                  "aborted run is not logged and exits 1.\n"
                                  "Example: Q7300_PASSWORD=... q7300ctl zero-verify --performed-by \"A. "
                                  "Smith\" --tag FT-101 --certificate"),
                   {kPerformedBy, kTag, kComment, kLog, kCertificate},
                   RunZeroVerify}};
}
