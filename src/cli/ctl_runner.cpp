/*
 * Carries a command line from its raw arguments to an exit code. RunCtl makes the output;
 * RunCommandLine parses twice, first the options up to the command's name and then the line with
 * that command's options, runs the command on a CtlCall and finishes its session if it has one;
 * RunCtl then closes the output with the result. Help and completion are built from the same
 * command list and global options as the parsing. Negative numbers are marked before the first
 * parse, and the marks are taken off the arguments handed to a command.
 */
#include "cli/ctl_runner.h"

#include "cli/ctl_command.h"
#include "cli/ctl_completion.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <algorithm>

namespace {

const QString kTool = QStringLiteral("q7300ctl");

// A negative number is an argument ("write 29 -3"), not an option; it passes the parser in disguise.
const QString kNegativeMark = QStringLiteral("\x01");

// "-3" and "-.5" match and get the mark, so they no longer begin with a dash; "-h", "--json" and a
// lone "-" do not match and pass unchanged. Marked arguments must go through Undisguised before
// they are used or shown.
QStringList DisguiseNegativeNumbers(QStringList arguments) {
    static const QRegularExpression negative(QStringLiteral("^-\\.?\\d"));
    for (QString& argument : arguments)
        if (negative.match(argument).hasMatch())
            argument.prepend(kNegativeMark);
    return arguments;
}

QStringList Undisguised(QStringList arguments) {
    for (QString& argument : arguments)
        if (argument.startsWith(kNegativeMark))
            argument.remove(0, kNegativeMark.size());
    return arguments;
}

struct GlobalOptions {
    QCommandLineOption port{
        QStringLiteral("port"),
        QStringLiteral("The meter's port: COMn from the port map, or a device path. Without "
                       "it the meter is looked for as the program does."),
        QStringLiteral("port")};
    QCommandLineOption noChecksum{QStringLiteral("no-checksum"),
                                  QStringLiteral("Send and expect lines without checksums.")};
    QCommandLineOption json{QStringLiteral("json"), QStringLiteral("Print each result as one JSON object.")};
    QCommandLineOption quiet{QStringLiteral("quiet"), QStringLiteral("Leave out progress and notes.")};
    QCommandLineOption password{QStringLiteral("password"),
                                QStringLiteral("'-' reads the meter password from standard input (without "
                                               "echo). Otherwise it comes from Q7300_PASSWORD; it is never "
                                               "taken from the command line."),
                                QStringLiteral("-")};
    QCommandLineOption commLog{QStringLiteral("comm-log"),
                               QStringLiteral("Write the communication log (passwords masked) to file at "
                                              "the end."),
                               QStringLiteral("file")};
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help.")};

