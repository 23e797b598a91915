#include "config/config_meter.h"

#include "link/meter_link.h"
#include "main/app_context.h"

ConfigMeter ConfigMeter::from(AppContext& context) {
    return {context.link, context.reads, context.identity, context.access};
}

QString ConfigMeter::read(const QString& command) const {
    QString reply;
    if (!link.MeterTransact(command + QLatin1Char('\r'), reply))
        reply.clear();
    return reply;
}

QString ConfigMeter::write(const QString& command) const {
    QString echo;
    if (!link.TransactAndSettle(command + QLatin1Char('\r'), echo))
        echo.clear();
    return echo;
}
