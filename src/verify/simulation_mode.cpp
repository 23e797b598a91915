#include "verify/simulation_mode.h"

#include "link/meter_link.h"
#include "link/reply_fields.h"
#include "verify/typed_value.h"

#include <limits>

namespace {

constexpr int kRunningBit = 128;

QString ParameterText(SimulatedValue value) {
    return QStringLiteral("%1").arg(static_cast<int>(value), 3, 10, QLatin1Char('0'));
}

// One single send and its receive; the reply, or an empty text when none came.
QString SendAndReceive(MeterLink& link, const QString& command) {
    link.SendCommand(command + QLatin1Char('\r'));
    QString reply;
    if (!link.ReceiveReply(reply))
        reply.clear();
    return reply;
}

QString ValueText(const QString& reply) {
    return ReplyText(reply, 6).toString();
}

bool ReadRunning(MeterLink& link, bool settle) {
    const QString command = QStringLiteral("R 100\r");
    QString reply;
    const bool answered =
        settle ? link.TransactAndSettle(command, reply) : link.MeterTransact(command, reply);
    return answered && SimulationRunning(reply);
}

} // namespace

int SimulationEnableWord(bool csv, bool flow, bool temperature) {
    return (csv ? 1 : 0) + (flow ? 2 : 0) + (temperature ? 4 : 0);
}

bool SimulationRunning(const QString& reply) {
    // The state is a 16-bit word; a number outside it is no state the meter reports.
    const long long word = ReplyWhole(reply, 6);
    if (word < std::numeric_limits<qint16>::min() || word > std::numeric_limits<qint16>::max())
        return false;
    return (word & kRunningBit) != 0;
}

SimulationLoad LoadSimulation(MeterLink& link, const QString& masterPassword) {
    QString login;
    std::ignore =
        link.TransactAndSettle(QStringLiteral("S 024 ") + masterPassword + QLatin1Char('\r'), login);
    SimulationLoad load;
    load.flow = ValueText(SendAndReceive(link, QStringLiteral("R 045")));
    load.csv = ValueText(SendAndReceive(link, QStringLiteral("R 058")));
    load.temperature = ValueText(SendAndReceive(link, QStringLiteral("R 046")));
    load.running = ReadRunning(link, false);
    return load;
}

std::optional<QString> WriteSimulatedValue(MeterLink& link, SimulatedValue value, const QString& typed,
                                           const WriteRecording& recording) {
    const std::optional<QString> text = TypedValueForMeter(typed);
    if (!text)
        return std::nullopt;
    const QString parameter = ParameterText(value);
    const QString write = QStringLiteral("S ") + parameter + QLatin1Char(' ') + *text;
    recording.noteWrite(link, write);
    std::ignore = SendAndReceive(link, write);
    const QString read = QStringLiteral("R ") + parameter;
    const QString reply = SendAndReceive(link, read);
    recording.noteRead(link, read, reply);
    return ValueText(reply);
}

namespace {

// Commands whose effect is read as the running state, not as the value sent: on record as they go.
void SendRecordedCommand(MeterLink& link, const QString& command, const WriteRecording& recording) {
    const bool answered = !SendAndReceive(link, command).isEmpty();
    recording.noteCommand(link, command, answered);
}

// The halt waits for the meter to settle, as every stop of the simulation does.
void SendHalt(MeterLink& link, const WriteRecording& recording) {
    QString reply;
    const bool answered = link.TransactAndSettle(QStringLiteral("S 57 4\r"), reply);
    recording.noteCommand(link, QStringLiteral("S 57 4"), answered);
}

} // namespace

bool StartSimulation(MeterLink& link, int enableWord, const WriteRecording& recording) {
    SendRecordedCommand(link, QStringLiteral("S 100 ") + QString::number(enableWord), recording);
    SendRecordedCommand(link, QStringLiteral("S 57 3"), recording);
    // The caption follows the meter: a start that got lost must not look like a running simulation.
    return ReadRunning(link, false);
}

bool HaltSimulation(MeterLink& link, const WriteRecording& recording) {
    SendHalt(link, recording);
    return ReadRunning(link, true);
}

void EndSimulation(MeterLink& link, const WriteRecording& recording) {
    SendHalt(link, recording);
}