    // Parsing, help and completion take the global options from this list, in this order; a new
    // member has no effect on them until it is added here.
    QList<QCommandLineOption> all() const { return {port, noChecksum, json, quiet, password, commLog, help}; }
    void addTo(QCommandLineParser& parser) const { parser.addOptions(all()); }
};

// Declared ahead because the two need each other: RunCompletion asks for the list of commands, and
// that list holds RunCompletion.
QList<CtlCommand> AllCommands();

// The script that teaches a shell the tool's commands, options and parameters.
CtlExit RunCompletion(CtlCall& call) {
    const QString shell = call.arguments.value(0);
    if (call.arguments.size() != 1 || (shell != QLatin1String("bash") && shell != QLatin1String("zsh")))
        return call.usage(QStringLiteral("completion takes the shell: bash or zsh"));
    const QList<CtlCommand> commands = AllCommands();
    const QList<QCommandLineOption> globals = GlobalOptions().all();
    call.output.print(shell == QLatin1String("bash") ? BashCompletion(commands, globals)
                                                     : ZshCompletion(commands, globals));
    return CtlExit::Ok;
}

QList<CtlCommand> AllCommands() {
    QList<CtlCommand> commands;
    for (const auto& group : {PortCommands, MeterCommands, MonitorCommands, BackupCommands, ZeroCommands,
                              LogCommands, RecordsCommands, SupportCommands})
        commands += group();
    commands << CtlCommand{QStringLiteral("completion"),
                           QStringLiteral("Print the shell completion script for bash or zsh."),
                           QStringLiteral("SHELL"),
                           QStringLiteral("The Debian package installs both. By hand:\n"
                                          "  q7300ctl completion bash > ~/.local/share/bash-completion/"
                                          "completions/q7300ctl"),
                           {},
                           RunCompletion};
    return commands;
}

QString ToolHelp(const QList<CtlCommand>& commands, const QCommandLineParser& globals) {
    QString text = QStringLiteral("Usage: %1 [options] <command> [command options] [arguments]\n\n"
                                  "Monitors, configures and verifies a Q-7300 thermal mass flow meter "
                                  "from the command line.\n\nCommands:\n")
                       .arg(kTool);
    // The longest name sets the column: if it has 10 letters, names are padded to 12, so at least
    // two blanks stand before each summary.
    qsizetype width = 0;
    for (const CtlCommand& command : commands)
        width = std::max(width, command.name.size());
    for (const CtlCommand& command : commands)
        text += QStringLiteral("  ") + command.name.leftJustified(width + 2) + command.summary + u'\n';
    // The options part of the parser's own help.
    const QString options = globals.helpText();
    // What stands before the heading is the parser's own usage text, which the lines above
    // replace. If the heading is not found, the parser's whole help is used rather than losing the
    // options.
    const qsizetype at = options.indexOf(QStringLiteral("Options:"));
    text += u'\n' + (at >= 0 ? options.mid(at) : options);
    text += QStringLiteral("\n'%1 <command> --help' tells more about a command.\n\n").arg(kTool);
    text += CtlExitCodesText();
    return text;
}

QString CommandHelp(const CtlCommand& command, const QCommandLineParser& parser) {
    QString text = QStringLiteral("Usage: %1 %2 [options]").arg(kTool, command.name);
    if (!command.synopsis.isEmpty())
        text += u' ' + command.synopsis;
    text += QStringLiteral("\n\n") + command.summary + u'\n';
    if (!command.description.isEmpty())
        text += u'\n' + command.description + u'\n';
    const QString options = parser.helpText();
    // Here a missing heading leaves the section out, as for a command without options in AllHelp.
    if (const qsizetype at = options.indexOf(QStringLiteral("Options:")); at >= 0)
        text += u'\n' + options.mid(at);
    return text;
}

// The tool's help and each command's, with the command's own options: the manual page, so it never says
// other than --help does.
QString AllHelp(const QList<CtlCommand>& commands, const QCommandLineParser& globals) {
    QString text = ToolHelp(commands, globals);
    for (const CtlCommand& command : commands) {
        // This parser gets only the command's own options, as ToolHelp has already listed the
        // global ones; for "<command> --help" the parser holds both.
        QCommandLineParser own;
        own.addOptions(command.options);
        text += QStringLiteral("\nCommand %1:\n\n").arg(command.name) + CommandHelp(command, own);
    }
    return text;
}

} // namespace

