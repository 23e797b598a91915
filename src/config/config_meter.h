#pragma once

#include <QString>

class MeterLink;
class ParamReader;
struct AccessState;
struct AppContext;
struct MeterIdentity;

// What the configuration procedures need besides the link: the current units (through the reader), who the
// meter is and what the user may do. Built from the program's context, or by a tool of its own.
struct ConfigMeter {
    MeterLink& link;
    ParamReader& reads;
    const MeterIdentity& identity;
    const AccessState& access;

    static ConfigMeter from(AppContext& context);

    // One read: the reply, or an empty text when the meter did not answer, so that numbers read as 0
    // and texts as empty.
    QString read(const QString& command) const;
    // One write, left to settle: the meter's echo, or an empty text. Writes are not confirmed by their echo;
    // what the meter kept shows in a read-back.
    QString write(const QString& command) const;
};
