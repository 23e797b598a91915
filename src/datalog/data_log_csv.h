#pragma once

#include "platform/file_writer.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

struct Catalogue;
struct CurrentUnits;

// The data log as a CSV file (RFC 4180) for the command-line tool: UTF-8, fields separated by commas,
// records ended by CR LF. The heading record names the columns; each data record holds the time, the
// elapsed seconds and one value per parameter.

// A field as RFC 4180 writes it: enclosed in double quotes, with each inner double quote doubled, when it
// holds a comma, a double quote, a CR or an LF; as it is otherwise.
QString CsvField(const QString& text);

// The fields joined by commas, each quoted as it needs, and CR LF.
QString CsvRecord(const QStringList& fields);

// The heading fields: "Time", "Elapsed (s)", then each parameter's LogHeading ("name [unit]").
QStringList CsvHeadingFields(const Catalogue& catalogue, const CurrentUnits& units,
                             const QList<int>& numbers);

// A number as the file holds it: the shortest text in fixed notation that reads back as the very same
// double (std::to_chars), with a point in every locale and never an exponent, which some readers take for
// text ("124.5", "0.0001", "3500000", "-40"). A failed reading (ParamReader::kReadFailed), NaN or an
// infinity is an empty field, so no made-up number enters a column.
QString CsvNumber(double value);

// A data record's fields: the time stamp, the elapsed seconds, then each value.
QStringList CsvDataFields(const QDateTime& when, double elapsed, const QList<double>& values);

// A CSV log being written. Each record goes to the system in a single write as soon as it is made, so a run
// ended at any moment leaves whole records. A log that replaces an earlier one grows beside it and takes
// its place when closed: a run that fails (a full disk) or is cut off keeps the earlier log, and the error
// says where the new records are.
class CsvLogFile {
public:
    explicit CsvLogFile(FileWriteFault fault = {}) : file_(std::move(fault)) {}

    // Starts the file and writes the heading record. The error text when the file cannot be created or
    // written (nothing is open or left then), empty when it is open.
    [[nodiscard]] QString open(const QString& path, const QStringList& headingFields);
    // Appends a data record. The error text when it cannot be written (the log is closed then), empty
    // when it was.
    [[nodiscard]] QString append(const QDateTime& when, double elapsed, const QList<double>& values);
    // Ends the log on the disk, in the earlier one's place. The error text when it could not be.
    [[nodiscard]] QString close();
    bool isOpen() const { return file_.isOpen(); }

private:
    QString writeRecord(const QStringList& fields);

    StreamedFile file_;
};
