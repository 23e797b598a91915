#include "util/time_stamp.h"

QString IsoTimeStamp(const QDateTime& when) {
    // A local time carries its offset only once it is stated as one.
    return when.toOffsetFromUtc(when.offsetFromUtc()).toString(Qt::ISODateWithMs);
}
