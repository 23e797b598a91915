// The commands that look at the meter or change one thing on it: info, read, write, reset-total,
// reset-crc.
#include "catalogue/param_catalogue.h"
#include "cli/ctl_command.h"
#include "cli/ctl_param_read.h"
#include "config/config_backup.h"
#include "config/config_meter.h"
#include "config/setting_editors.h"
#include "config/typed_for_meter.h"
#include "context/alarm_decoding.h"
#include "context/app_context.h"
#include "context/meter_session.h"
#include "link/meter_link.h"
#include "util/number_format.h"

#include <QJsonArray>

namespace {

// Shared by the two reset commands and tested in RunMeterAction. The log command has an option of
// the same name with another meaning; each sits in its own unnamed namespace, so they do not
// clash.
const QCommandLineOption kYes(QStringLiteral("yes"),
                              QStringLiteral("Confirm the action; nothing is done without."));

QJsonArray JsonList(const QStringList& texts) {
    return QJsonArray::fromStringList(texts);
}

// Gathers everything first and prints one result even when the serial number or the status word
// went unanswered; the exit code reports the gap. It reads without logging in.
CtlExit RunInfo(CtlCall& call) {
    if (!call.arguments.isEmpty())
        return call.usage(QStringLiteral("info takes no arguments"));
    CtlSession& session = call.session();
    if (const CtlExit connected = session.connect(); connected != CtlExit::Ok)
        return connected;
    AppContext& ctx = session.context();
    const CtlParamRead serial = ReadCtlParam(session.meter(), ctx.catalogue, 34);
    const StatusRead status = ReadStatusWord(ctx.link);
    // Without a reply the list holds the single text "No response", so a JSON consumer must look
    // at statusReplied before taking the entries for alarms.
    const QStringList alarms = status.replied ? StatusAlarmTexts(status.reply, AlarmWording::Main)
                                              : QStringList{QStringLiteral("No response")};
    const CurrentUnits& units = ctx.reads.units();
    // Drops the first two space-separated fields of the reply and keeps the rest: "a b c d" would
    // give "c d". A reply with fewer than three fields gives an empty value.
    const QString statusValue = status.reply.section(u' ', 2);
    const QString model = ctx.identity.MeterModelText.trimmed();
    const QString version = ctx.identity.MeterVersionText.trimmed();
    // On failure the JSON carries an empty serial, while the text output further down prints
    // serial.text in its place.
    const QString serialNumber = serial.replied ? serial.value.trimmed() : QString();

    const QJsonObject unitObject{{QStringLiteral("flow"), units.FlowUnitName},
                                 {QStringLiteral("total"), units.TotalUnitName},
                                 {QStringLiteral("temperature"), units.TempUnitName},
                                 {QStringLiteral("pressure"), units.PressUnitName},
                                 {QStringLiteral("velocity"), units.VelocityUnitName},
                                 {QStringLiteral("pipeSize"), units.PipeSizeUnitName}};
    const QJsonObject object{{QStringLiteral("port"), QStringLiteral("COM%1").arg(ctx.link.portNumber())},
                             {QStringLiteral("model"), model},
                             {QStringLiteral("version"), version},
                             {QStringLiteral("serial"), serialNumber},
                             {QStringLiteral("units"), unitObject},
                             {QStringLiteral("statusReplied"), status.replied},
                             {QStringLiteral("status"), statusValue},
                             {QStringLiteral("alarms"), JsonList(alarms)}};
    QString text;
    text += QStringLiteral("Port:           COM%1\n").arg(ctx.link.portNumber());
    text += QStringLiteral("Model:          ") + model + u'\n';
    text += QStringLiteral("Version:        ") + version + u'\n';
    text += QStringLiteral("Serial number:  ") + (serial.replied ? serialNumber : serial.text) + u'\n';
    // All six names go in through one arg() call, which replaces the places in a single pass, so a
    // percent sign in a unit name cannot be taken for a place marker.
    text += QStringLiteral("Units:          flow %1, total %2, temperature %3, pressure %4, velocity %5, "
                           "pipe size %6\n")
                .arg(units.FlowUnitName, units.TotalUnitName, units.TempUnitName, units.PressUnitName,
                     units.VelocityUnitName, units.PipeSizeUnitName);
    text += QStringLiteral("Status word:    ") + (status.replied ? statusValue : QStringLiteral("no reply")) +
            u'\n';
    for (const QString& alarm : alarms)
        text += QStringLiteral("  ") + alarm + u'\n';
    call.output.result(object, text);
    return serial.replied && status.replied ? CtlExit::Ok : CtlExit::MeterFailed;
}

// Works in two passes: every argument is parsed before the session connects, so one bad number
// means that nothing is read. The reads then follow the order typed, and a number given twice is
// read twice.
CtlExit RunRead(CtlCall& call) {
    // Looked up by name because the option object is created inside MeterCommands; the two
    // spellings have to stay the same.
    const bool raw = call.parser.isSet(QStringLiteral("raw"));
    if (call.arguments.isEmpty())
        return call.usage(QStringLiteral("read needs at least one parameter number"));
    QList<int> numbers;
    for (const QString& argument : call.arguments) {
        int number = 0;
        if (!ParseParamNumber(argument, number))
            return call.usage(QStringLiteral("'%1' is not a parameter number (0 to %2)")
                                  .arg(argument)
                                  .arg(kLastProtocolParam));
        numbers << number;
    }
    CtlSession& session = call.session();
    if (const CtlExit connected = session.connect(); connected != CtlExit::Ok)
        return connected;
    // Turns to MeterFailed at the first parameter without a reply and is not set back, while the
    // loop carries on with the remaining numbers.
    CtlExit exit = CtlExit::Ok;
    for (int number : numbers) {
        const CtlParamRead read = ReadCtlParam(session.meter(), session.context().catalogue, number);
        if (!read.replied)
            exit = CtlExit::MeterFailed;
        // --raw changes only the text form; the JSON is the same either way. The formatted line
        // pads the number to three digits, so 12 prints as 012. Without a reply both forms fall
        // back on read.text.
        QString text;
        if (raw)
            text = read.replied ? read.reply : read.text;
        else
            text = QStringLiteral("%1 %2: %3").arg(number, 3, 10, QLatin1Char('0')).arg(read.name, read.text);
        call.output.result(read.json(), text);
    }
    return exit;
}

// Runs in a fixed order: parse the number, connect, build the command as the catalogue demands,
// log in, write, read back, judge. The connection comes before the value is checked because the
// meter's catalogue decides whether the parameter takes text or a number. Success means that the
// write was answered and that the read-back matches what was sent.
CtlExit RunWrite(CtlCall& call) {
    if (call.arguments.size() != 2)
        return call.usage(QStringLiteral("write takes a parameter number and a value"));
    int number = 0;
    if (!ParseParamNumber(call.arguments.at(0), number))
        return call.usage(QStringLiteral("'%1' is not a parameter number (0 to %2)")
                              .arg(call.arguments.at(0))
                              .arg(kLastProtocolParam));
    const QString typed = call.arguments.at(1);
    CtlSession& session = call.session();
    if (const CtlExit connected = session.connect(); connected != CtlExit::Ok)
        return connected;
    AppContext& ctx = session.context();
    // param() may give null for a number the catalogue does not hold; the parameter is then
    // treated as numeric, so text is refused for it.
    const ParamDef* param = ctx.catalogue.param(number);
    const bool textParameter = param && param->ValueFormat == QLatin1String("%s");
    QString command;
    QString written; // the value as it goes on the line, to hold against what the meter keeps
    if (textParameter) {
        if (!FitsOnTheLine(typed))
            return call.usage(
                QStringLiteral("the value holds characters that cannot go on the meter's line"));
        // The text is joined on after arg() has filled in the number, so a percent sign in it goes
        // out as typed. For parameter 7 and the text AB the command is "S 007 AB".
        written = typed;
        command = QStringLiteral("S %1 ").arg(number, 3, 10, QLatin1Char('0')) + written;
    } else {
        // As the editors read a typed answer: a value that is not a number sends nothing.
        const TypedAnswer answer = ReadTypedAnswer(typed);
        if (answer.kind != TypedAnswer::Kind::Number)
            return call.usage(NotANumberMessage(typed));
        // The command and the text for the later comparison both come from the parsed number, not
        // from the typed characters, so spellings that parse to the same number are sent and
        // compared alike.
        command = SettingWriteCommand(number, answer.value);
        written = SignedNumberText(answer.value);
    }
    // Logging in waits until the value has been accepted, so a mistyped value costs no login and
    // sends no write.
    if (const CtlExit in = session.logIn(); in != CtlExit::Ok)
        return in;
    const ConfigMeter meter = session.meter();
    // Any reply that is not empty counts as an answer; its content is not examined. Whether the
    // value took effect is decided by the read-back, which is done even after an unanswered write
    // so that the output can show what the meter holds.
    const bool answered = !meter.write(command).isEmpty();
    const CtlParamRead kept = ReadCtlParam(meter, ctx.catalogue, number);
    // The reply is tested first, so that a read-back that failed is not compared as if it were a
    // value.
    const bool held = kept.replied && KeptAsWritten(written, kept.value);
    // The read-back's JSON is extended with the command sent and the two verdicts. It is printed
    // before the failure checks, so a consumer gets it whatever the exit code.
    QJsonObject object = kept.json();
    object.insert(QStringLiteral("sent"), command);
    object.insert(QStringLiteral("answered"), answered);
    object.insert(QStringLiteral("kept"), held);
    call.output.result(
        object, QStringLiteral("%1 %2: %3").arg(number, 3, 10, QLatin1Char('0')).arg(kept.name, kept.text));
    // The checks run in this order because held is also false when the read-back failed: tested
    // earlier, it would report a value not kept where there was none to compare. An unanswered
    // write fails the command even if the read-back matches.
    if (!answered) {
        call.output.error(QStringLiteral("the meter did not answer the write"));
        return CtlExit::MeterFailed;
    }
    if (!kept.replied) {
        call.output.error(QStringLiteral("the meter did not answer the read-back"));
        return CtlExit::MeterFailed;
    }
    // The message prefers the formatted text and falls back on the bare value when the catalogue
    // gives none, so that it still names what the meter holds.
    if (!held) {
        call.output.error(
            QStringLiteral("the meter did not keep %1: it holds %2")
                .arg(written.trimmed(), kept.text.isEmpty() ? kept.value.trimmed() : kept.text));
        return CtlExit::MeterFailed;
    }
    return CtlExit::Ok;
}

// The total and the elapsed time back to zero, or the CRC of the critical data computed again: each only
// when --yes says so, since neither can be undone.
CtlExit RunMeterAction(CtlCall& call, const QString& what, bool (*action)(CtlSession&)) {
    // The action is a plain function pointer, so only lambdas without captures can be passed for
    // it. The text in what is used in a sentence, in the JSON and after "Done: ", so it has to be
    // a noun phrase such as "total reset".
    if (!call.arguments.isEmpty())
        return call.usage(QStringLiteral("this command takes no arguments"));
    // Tested before connecting, so without --yes the meter is neither contacted nor asked for a
    // login.
    if (!call.parser.isSet(kYes))
        return call.usage(QStringLiteral("this %1 cannot be undone: give --yes to go ahead").arg(what));
    CtlSession& session = call.session();
    // Neither reset prints a value with a unit, so the session is told that the units are not
    // needed; the reading commands connect with the default.
    if (const CtlExit connected = session.connect(CtlSession::Units::NotNeeded); connected != CtlExit::Ok)
        return connected;
    if (const CtlExit in = session.logIn(); in != CtlExit::Ok)
        return in;
    const bool done = action(session);
    // The JSON is printed for a failure too, with answered false and an empty text; the error then
    // follows on its own.
    call.output.result({{QStringLiteral("action"), what}, {QStringLiteral("answered"), done}},
                       done ? QStringLiteral("Done: ") + what : QString());
    if (!done) {
        call.output.error(QStringLiteral("No response detected"));
        return CtlExit::MeterFailed;
    }
    return CtlExit::Ok;
}

} // namespace

