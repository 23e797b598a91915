#pragma once

#include <QString>

// The operating system's login name of the user running the program.
QString LoggedOnUserName();
