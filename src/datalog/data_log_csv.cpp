#include "datalog/data_log_csv.h"

#include "datalog/data_log_format.h"
#include "link/param_reads.h"
#include "util/time_stamp.h"

#include <array>
#include <charconv>
#include <cmath>

QString CsvField(const QString& text) {
    const bool quoted =
        text.contains(u',') || text.contains(u'"') || text.contains(u'\r') || text.contains(u'\n');
    if (!quoted)
        return text;
    QString doubled = text;
    doubled.replace(u'"', QStringLiteral("\"\""));
    return u'"' + doubled + u'"';
}

QString CsvRecord(const QStringList& fields) {
    QStringList quoted;
    for (const QString& field : fields)
        quoted << CsvField(field);
    return quoted.join(u',') + QStringLiteral("\r\n");
}

QStringList CsvHeadingFields(const Catalogue& catalogue, const CurrentUnits& units,
                             const QList<int>& numbers) {
    QStringList fields{QStringLiteral("Time"), QStringLiteral("Elapsed (s)")};
    for (const int number : numbers)
        fields << LogHeading(catalogue, units, number);
    return fields;
}

// std::to_chars and not QString::number or printf: the shortest round trip, whatever the C locale.
QString CsvNumber(double value) {
    if (!std::isfinite(value) || value == ParamReader::kReadFailed)
        return QString();
    // Enough for any double: the longest form, a tiny negative one, is 327 characters.
    std::array<char, 400> buffer{};
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
    return QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
}

QStringList CsvDataFields(const QDateTime& when, double elapsed, const QList<double>& values) {
    QStringList fields{IsoTimeStamp(when), CsvNumber(elapsed)};
    for (const double value : values)
        fields << CsvNumber(value);
    return fields;
}

QString CsvLogFile::open(const QString& path, const QStringList& headingFields) {
    close();
    file_.setFileName(path);
    // Unbuffered: each record leaves in the one write that makes it, never half of it held back.
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return QStringLiteral("Cannot create ") + path + QStringLiteral(": ") + file_.errorString();
    const QString error = writeRecord(headingFields);
    if (!error.isEmpty())
        close();
    return error;
}

QString CsvLogFile::append(const QDateTime& when, double elapsed, const QList<double>& values) {
    return writeRecord(CsvDataFields(when, elapsed, values));
}

void CsvLogFile::close() {
    file_.close();
}

QString CsvLogFile::writeRecord(const QStringList& fields) {
    if (!file_.isOpen())
        return QStringLiteral("The log file is not open.");
    const QByteArray bytes = CsvRecord(fields).toUtf8();
    if (file_.write(bytes) != bytes.size())
        return QStringLiteral("Cannot write to ") + file_.fileName() + QStringLiteral(": ") +
               file_.errorString();
    return QString();
}
