#pragma once

#include "context/data_log_state.h"
#include "platform/spreadsheet_app.h"

#include <QDateTime>
#include <QList>
#include <QString>

struct Catalogue;
struct CurrentUnits;

// What the data logger writes: the workbook's headings and rows, and the text log's lines.

// A parameter's heading: its name and its unit in brackets, the unit by the parameter's unit kind (flow,
// total, temperature and velocity as the meter is set, a fixed text), and empty brackets for any other.
QString LogHeading(const Catalogue& catalogue, const CurrentUnits& units, int number);

// The heading row: "Time Stamp", "Time (sec)", then one heading per parameter.
SheetRow LogHeadingRow(const QStringList& headings);

// A data row: the time as a date value, the elapsed seconds, then the values as numbers (a failed reading
// as -1000000000).
SheetRow LogDataRow(const QDateTime& when, double elapsed, const QList<double>& values);

// The text log's line: the time as "m/d/yy hh:mm:ss", two blanks, then each value with one decimal
// (a point in every locale) and two blanks, then CR LF.
QString LogTextLine(const QDateTime& when, const QList<double>& values);

// Adds a line to the text log, which keeps the last eight, and gives the text the box shows.
QString PushLogTextLine(DataLogShared& shared, const QString& line);
QString LogText(const DataLogShared& shared);
