#pragma once

#include "records/records_store.h"
#include "support/sim_fixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QtDebug>

#include <charconv>
#include <string>

#include <signal.h>

// The one form of every time stamp the tool prints or writes: ISO 8601 with milliseconds and the offset
// from UTC.
inline const QRegularExpression kIsoTimeStamp(
    QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}(Z|[+-]\\d\\d:\\d\\d)$"));

// A value the simulated meter holds, as a number (a point in every locale).
inline double MeterNumber(const std::string& text) {
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// The command-line tool run as a script runs it, as a process of its own, against the simulated meter on
// a real pseudo-terminal: its exit code, what it printed, and what the meter received.
struct CtlRun {
    int exitCode = -1; // -1: it did not end by itself
    QString out;
    QString err;

    QStringList lines() const { return out.split(u'\n', Qt::SkipEmptyParts); }
    // Each line of a --json run as the object it must be; an empty object for a line that is not one.
    QList<QJsonObject> objects() const {
        QList<QJsonObject> out;
        for (const QString& line : lines())
            out << QJsonDocument::fromJson(line.toUtf8()).object();
        return out;
    }
};

// Runs the tool on a simulated meter's port map with settings of its own.
struct CtlRunner {
    const SimFixture& sim;
    const QTemporaryDir& config; // the tool's settings: the program's, under a folder of the test's own
    QMap<QString, QString> env;

    QString port() const { return QStringLiteral("COM%1").arg(SimFixture::kCom); }

    // Starts the tool on the meter's port with arguments; the caller waits for it.
    void launch(QProcess& tool, const QStringList& arguments, bool onPort = true) const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.remove(QStringLiteral("Q7300_PASSWORD"));
        environment.remove(QStringLiteral("Q7300_RECORDS_URL"));
        environment.insert(QStringLiteral("Q7300_PORT_DIR"), sim.portDir.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        // The records too stay in the test's own folder.
        environment.insert(QStringLiteral("XDG_DATA_HOME"), config.filePath(QStringLiteral("data")));
        for (auto it = env.cbegin(); it != env.cend(); ++it)
            environment.insert(it.key(), it.value());
        tool.setProcessEnvironment(environment);
        QStringList line = arguments;
        if (onPort)
            line = QStringList{QStringLiteral("--port"), port()} + line;
        tool.start(QStringLiteral(Q7300CTL_EXECUTABLE), line);
    }

    static CtlRun collect(QProcess& tool, int timeoutMs) {
        const bool ended = tool.waitForFinished(timeoutMs);
        if (!ended) {
            tool.kill();
            tool.waitForFinished();
        }
        const bool normal = ended && tool.exitStatus() == QProcess::NormalExit;
        return {normal ? tool.exitCode() : -1, QString::fromUtf8(tool.readAllStandardOutput()),
                QString::fromUtf8(tool.readAllStandardError())};
    }

    CtlRun run(const QStringList& arguments, const QByteArray& input = {}, int timeoutMs = 60000,
               bool onPort = true) const {
        QProcess tool;
        launch(tool, arguments, onPort);
        if (!tool.waitForStarted(10000))
            return {};
        tool.write(input);
        tool.closeWriteChannel();
        return collect(tool, timeoutMs);
    }

    // Runs a command that goes on until Ctrl+C: waits for lines of output, then interrupts it.
    CtlRun runUntilInterrupted(const QStringList& arguments, int linesBefore = 1) const {
        QProcess tool;
        launch(tool, arguments);
        if (!tool.waitForStarted(10000))
            return {};
        tool.closeWriteChannel();
        QByteArray seen;
        while (seen.count('\n') < linesBefore && tool.waitForReadyRead(30000))
            seen += tool.readAllStandardOutput();
        ::kill(static_cast<pid_t>(tool.processId()), SIGINT);
        CtlRun result = collect(tool, 30000);
        result.out.prepend(QString::fromUtf8(seen));
        return result;
    }

    // Runs a command and gives it Ctrl+C the moment the meter receives command (a form the simulator's
    // faults take, e.g. "R 268"): the operator who aborts in the middle of the work.
    CtlRun runInterruptedAt(const QStringList& arguments, const std::string& command) const {
        QProcess tool;
        launch(tool, arguments);
        if (!tool.waitForStarted(10000))
            return {};
        tool.closeWriteChannel();
        const auto pid = static_cast<pid_t>(tool.processId());
        auto sent = std::make_shared<std::atomic<bool>>(false);
        sim.meter->onCommand(command, [pid, sent](const std::string&) {
            if (!sent->exchange(true))
                ::kill(pid, SIGINT);
        });
        CtlRun result = collect(tool, 60000);
        sim.meter->onCommand(command, {});
        return result;
    }
};

// A simulated meter of the test's own and the tool run against it.
struct CtlRig {
    SimFixture sim;
    QTemporaryDir config;
    QMap<QString, QString> env;

    explicit CtlRig(sim::SimOptions options = {}) : sim(std::move(options)) {}

    bool start() {
        QString why;
        if (!sim.start(&why, false)) {
            qWarning() << "simulator:" << why;
            return false;
        }
        return config.isValid();
    }

    CtlRunner runner() const { return {sim, config, env}; }

    // The records the tool kept in the program's own store, in the test's data folder: one meter's, oldest
    // first (nothing when the store cannot be read).
    QList<MeterRecord> records(const QString& serial) const {
        RecordsLocation location;
        location.path = config.filePath(QStringLiteral("data/Q7300View/records.sqlite"));
        RecordsStore store;
        if (!store.open(location).isEmpty())
            return {};
        return store.records(serial, nullptr).value_or(QList<MeterRecord>());
    }
    CtlRun run(const QStringList& arguments, const QByteArray& input = {}, int timeoutMs = 60000,
               bool onPort = true) const {
        return runner().run(arguments, input, timeoutMs, onPort);
    }
    CtlRun runUntilInterrupted(const QStringList& arguments, int linesBefore = 1) const {
        return runner().runUntilInterrupted(arguments, linesBefore);
    }
    CtlRun runInterruptedAt(const QStringList& arguments, const std::string& command) const {
        return runner().runInterruptedAt(arguments, command);
    }
};