namespace {

CtlExit RunCommandLine(const QStringList& arguments, std::FILE* in, CtlOutput& output) {
    const GlobalOptions global;
    const QList<CtlCommand> commands = AllCommands();

    // First the options before the command, up to its name.
    QCommandLineParser front;
    global.addTo(front);
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("Show the version."));
    front.addOption(version);
    const QCommandLineOption helpAll(QStringLiteral("help-all"),
                                     QStringLiteral("Show this help and every command's."));
    front.addOption(helpAll);
    // Without this mode the first parse would go on past the command's name and refuse options
    // that only the command knows.
    front.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const QStringList disguised = DisguiseNegativeNumbers(arguments);
    // parse() reports failure by its return value, where process() would print the message and end
    // the program itself; this way the error goes through output and so into the JSON object too.
    if (!front.parse(disguised)) {
        output.error(front.errorText());
        return CtlExit::Usage;
    }
    const QStringList rest = front.positionalArguments();
    // Version and help are answered here only when no command is given. With one, --help stays in
    // the line for the second parse and shows that command's help.
    if (rest.isEmpty()) {
        if (front.isSet(version)) {
            output.print(QStringLiteral("%1 %2\n").arg(kTool, QCoreApplication::applicationVersion()));
            return CtlExit::Ok;
        }
        if (front.isSet(global.help)) {
            output.print(ToolHelp(commands, front));
            return CtlExit::Ok;
        }
        if (front.isSet(helpAll)) {
            output.print(AllHelp(commands, front));
            return CtlExit::Ok;
        }
        output.error(QStringLiteral("no command given; '%1 --help' lists them").arg(kTool));
        return CtlExit::Usage;
    }
    // The mark is taken off first, so a line such as "q7300ctl -3" is answered with the name as it
    // was typed.
    const QString name = Undisguised({rest.first()}).first();
    const auto command = std::find_if(commands.begin(), commands.end(),
                                      [&name](const CtlCommand& c) { return c.name == name; });
    if (command == commands.end()) {
        output.error(QStringLiteral("unknown command '%1'; '%2 --help' lists them").arg(name, kTool));
        return CtlExit::Usage;
    }

    // Then the whole line again with the command's own options: the global ones may come on either side.
    QCommandLineParser parser;
    global.addTo(parser);
    parser.addOptions(command->options);
    // The words in rest are the tail of disguised, so cutting off that many leaves the tool's name
    // and the options before the command. For "q7300ctl --json write 29 -3" there are 5 words and
    // rest has 3: the first 2 stay, rest.mid(1) adds 29 and the marked -3, and only "write" is
    // gone. The tool's name has to stay, since parse() skips the first word.
    QStringList line = disguised.mid(0, disguised.size() - rest.size());
    line += rest.mid(1);
    if (!parser.parse(line)) {
        output.error(QStringLiteral("%1: %2").arg(command->name, parser.errorText()));
        return CtlExit::Usage;
    }
    if (parser.isSet(global.help)) {
        output.print(CommandHelp(*command, parser));
        return CtlExit::Ok;
    }

    CtlGlobals globals;
    globals.port = parser.value(global.port);
    globals.noChecksum = parser.isSet(global.noChecksum);
    globals.json = parser.isSet(global.json);
    globals.quiet = parser.isSet(global.quiet);
    globals.commLogPath = parser.value(global.commLog);
    if (parser.isSet(global.password)) {
        // Whatever else is given would be a password in the process list: refused before it is used.
        if (parser.value(global.password) != QStringLiteral("-")) {
            output.error(
                QStringLiteral("--password takes only '-' (standard input); the password is never "
                               "taken from the command line. Set Q7300_PASSWORD or use --password -."));
            return CtlExit::Usage;
        }
        globals.passwordFromInput = true;
    }
    // From here the parsed options count, replacing the plain search for --json in RunCtl.
    output.setJson(globals.json);
    output.setQuiet(globals.quiet);

    CtlCall call(parser, Undisguised(parser.positionalArguments()), output, globals, in);
    // The log is written at the end, so a folder given as its path is refused now, before the
    // command does its work.
    if (!globals.commLogPath.isEmpty() &&
        call.refusesFolder(QFileInfo(globals.commLogPath).absoluteFilePath()))
        return CtlExit::FileFailed;
    CtlExit exit = command->run(call);
    // The session is finished even after a failed command, but the command's own code wins: 1 from
    // the command and 3 from finish() give 1, while 0 and 3 give 3.
    if (call.hasSession()) {
        const CtlExit finished = call.session().finish();
        if (exit == CtlExit::Ok)
            exit = finished;
    }
    return exit;
}

} // namespace

int RunCtl(const QStringList& arguments, std::FILE* in, std::FILE* out, std::FILE* err) {
    // Known before the line is parsed, so a command line that cannot be understood is answered in JSON too.
    CtlOutput output(out, err, arguments.contains(QStringLiteral("--json")));
    const CtlExit exit = RunCommandLine(arguments, in, output);
    // This comes after the session's own finish, so an error reported there is part of the same
    // JSON object.
    output.finish(exit);
    return static_cast<int>(exit);
}
