/*
 * Gives an empty command list, so LogCommands adds no commands.
 */
#include "cli/ctl_command.h"
QList<CtlCommand> LogCommands() {
    return {};
}
