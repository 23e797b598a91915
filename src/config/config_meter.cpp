/*
 * Carries single commands to the meter and notes each of them for the records. A read is noted
 * after the exchange, together with its reply, while a write is noted before it is sent.
 */
#include "config/config_meter.h"

#include "context/app_context.h"
#include "context/write_recording.h"
#include "link/meter_link.h"

// The result refers into the context and does not own it, so the context has to outlive it.
ConfigMeter ConfigMeter::from(AppContext& context, const QString& from) {
    return {context.link,    context.reads,    context.identity, context.access,
            &context.writes, &context.records, &context.clock,   from};
}

QString ConfigMeter::read(const QString& command) const {
    QString reply;
    if (!link.MeterTransact(command + QLatin1Char('\r'), reply))
        reply.clear();
    // A read that failed is noted as well, with an empty reply.
    noteRead(command, reply);
    return reply;
}

QString ConfigMeter::write(const QString& command) const {
    noteWrite(command);
    QString echo;
    if (!link.TransactAndSettle(command + QLatin1Char('\r'), echo))
        echo.clear();
    return echo;
}

WriteRecording ConfigMeter::recording() const {
    return {writes, records, clock, source};
}

void ConfigMeter::noteRead(const QString& command, const QString& reply) const {
    recording().noteRead(link, command, reply);
}

void ConfigMeter::noteWrite(const QString& command) const {
    recording().noteWrite(link, command);
}

void ConfigMeter::finishWrites() const {
    recording().finish(link);
}
