#pragma once

#include "cli/ctl_command.h"

#include <QList>
#include <QString>

// Shell completion for the tool, made from its own commands and options so it cannot drift from them: the
// commands, each command's options, files where a command takes one, the port map's COM numbers after
// --port, and parameter numbers (with their names in zsh) after read and write.
QString BashCompletion(const QList<CtlCommand>& commands, const QList<QCommandLineOption>& globals);
QString ZshCompletion(const QList<CtlCommand>& commands, const QList<QCommandLineOption>& globals);
