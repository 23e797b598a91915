/*
 * Pairs each write to the meter with the value read before it and the value read back after it,
 * and files the result. noteWrite queues a PendingWrite, the next noteRead of that parameter takes
 * it out and files it through KeepWrite, and finish files what still waits. noteCommand skips the
 * queue. The queue, the last values read and the serial number live in the context's
 * MeterWriteState, so recordings made for different sources share them.
 */
#include "context/write_recording.h"

#include "context/app_context.h"
#include "context/meter_session.h"
#include "context/meter_write_state.h"
#include "link/meter_link.h"
#include "link/reply_fields.h"
#include "platform/clock.h"
#include "records/record_keeper.h"
#include "records/record_origin.h"

#include <QRegularExpression>

#include <cmath>
#include <optional>

namespace {

constexpr double kTolerance = 0.01;

// The parameter a command reads or writes ("R 029", "S 29 .5"), with the written value; nothing for
// another command.
struct ParameterCommand {
    QChar verb;
    int parameter = -1;
    QString value;
};
// "S 029 .5" gives S, 29 and ".5"; a carriage return at the end is trimmed first. Text that does
// not match gives a null verb and parameter -1, which the callers' checks turn away.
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
    // ".5" sent and "0.500" read back are different texts but equal numbers, so the write held. If
    // just one side is a number, the texts must be identical.
    bool sentNumber = false;
    bool readNumber = false;
    const double s = sent.toDouble(&sentNumber);
    const double r = readBack.toDouble(&readNumber);
    return sentNumber && readNumber ? ReadBackMatches(s, r) : sent == readBack;
}

// A write with its read-back (none when nothing was read), or a command with whether the meter answered.
void KeepWrite(MeterWriteState& state, RecordKeeper& records, MeterLink& link, const PendingWrite& write,
               const std::optional<QString>& readBack, std::optional<bool> answered = std::nullopt) {
    // The serial number is read from the meter at the first record and reused after that. When the
    // read gives nothing, this record is dropped and the next one tries again.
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
        // Judged on the real values even for a secret parameter, so the record tells whether it
        // held without showing either value. With no read-back both keys are absent, which is not
        // the same as held being false.
        content.insert(QStringLiteral("held"), Held(write.sent, *readBack));
    }
    if (answered)
        content.insert(QStringLiteral("answered"), *answered);
    records.keep(NewRecord::make(state.serial, RecordKind::Write, write.at, WithOrigin(content)));
}

} // namespace

bool ReadBackMatches(double written, double readBack) {
    // A relative difference cannot be formed for 0, as it would divide by zero.
    if (written == 0)
        return readBack == 0;
    // For 50 written, 49.6 differs by 0.008 and passes, 49.4 differs by 0.012 and does not.
    return std::fabs(written - readBack) / std::fabs(written) <= kTolerance;
}

WriteRecording WriteRecording::from(AppContext& context, const QString& source) {
    // The pointers lead into the context, which must outlive the recording.
    return {&context.writes, &context.records, &context.clock, source};
}

bool WriteRecording::active() const {
    return writes && records && records->inUse() && clock;
}

void WriteRecording::noteRead(MeterLink& link, const QString& command, const QString& reply) const {
    if (!active())
        return;
    const ParameterCommand read = Parse(command);
    // An empty reply is no read-back: a waiting write goes on waiting.
    if (read.verb != u'R' || reply.isEmpty())
        return;
    const QString value = ReplyText(reply, 6).trimmed().toString();
    for (qsizetype i = 0; i < writes->pending.size(); ++i) {
        if (writes->pending[i].parameter != read.parameter)
            continue;
        // The entry leaves the queue before KeepWrite runs, because that may itself talk to the
        // meter. The loop then ends, so the shifted indexes do no harm.
        const PendingWrite write = writes->pending.takeAt(i);
        KeepWrite(*writes, *records, link, write, value);
        break;
    }
    if (!Secret(read.parameter))
        writes->lastRead.insert(read.parameter, value);
}

void WriteRecording::noteWrite(MeterLink& link, const QString& command) const {
    if (!active())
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
    // A write does not change lastRead, only a read does. With 5 last read, writing 6 and then 7
    // with no read between records 5 as the value before both.
    writes->pending.append(
        {write.parameter, writes->lastRead.value(write.parameter), write.value, clock->now(), source});
}

void WriteRecording::noteCommand(MeterLink& link, const QString& command, bool answered) const {
    if (!active())
        return;
    const ParameterCommand write = Parse(command);
    if (write.verb != u'S' || write.parameter < 0)
        return;
    ++writes->made;
    KeepWrite(*writes, *records, link, {write.parameter, QString(), write.value, clock->now(), source},
              std::nullopt, answered);
}

void WriteRecording::finish(MeterLink& link) const {
    // The clock is not needed here, as each waiting write carries the time it was made.
    if (!writes || !records)
        return;
    while (!writes->pending.isEmpty())
        KeepWrite(*writes, *records, link, writes->pending.takeFirst(), std::nullopt);
}

void FinishWriteRecords(AppContext& context) {
    // The empty source reaches no record: each waiting write has its own.
    WriteRecording::from(context, QString()).finish(context.link);
}
