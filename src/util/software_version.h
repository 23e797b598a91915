#pragma once

#include <QString>

// "Q-7300View Version " followed by major.minor.revision.
QString SoftwareVersionText(int major, int minor, int revision);
// The version text of this build.
QString GetSoftwareVersion();
// The version number of this build alone, as the project gives it ("1.0.1"): what --version prints.
QString SoftwareVersionNumber();
