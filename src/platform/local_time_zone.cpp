#include "platform/local_time_zone.h"

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

void PinLocalTimeZone() {
    if (qEnvironmentVariableIsSet("TZ"))
        return;
    // The form the C library and Qt both read as "the system's zone, from its file".
    qputenv("TZ", QByteArrayLiteral(":/etc/localtime"));
    tzset();
}
