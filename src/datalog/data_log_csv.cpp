/*
 * Turns log samples into CSV text and streams them to a file. Heading and data fields are built as
 * string lists, CsvRecord quotes and joins them, and CsvLogFile passes the UTF-8 bytes to its
 * StreamedFile. A log is opened first, which writes the heading, then appended to, then closed;
 * errors come back as text, empty for success.
 */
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
    // Inner quotes are doubled before the outer ones are added, or those would be doubled as well:
    // a"b becomes "a""b".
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
    // std::to_chars writes no terminating zero, so the length comes from the end pointer it
    // returns.
    return QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
}

QStringList CsvDataFields(const QDateTime& when, double elapsed, const QList<double>& values) {
    QStringList fields{IsoTimeStamp(when), CsvNumber(elapsed)};
    for (const double value : values)
        fields << CsvNumber(value);
    return fields;
}

QString CsvLogFile::open(const QString& path, const QStringList& headingFields) {
    return file_.open(path, CsvRecord(headingFields).toUtf8()).error;
}

QString CsvLogFile::append(const QDateTime& when, double elapsed, const QList<double>& values) {
    return writeRecord(CsvDataFields(when, elapsed, values));
}

QString CsvLogFile::close() {
    // Closing a log that is not open is no error, so a caller may close after a failed open or
    // append.
    return file_.isOpen() ? file_.finish().error : QString();
}

QString CsvLogFile::writeRecord(const QStringList& fields) {
    if (!file_.isOpen())
        return QStringLiteral("The log file is not open.");
    return file_.append(CsvRecord(fields).toUtf8()).error;
}
