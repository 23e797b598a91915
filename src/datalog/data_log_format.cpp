/*
 * Builds what a data log shows: column headings with units, typed rows for the workbook and lines
 * for the text box. LogHeading makes one heading and LogHeadingRow puts the two time columns in
 * front, in the same order as LogDataRow. The text lines are kept in DataLogShared, where
 * PushLogTextLine maintains a short rolling list.
 */
#include "datalog/data_log_format.h"

#include "catalogue/param_catalogue.h"
#include "link/meter_units.h"
#include "util/number_format.h"

#include <QLocale>

QString LogHeading(const Catalogue& catalogue, const CurrentUnits& units, int number) {
    const ParamDef* param = catalogue.param(number);
    // An unknown number still gets a heading, so the later columns stay above their values.
    if (!param)
        return QStringLiteral(" []");
    QString unit;
    switch (param->UnitKind) {
    case UnitKinds::Flow:
        unit = units.FlowUnitName;
        break;
    case UnitKinds::Total:
        unit = units.TotalUnitName;
        break;
    case UnitKinds::Temperature:
        unit = units.TempUnitName;
        break;
    case UnitKinds::Velocity:
        unit = units.VelocityUnitName;
        break;
    case UnitKinds::FixedText:
        unit = param->UnitText;
        break;
    default:
        break;
    }
    return param->Name + QStringLiteral(" [") + unit + u']';
}

SheetRow LogHeadingRow(const QStringList& headings) {
    SheetRow row{QStringLiteral("Time Stamp"), QStringLiteral("Time (sec)")};
    for (const QString& heading : headings)
        row << heading;
    return row;
}

SheetRow LogDataRow(const QDateTime& when, double elapsed, const QList<double>& values) {
    SheetRow row{when, elapsed};
    for (double value : values)
        row << value;
    return row;
}

QString LogTextLine(const QDateTime& when, const QList<double>& values) {
    // English month and day numbers without leading zeros, as the workbook's date format shows them.
    QString line = QLocale::c().toString(when, QStringLiteral("M/d/yy hh:mm:ss")) + QStringLiteral("  ");
    for (double value : values)
        line += FormatNumber(value, u"0.0") + QStringLiteral("  ");
    return line + QStringLiteral("\r\n");
}

QString PushLogTextLine(DataLogShared& shared, const QString& line) {
    QStringList& lines = shared.LogTextLines;
    if (lines.size() != DataLogShared::kTextLines)
        lines.resize(DataLogShared::kTextLines);
    const int last = DataLogShared::kTextLines - 1;
    // LogTextCount is the index of the next free slot; the clamp keeps the write below inside the
    // list.
    shared.LogTextCount = std::clamp(shared.LogTextCount, 0, last);
    lines[shared.LogTextCount] = line;
    // If kTextLines were 4, the third line would go to slot 2 and leave the count at 3. The fourth
    // fills slot 3, the count becomes 4, the first line drops out and the count returns to 3.
    if (++shared.LogTextCount > last) {
        // The oldest line goes; the last slot stays empty for the next line, so eight show.
        lines.removeFirst();
        lines.append(QString());
        shared.LogTextCount = last;
    }
    return LogText(shared);
}

QString LogText(const DataLogShared& shared) {
    // Lines bring their own CR LF and unused slots are empty, so no separator is needed.
    return shared.LogTextLines.join(QString());
}
