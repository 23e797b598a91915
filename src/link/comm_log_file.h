#pragma once

#include <QString>

class CommLogRing;
class Prompter;

// Where the log goes unless the user names another file: log.xls in the home folder (plain text despite
// the extension, as users of the program know it).
QString DefaultCommLogPath();

// Asks for a file name and writes the log there in slot order, one line per slot up to the first empty
// one. A cancelled box writes nothing. A file that cannot be written keeps what it held, and the user is
// told.
void SaveCommLog(const CommLogRing& log, Prompter& prompter);
