#pragma once

#include <QString>

class Prompter;

// Whether a typed answer can go on the meter's line as it was typed: printable characters only. A line end
// pasted into an input box would end the command early and send what follows as a command of its own.
bool FitsOnTheLine(const QString& typed);

// FitsOnTheLine, telling the user when it does not.
bool CheckTypedForMeter(const QString& typed, Prompter& prompter);