// Builds the command table: name, summary, argument pattern, help text, options and handler for
// each entry. Handlers check their own arguments, so the pattern is not the only place that states
// how many are taken.
QList<CtlCommand> MeterCommands() {
    QList<CtlCommand> commands;
    commands << CtlCommand{QStringLiteral("info"),
                           QStringLiteral("Model, version, serial number, units and alarms of the meter."),
                           QString(),
                           QStringLiteral("The status word is decoded into the main window's alarm texts."),
                           {},
                           RunInfo};
    // The option is made in place because no other command uses it. Renaming it means changing the
    // lookup in RunRead as well.
    commands << CtlCommand{
        QStringLiteral("read"),
        QStringLiteral("Read parameters and show them with their units."),
        QStringLiteral("N..."),
        QStringLiteral("Each value is formatted by the parameter catalogue of the meter's "
                       "version.\nExample: q7300ctl read 0 12 20"),
        {QCommandLineOption(QStringLiteral("raw"), QStringLiteral("Print the meter's reply as it came."))},
        RunRead};
    commands << CtlCommand{
        QStringLiteral("write"),
        QStringLiteral("Log in, write a parameter, and show what the meter keeps."),
        QStringLiteral("N VALUE"),
        QStringLiteral("The value must be a number (text parameters take text). The write "
                       "waits for the meter to settle, then the parameter is read back.\n"
                       "The password comes from Q7300_PASSWORD or, with --password -, from "
                       "standard input.\nExample: Q7300_PASSWORD=... q7300ctl write 29 0.5"),
        {},
        RunWrite};
    commands << CtlCommand{QStringLiteral("reset-total"),
                           QStringLiteral("Reset the total and the elapsed time (needs --yes)."),
                           QString(),
                           QStringLiteral("The total is the meter's record of the gas delivered: once reset "
                                          "it cannot be brought back, so the command runs only with --yes. "
                                          "Logs in first (the password as for write).\nExample: "
                                          "Q7300_PASSWORD=... q7300ctl reset-total --yes"),
                           {kYes},
                           [](CtlCall& call) {
                               // The outer lambda has the shape of a handler and supplies the
                               // wording; the inner one captures nothing, so it converts to the
                               // function pointer that RunMeterAction expects. It is called only
                               // after the --yes check, the connection and the login have
                               // succeeded.
                               return RunMeterAction(call, QStringLiteral("total reset"), [](CtlSession& s) {
                                   return ResetTotal(s.link(), s.meter().recording());
                               });
                           }};
    commands << CtlCommand{
        QStringLiteral("reset-crc"),
        QStringLiteral("Compute and store the CRC of the critical data again (needs --yes)."),
        QString(),
        QStringLiteral("The meter keeps a checksum (CRC) over its critical data and raises an alarm when the "
                       "data no longer match it. After a deliberate change of that data (a calibration, a "
                       "restore) this computes the CRC again and stores it, which clears the alarm; done "
                       "after an unintended change it would hide that change. Runs only with --yes, and "
                       "logs in first (the password as for write).\nExample: Q7300_PASSWORD=... q7300ctl "
                       "reset-crc --yes"),
        {kYes},
        [](CtlCall& call) {
            // Same path as the total reset, with only the wording and the action changed, so a
            // change to the confirmation or login steps in RunMeterAction reaches both commands.
            return RunMeterAction(call, QStringLiteral("CRC reset"),
                                  [](CtlSession& s) { return ResetCrc(s.meter()); });
        }};
    return commands;
}
