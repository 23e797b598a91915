#pragma once

#include <QString>

struct AppContext;

// What became of the meter after the link reopened its port by itself (a cable pulled and put back, a
// meter that lost its power).
struct ReopenedMeter {
    enum class Kind {
        NoReopen,     // nothing to check: the port has not been reopened since the last check
        Silent,       // reopened, but the meter has not told its model and version yet: asked again later
        SameMeter,    // the meter known before, logged in again at the level it had
        AnotherMeter, // another meter (or another device given the port's name): it is the known one now
    };
    Kind kind = Kind::NoReopen;
    QString before; // the meter known before, as MeterText gives it
};

// Runs once for each reopen of the link (the context counts the ones handled), from whichever window polls
// the meter at the time. A meter that lost its power lost its log-in with it: the same meter is logged in
// again, before anyone can write, with the password already given (never asked for again). A log-in
// belongs to the meter that granted it: another meter becomes the known one, with its own catalogue and
// no log-in.
ReopenedMeter TakeReopenedMeter(AppContext& context);

// What the user is told when another meter answers on the port.
QString AnotherMeterMessage(const AppContext& context, const QString& before);
