#pragma once

#include <QString>

#include <optional>

// Where the records are kept: an SQLite file of the user's own (the default, nothing to set up) or a team's
// PostgreSQL server, named by a postgresql:// address. A password never comes from the program's settings:
// the server's password file (~/.pgpass) or PGPASSWORD gives it, as for any PostgreSQL client; only the
// environment's address may carry one, and it is never shown.
struct RecordsLocation {
    enum class Engine { SQLite, PostgreSQL };
    Engine engine = Engine::SQLite;
    QString path; // SQLite: the file
    // PostgreSQL; empty fields are libpq's defaults (a local socket, the user's name).
    QString host;
    int port = -1;
    QString database;
    QString user;
    QString password;

    // For messages and the status line: the file, or the address without any password.
    QString shown() const;
};

// The environment variable that names a team's store.
inline constexpr char kRecordsUrlVariable[] = "Q7300_RECORDS_URL";

// The store a postgresql:// (or postgres://) address names, with the server's folder for a local socket
// as "?host=/path". Nothing, and the reason in error, for another address or a password where none may be.
std::optional<RecordsLocation> ParseRecordsUrl(const QString& url, bool passwordAllowed, QString* error);

// The setting that names a team's store (a postgresql:// address without a password).
inline const QString kRecordsSection = QStringLiteral("Records");
inline const QString kRecordsAddressKey = QStringLiteral("Address");

// The SQLite file in the data folder of the program (by its application name), which q7300ctl shares.
RecordsLocation DefaultRecordsLocation(const QString& applicationName);

// The queue of records waiting for their store, beside the default store.
QString DefaultRecordQueuePath(const QString& applicationName);

// Q7300_RECORDS_URL when set, else the address the settings give (empty: none), else the default.
std::optional<RecordsLocation> ChosenRecordsLocation(const QString& settingUrl,
                                                     const QString& applicationName, QString* error);
