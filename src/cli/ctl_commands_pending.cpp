#include "cli/ctl_command.h"
QList<CtlCommand> BackupCommands() {
    return {};
}
QList<CtlCommand> ZeroCommands() {
    return {};
}
QList<CtlCommand> LogCommands() {
    return {};
}
