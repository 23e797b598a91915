/*
 * Puts version numbers into text: GetSoftwareVersion passes this build's macros through
 * SoftwareVersionText, so both give the same wording, while SoftwareVersionNumber formats the bare
 * number itself.
 */
#include "util/software_version.h"

#include "util/software_version_info.h"

QString SoftwareVersionText(int major, int minor, int revision) {
    return QStringLiteral("Q-7300View Version %1.%2.%3").arg(major).arg(minor).arg(revision);
}

QString GetSoftwareVersion() {
    return SoftwareVersionText(Q7300VIEW_VERSION_MAJOR, Q7300VIEW_VERSION_MINOR, Q7300VIEW_VERSION_PATCH);
}

QString SoftwareVersionNumber() {
    return QStringLiteral("%1.%2.%3")
        .arg(Q7300VIEW_VERSION_MAJOR)
        .arg(Q7300VIEW_VERSION_MINOR)
        .arg(Q7300VIEW_VERSION_PATCH);
}
