#pragma once

#include <QString>

class Clock;
class MeterLink;
class RecordKeeper;
struct AppContext;
struct MeterWriteState;

// Whether a value read back stands for the one written: exactly 0 for 0, otherwise within 1 % of the
// written value's magnitude (so a negative value is verified as well as a positive one).
bool ReadBackMatches(double written, double readBack);

// Where each write to the meter goes on record: parameter, the value before (the last read), the value
// sent, the value read back and whether it held, from which window or command. Empty (the default) for a
// tool without records.
struct WriteRecording {
    MeterWriteState* writes = nullptr;
    RecordKeeper* records = nullptr;
    const Clock* clock = nullptr;
    QString source;

    static WriteRecording from(AppContext& context, const QString& source);

    // Before a parameter write is sent ("S 29 .5"): its record waits for the read-back, the next read of
    // the parameter, or finish().
    void noteWrite(MeterLink& link, const QString& command) const;
    // After a read ("R 029" with its reply): the value before the next write, and the read-back of one
    // that waits.
    void noteRead(MeterLink& link, const QString& command, const QString& reply) const;
    // After a command to the meter that nothing reads back ("S 57 2", reset the total): on record at once,
    // with whether the meter answered it.
    void noteCommand(MeterLink& link, const QString& command, bool answered) const;
    // The writes still waiting for a read-back go on record without one.
    void finish(MeterLink& link) const;

private:
    bool active() const;
};

// WriteRecording::finish for the program's context: a window closing, a command ending.
void FinishWriteRecords(AppContext& context);
