#pragma once

#include "context/write_recording.h"

#include <QString>

class Clock;
class MeterLink;
class ParamReader;
class RecordKeeper;
struct AccessState;
struct AppContext;
struct MeterIdentity;
struct MeterWriteState;

// What the configuration procedures need besides the link: the current units (through the reader), who the
// meter is and what the user may do. Built from the program's context, or by a tool of its own.
struct ConfigMeter {
    MeterLink& link;
    ParamReader& reads;
    const MeterIdentity& identity;
    const AccessState& access;
    // Where each write goes on record, from which window or command; none for a tool without records.
    MeterWriteState* writes = nullptr;
    RecordKeeper* records = nullptr;
    const Clock* clock = nullptr;
    QString source;

    static ConfigMeter from(AppContext& context, const QString& from);

    // One read: the reply, or an empty text when the meter did not answer, so that numbers read as 0
    // and texts as empty.
    QString read(const QString& command) const;
    // One write, left to settle: the meter's echo, or an empty text. Writes are not confirmed by their echo;
    // what the meter kept shows in a read-back, and the write's record waits for it: the next read of the
    // parameter, or FinishWriteRecords.
    QString write(const QString& command) const;
    // The writes still waiting for a read-back go on record without one.
    void finishWrites() const;
    // Where this meter's writes go on record, for procedures that talk to the link themselves.
    WriteRecording recording() const;

private:
    void noteRead(const QString& command, const QString& reply) const;
    void noteWrite(const QString& command) const;
};
