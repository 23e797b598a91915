#include "cli/ctl_runner.h"
#include "platform/local_time_zone.h"
#include "util/software_version.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[]) {
    // No window system: the tool runs over ssh, in a script and on a production line without a display.
    PinLocalTimeZone();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("q7300ctl"));
    QCoreApplication::setApplicationVersion(SoftwareVersionNumber());
    return RunCtl(QCoreApplication::arguments(), stdin, stdout, stderr);
}
