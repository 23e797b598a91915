#pragma once

#include "records/records_location.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <unistd.h>

// A real PostgreSQL server of the test's own: a cluster made in a temporary folder, listening only on a
// socket there, run as an ordinary user (the system's "postgres" account when the test runs as root, since
// the server refuses root), stopped and removed with the fixture.
class PostgresServer {
public:
    PostgresServer() {
        const QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql"))
                                         .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        if (versions.isEmpty()) {
            reason_ = QStringLiteral("no PostgreSQL server is installed (/usr/lib/postgresql)");
            return;
        }
        bin_ = QStringLiteral("/usr/lib/postgresql/%1/bin/").arg(versions.last());
        if (!dir_.isValid()) {
            reason_ = QStringLiteral("no temporary folder");
            return;
        }
        if (::geteuid() == 0 && QProcess::execute(QStringLiteral("chown"),
                                                  {QStringLiteral("postgres:postgres"), dir_.path()}) != 0) {
            reason_ = QStringLiteral("the folder cannot be given to the postgres account");
            return;
        }
        if (!run(QStringLiteral("initdb"),
                 {QStringLiteral("-D"), data(), QStringLiteral("-U"), user(), QStringLiteral("--auth=trust"),
                  QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C.UTF-8")}))
            return;
        started_ = start();
    }
    ~PostgresServer() { stop(); }
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    bool started() const { return started_; }
    QString reason() const { return reason_; }
    static QString user() { return QStringLiteral("q7300"); }

    // The server's socket folder and port, as a records store address names them.
    RecordsLocation location(const QString& database = QStringLiteral("postgres")) const {
        RecordsLocation location;
        location.engine = RecordsLocation::Engine::PostgreSQL;
        location.host = dir_.path();
        location.port = kPort;
        location.database = database;
        location.user = user();
        return location;
    }
    QString url(const QString& database = QStringLiteral("postgres")) const {
        return QStringLiteral("postgresql://%1@:%2/%3?host=%4")
            .arg(user())
            .arg(kPort)
            .arg(database, dir_.path());
    }

    // A database of its own for one test case.
    bool createDatabase(const QString& name) {
        return run(QStringLiteral("createdb"), {QStringLiteral("-h"), dir_.path(), QStringLiteral("-p"),
                                                QString::number(kPort), QStringLiteral("-U"), user(), name});
    }

    bool start() {
        // No TCP at all: the socket in the test's folder, so tests running side by side never meet.
        started_ = run(QStringLiteral("pg_ctl"),
                       {QStringLiteral("-D"), data(), QStringLiteral("-w"), QStringLiteral("-l"),
                        dir_.filePath(QStringLiteral("server.log")), QStringLiteral("-o"),
                        QStringLiteral("-c listen_addresses='' -k %1 -p %2").arg(dir_.path()).arg(kPort),
                        QStringLiteral("start")});
        return started_;
    }
    void stop() {
        if (started_)
            run(QStringLiteral("pg_ctl"),
                {QStringLiteral("-D"), data(), QStringLiteral("-m"), QStringLiteral("fast"),
                 QStringLiteral("-w"), QStringLiteral("stop")});
        started_ = false;
    }

private:
    static constexpr int kPort = 5433;
    QString data() const { return dir_.filePath(QStringLiteral("data")); }

    bool run(const QString& program, const QStringList& arguments) {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        if (::geteuid() == 0)
            process.start(QStringLiteral("runuser"),
                          QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"),
                                      bin_ + program} +
                              arguments);
        else
            process.start(bin_ + program, arguments);
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() != 0) {
            reason_ = program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(process.readAll());
            return false;
        }
        return true;
    }

    QTemporaryDir dir_;
    QString bin_;
    QString reason_;
    bool started_ = false;
};
