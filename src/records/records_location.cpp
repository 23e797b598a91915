/*
 * Decides where records are kept, and reads and writes the address of that place.
 * ChosenRecordsLocation asks the environment, then the settings, and only with neither given falls
 * back to the SQLite file. An address that is given but refused ends the search with no location
 * and a reason, so records do not go quietly to a store other than the one named. ParseRecordsUrl
 * fills the fields from an address; shown builds one back from them and leaves the password out.
 */
#include "records/records_location.h"

#include <QDir>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>

QString RecordsLocation::shown() const {
    if (engine == Engine::SQLite)
        return path;
    QUrl url;
    url.setScheme(QStringLiteral("postgresql"));
    url.setUserName(user);
    // A host that starts with a slash is a socket folder, which cannot stand in the host part of a
    // URL. It goes into the query instead: /tmp is shown as ?host=/tmp.
    url.setHost(host.startsWith(u'/') ? QString() : host);
    if (port > 0)
        url.setPort(port);
    url.setPath(u'/' + database);
    if (host.startsWith(u'/'))
        url.setQuery(QStringLiteral("host=") + host);
    return url.toString();
}

std::optional<RecordsLocation> ParseRecordsUrl(const QString& text, bool passwordAllowed, QString* error) {
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || (scheme != QLatin1String("postgresql") && scheme != QLatin1String("postgres"))) {
        if (error)
            *error =
                QStringLiteral("The records store address must read postgresql://user@host:port/database.");
        return std::nullopt;
    }
    if (!url.password().isEmpty() && !passwordAllowed) {
        if (error)
            *error =
                QStringLiteral("The records store address in the settings holds a password. Leave it out: "
                               "give it in ~/.pgpass or PGPASSWORD.");
        return std::nullopt;
    }
    RecordsLocation location;
    location.engine = RecordsLocation::Engine::PostgreSQL;
    location.host = url.host();
    // -1 means the address names no port, and shown then leaves it out too.
    location.port = url.port(-1);
    // The path of a database named records is /records, so the slash is dropped; an address
    // without a path leaves the name empty.
    location.database = url.path().mid(1);
    location.user = url.userName();
    location.password = url.password();
    // A host given in the query wins over the one in the usual place, and is decoded, so %2Ftmp is
    // read as /tmp.
    const QUrlQuery query(url);
    if (query.hasQueryItem(QStringLiteral("host")))
        location.host = query.queryItemValue(QStringLiteral("host"), QUrl::FullyDecoded);
    return location;
}

RecordsLocation DefaultRecordsLocation(const QString& applicationName) {
    RecordsLocation location;
    // GenericDataLocation is shared by all of the user's programs, so the application name is
    // added as a folder; a program passing the same name reaches the same file.
    location.path = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                        .filePath(applicationName + QStringLiteral("/records.sqlite"));
    return location;
}

QString DefaultRecordQueuePath(const QString& applicationName) {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(applicationName + QStringLiteral("/records-waiting.sqlite"));
}

std::optional<RecordsLocation> ChosenRecordsLocation(const QString& settingUrl,
                                                     const QString& applicationName, QString* error) {
    const QString fromEnvironment = qEnvironmentVariable(kRecordsUrlVariable);
    if (!fromEnvironment.isEmpty())
        return ParseRecordsUrl(fromEnvironment, true, error);
    if (!settingUrl.trimmed().isEmpty())
        return ParseRecordsUrl(settingUrl, false, error);
    return DefaultRecordsLocation(applicationName);
}
