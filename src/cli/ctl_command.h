#pragma once

#include "cli/ctl_output.h"
#include "cli/ctl_session.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <functional>
#include <memory>

// What a command has to work with: its options and arguments as parsed, the output, and the session with
// the meter, made on first use so that commands without a meter never touch a port.
class CtlCall {
public:
    CtlCall(const QCommandLineParser& parser, QStringList arguments, CtlOutput& output, CtlGlobals globals,
            std::FILE* input)
        : parser(parser), arguments(std::move(arguments)), output(output), globals(std::move(globals)),
          input(input) {}

    const QCommandLineParser& parser;
    const QStringList arguments; // the positional arguments after the command's name
    CtlOutput& output;
    const CtlGlobals globals;
    std::FILE* const input;

    CtlSession& session() {
        if (!session_)
            session_ = std::make_unique<CtlSession>(output, globals, input);
        return *session_;
    }
    bool hasSession() const { return session_ != nullptr; }
    // A command line the command cannot use: said, and the usage exit code.
    CtlExit usage(const QString& text) {
        output.error(text);
        return CtlExit::Usage;
    }
    // A folder given where a file belongs is said as such, not as a file that cannot be read or written.
    bool refusesFolder(const QString& path) {
        if (!QFileInfo(path).isDir())
            return false;
        output.error(QStringLiteral("%1 is a folder; give the path of a file").arg(path));
        return true;
    }
    // A file to be made is refused before the meter is asked anything: a folder, or one in no folder.
    bool refusesNewFile(const QString& path) {
        if (refusesFolder(path))
            return true;
        if (QFileInfo(QFileInfo(path).absolutePath()).isDir())
            return false;
        output.error(QStringLiteral("the folder of %1 does not exist").arg(path));
        return true;
    }

private:
    std::unique_ptr<CtlSession> session_;
};

// One subcommand: its name, what --help says about it, its options and what it does.
struct CtlCommand {
    QString name;
    QString summary;     // one line, for the tool's list of commands
    QString synopsis;    // its arguments as the usage line shows them, e.g. "N..."
    QString description; // what its --help explains, after the summary
    QList<QCommandLineOption> options;
    std::function<CtlExit(CtlCall&)> run;
};

// The commands of each group, as the tool lists them.
QList<CtlCommand> PortCommands();
QList<CtlCommand> MeterCommands();
QList<CtlCommand> MonitorCommands();
QList<CtlCommand> BackupCommands();
QList<CtlCommand> ZeroCommands();
QList<CtlCommand> LogCommands();
QList<CtlCommand> RecordsCommands();
QList<CtlCommand> SupportCommands();
