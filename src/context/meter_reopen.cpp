/*
 * Finds out, after the link was reopened, whether the same meter answers. The same meter gets the
 * held password again; another one replaces the identity, the catalogue and the access state.
 */
#include "context/meter_reopen.h"

#include "context/access_control.h"
#include "context/app_context.h"
#include "link/meter_link.h"

ReopenedMeter TakeReopenedMeter(AppContext& context) {
    ReopenedMeter result;
    // Taken before the check, so a reopen during it still differs from the stored count and is
    // handled on the next call.
    const int reopens = context.link.reopenCount();
    if (reopens == context.checkedReopens)
        return result;
    const ReopenCheck check = CheckMeterAfterReopen(context.link, context.identity);
    if (!check.answered) {
        // checkedReopens stays as it was, so the next call tries again.
        result.kind = ReopenedMeter::Kind::Silent;
        return result;
    }
    context.checkedReopens = reopens;
    context.writes.serial.clear();
    if (check.sameMeter) {
        result.kind = ReopenedMeter::Kind::SameMeter;
        context.identity.SimulationLocked = check.identity.SimulationLocked;
        AccessControl control(context.link, context.prompter, context.settings, context.access);
        // Without a held password the log-in would open a prompt here.
        if (!control.holdsNoPassword())
            control.EnterAndCheckPassword();
        return result;
    }
    result.kind = ReopenedMeter::Kind::AnotherMeter;
    // Must be taken before the identity is overwritten.
    result.before = MeterText(context.identity);
    context.identity = check.identity;
    BuildCatalogue(context.catalogue, context.identity.MeterVersionText);
    context.access = AccessState{};
    return result;
}

// The last arg call fills both meter texts at once, so a "%3" inside the first is not replaced.
QString AnotherMeterMessage(const AppContext& context, const QString& before) {
    return QStringLiteral("Another meter answers on COM%1 now: %2 (before: %3).\n"
                          "The password will be asked for again.")
        .arg(context.link.portNumber())
        .arg(MeterText(context.identity), before);
}
