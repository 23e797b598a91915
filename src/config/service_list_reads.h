#pragma once

#include "catalogue/service_lists.h"

#include <QString>
#include <QtGlobal>

#include <optional>

struct ConfigMeter;
struct CurrentUnits;

// The service window's reads and writes of single parameters as plain procedures. The window keeps its
// own lists (BuildServiceLists) and formats by them, not by the shared catalogue.

// The read of a parameter as the service window sends it: at least three digits ("R 007").
QString ServiceReadCommand(qint32 number);

// A parameter's text from the reply the meter gave: the text as received for a text parameter, else the
// value by the parameter's pattern and with its unit; "????" for a reply without a value, "NaN" for a value
// the meter marks as not a number.
QString ServiceParamText(const QString& reply, const ParamDef& param, const CurrentUnits& units);
// Reads one parameter of the list, asking the NaN question when the reply holds one; "no_resp/" without a
// reply.
QString ReadServiceParam(const ConfigMeter& meter, const ParamDef& param);

// A live variable's text from the reply the meter gave; "----" for a reply without a value.
QString ServiceVariableText(const QString& reply, const DisplayRowDef& row, const CurrentUnits& units);
// Where a variable shows and what: its name, and its value (or "No resp/") in the next column.
struct ServiceVariableCells {
    int row = 0;
    int nameColumn = 0;
    int valueColumn = 0;
    QString name;
    QString value;
};
ServiceVariableCells ReadServiceVariable(const ConfigMeter& meter, const DisplayRowDef& row);

// Writes the text as typed to the parameter ("S 018 0.5"); the reply is not looked at, the re-read tells.
void WriteServiceParam(const ConfigMeter& meter, qint32 number, const QString& typed);

// The first slot of a list that holds its end marker (the list's length).
int ServiceParamCount(const ServiceLists& lists);
// The variable rows the scan reads, in order: from slot 2 up to the end marker.
QList<DisplayRowDef> ServiceVariables(const ServiceLists& lists);

// The parameter grid shows slot i in row i + 2, below two heading rows.
inline constexpr int kServiceGridFirstRow = 2;
// The slot shown in a grid row; nothing for a heading row or a row past the list's end, which hold no
// parameter to change.
std::optional<int> ServiceSlotAtRow(const ServiceLists& lists, int gridRow);
