#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// The engineering units the meter is set to, as the last unit refresh found them. The names start empty
// and are appended to every value the windows show.
struct CurrentUnits {
    qint32 FlowUnitIndex = 0;  // row of the four flow-related unit tables
    qint32 TempUnitIndex = 0;  // the meter's temperature unit code (0 or 1)
    qint32 PressUnitIndex = 0; // the meter's pressure unit code (0 to 2)
    QString FlowUnitName;
    QString TotalUnitName;
    QString VelocityUnitName;
    QString PipeSizeUnitName;
    QString TempUnitName;
    QString PressUnitName;
};

// The meter's flow unit codes skip three table rows: codes 12 to 14 are unused and read as row 0, codes
// 15 to 27 are rows 12 to 24. Both give -1 for a value outside their range.
int FlowUnitCodeToIndex(int code);
int FlowUnitIndexToCode(int row);

// The unit a value of this unit kind carries; kind 6 carries its own text. Kinds without a unit carry
// nothing, not even the blank before it.
std::optional<QString> ParamUnitOf(qint32 kind, const QString& unitText, const CurrentUnits& units);
