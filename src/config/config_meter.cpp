#include "config/config_meter.h"

#include "config/config_backup.h"
#include "link/meter_link.h"
#include "link/reply_fields.h"
#include "main/app_context.h"
#include "records/record_origin.h"

#include <QRegularExpression>

namespace {

// The parameter a command reads or writes ("R 029", "S 29 .5"), with the written value; nothing for
// another command.
struct ParameterCommand {
    QChar verb;
    int parameter = -1;
    QString value;
};
ParameterCommand Parse(const QString& command) {
    static const QRegularExpression pattern(QStringLiteral("^([RS]) +0*(\\d+)(?: +(.*))?$"));
    const QRegularExpressionMatch match = pattern.match(command.trimmed());
    if (!match.hasMatch())
        return {};
    return {match.captured(1).at(0), match.captured(2).toInt(), match.captured(3).trimmed()};
}

// The log-in code and the meter password go on record as written, never with their values.
bool Secret(int parameter) {
    return parameter == 24 || parameter == 42;
}
const QString kHidden = QStringLiteral("(hidden)");

// Whether the value read back stands for the one sent: by the restore's rule for numbers, as the same
// text otherwise.
bool Held(const QString& sent, const QString& readBack) {
    bool sentNumber = false;
    bool readNumber = false;
    const double s = sent.toDouble(&sentNumber);
    const double r = readBack.toDouble(&readNumber);
    return sentNumber && readNumber ? ReadBackMatches(s, r) : sent == readBack;
}

void KeepWrite(MeterWriteState& state, RecordKeeper& records, MeterLink& link, const PendingWrite& write,
               const std::optional<QString>& readBack) {
    if (state.serial.isEmpty()) {
        state.serial = ReadSerialNumber(link);
        if (state.serial.isEmpty())
            return; // no meter to file it under
    }
    const bool secret = Secret(write.parameter);
    QJsonObject content{{QStringLiteral("parameter"), write.parameter},
                        {QStringLiteral("before"), secret ? kHidden : write.before},
                        {QStringLiteral("sent"), secret ? kHidden : write.sent},
                        {QStringLiteral("from"), write.from}};
    if (readBack) {
        content.insert(QStringLiteral("read_back"), secret ? kHidden : *readBack);
        content.insert(QStringLiteral("held"), Held(write.sent, *readBack));
    }
    records.keep(NewRecord::make(state.serial, RecordKind::Write, write.at, WithOrigin(content)));
}

} // namespace

ConfigMeter ConfigMeter::from(AppContext& context, const QString& from) {
    return {context.link,    context.reads,    context.identity, context.access,
            &context.writes, &context.records, &context.clock,   from};
}

QString ConfigMeter::read(const QString& command) const {
    QString reply;
    if (!link.MeterTransact(command + QLatin1Char('\r'), reply))
        reply.clear();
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

void ConfigMeter::noteRead(const QString& command, const QString& reply) const {
    if (!writes || !records || !records->inUse())
        return;
    const ParameterCommand read = Parse(command);
    if (read.verb != u'R' || reply.isEmpty())
        return;
    const QString value = ReplyText(reply, 6).trimmed().toString();
    for (qsizetype i = 0; i < writes->pending.size(); ++i) {
        if (writes->pending[i].parameter != read.parameter)
            continue;
        const PendingWrite write = writes->pending.takeAt(i);
        KeepWrite(*writes, *records, link, write, value);
        break;
    }
    if (!Secret(read.parameter))
        writes->lastRead.insert(read.parameter, value);
}

void ConfigMeter::noteWrite(const QString& command) const {
    if (!writes || !records || !records->inUse() || !clock)
        return;
    const ParameterCommand write = Parse(command);
    if (write.verb != u'S' || write.parameter < 0)
        return;
    // A second write to the parameter before any read-back: the first goes on record without one.
    for (qsizetype i = 0; i < writes->pending.size(); ++i)
        if (writes->pending[i].parameter == write.parameter) {
            KeepWrite(*writes, *records, link, writes->pending.takeAt(i), std::nullopt);
            break;
        }
    ++writes->made;
    writes->pending.append(
        {write.parameter, writes->lastRead.value(write.parameter), write.value, clock->now(), source});
}

void ConfigMeter::finishWrites() const {
    if (!writes || !records)
        return;
    while (!writes->pending.isEmpty())
        KeepWrite(*writes, *records, link, writes->pending.takeFirst(), std::nullopt);
}

void FinishWriteRecords(AppContext& context) {
    ConfigMeter::from(context, QString()).finishWrites();
}
