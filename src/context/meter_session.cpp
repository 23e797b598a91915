/*
 * Runs the fixed request and reply exchanges of a meter session over a MeterLink that the caller
 * owns. Each command is sent with its carriage return, and its reply is cut at a position that
 * depends on the length of the parameter number. The identity is built by two small readers, which
 * the start-up reads and the check after a reopen share. Nothing is kept here between calls:
 * results go into the caller's identity or are returned.
 */
#include "context/meter_session.h"

#include "link/meter_link.h"
#include "link/reply_fields.h"

#include <tuple>

namespace {

// The text is assigned whatever the outcome of the read, so a failed read also replaces the model
// held before.
void ReadModel(MeterLink& link, MeterIdentity& identity) {
    QString model;
    std::ignore = link.MeterTransact(QStringLiteral("R 65\r"), model);
    identity.MeterModelText = ReplyText(model, 5).toString();
}

void ReadVersion(MeterLink& link, MeterIdentity& identity) {
    QString version;
    std::ignore = link.MeterTransact(QStringLiteral("R 23\r"), version);
    identity.MeterVersionText = ReplyText(version, 5).toString();
    const qsizetype v = version.indexOf(QLatin1Char('V'));
    // Without a "V" the index is -1 and the number would be taken from near the start of the
    // reply, so the version number becomes 0 instead.
    identity.FirmwareVersionNumber = v < 0 ? 0.0 : ReplyNumber(version, v + 2);
}

} // namespace

void IdentifyMeter(MeterLink& link, MeterIdentity& identity) {
    ReadModel(link, identity);
    QString simulation;
    std::ignore = link.MeterTransact(QStringLiteral("R 124\r"), simulation);
    identity.SimulationLocked = ReplyWhole(simulation, 6) > 0;
    ReadVersion(link, identity);
}

void IdentifyMeterModel(MeterLink& link, MeterIdentity& identity) {
    ReadModel(link, identity);
    ReadVersion(link, identity);
}

QString ReadSerialNumber(MeterLink& link) {
    QString reply;
    if (!link.MeterTransact(QStringLiteral("R 34\r"), reply))
        return QString();
    return ReplyText(reply, 6).trimmed().toString();
}

QString MeterText(const MeterIdentity& identity) {
    const QString model = identity.MeterModelText.trimmed();
    const QString version = identity.MeterVersionText.trimmed();
    if (model.isEmpty() && version.isEmpty())
        return QStringLiteral("meter not identified");
    // The outer trim removes the two separating blanks when only one of the texts is known.
    return (model + QStringLiteral("  ") + version).trimmed();
}

ReopenCheck CheckMeterAfterReopen(MeterLink& link, const MeterIdentity& known) {
    ReopenCheck check;
    check.identity.UserName = known.UserName;
    IdentifyMeter(link, check.identity);
    check.answered = !check.identity.MeterModelText.isEmpty() && !check.identity.MeterVersionText.isEmpty();
    // Two empty identities also compare equal, so sameMeter means something only when answered is
    // true.
    check.sameMeter = check.identity.MeterModelText == known.MeterModelText &&
                      check.identity.MeterVersionText == known.MeterVersionText;
    return check;
}

StatusRead ReadStatusWord(MeterLink& link) {
    StatusRead status;
    status.replied = link.MeterTransact(QStringLiteral("R 106\r"), status.reply);
    return status;
}

AlarmLabels ReadMainAlarms(MeterLink& link) {
    const StatusRead status = ReadStatusWord(link);
    return DecodeAlarms(status.replied, status.reply, AlarmWording::Main);
}

QString ResetTotalQuestion(const QString& total, const QString& elapsedTime) {
    // " 12.5 " becomes " (12.5)"; a blank figure adds nothing, so the sentence still reads
    // correctly.
    const auto figure = [](const QString& text) {
        return text.trimmed().isEmpty() ? QString() : QStringLiteral(" (") + text.trimmed() + u')';
    };
    return QStringLiteral("You are about to reset the total") + figure(total) +
           QStringLiteral(" and the elapsed time") + figure(elapsedTime) +
           QStringLiteral(" to zero. They cannot be brought back.  OK to proceed ?");
}

bool ResetTotal(MeterLink& link, const WriteRecording& recording) {
    QString reply;
    const bool answered = link.TransactAndSettle(QStringLiteral("S 57 2\r"), reply);
    // The command is noted without its carriage return, and also when no answer came, with the
    // outcome passed along.
    recording.noteCommand(link, QStringLiteral("S 57 2"), answered);
    return answered;
}

void LogOut(MeterLink& link) {
    QString reply;
    std::ignore = link.TransactAndSettle(QStringLiteral("S 24 ?\r"), reply);
}

void LogOutForExit(MeterLink& link, const QString& masterPassword) {
    QString reply;
    std::ignore = link.TransactAndSettle(QStringLiteral("S 24 ") + masterPassword + QLatin1Char('\r'), reply);
    std::ignore = link.TransactAndSettle(QStringLiteral("S 57 4\r"), reply);
    LogOut(link);
    // This must stay last, because the three commands before it still need the link.
    link.shutDown();
}
