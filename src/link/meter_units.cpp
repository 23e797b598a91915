/*
 * Converts between the meter's flow unit codes and table rows, and picks a value's unit text from
 * the current units by its unit kind.
 */
#include "link/meter_units.h"

#include "catalogue/param_catalogue.h"

int FlowUnitCodeToIndex(int code) {
    if (code < 0 || code > 27)
        return -1;
    if (code <= 11)
        return code;
    // These codes share row 0 with code 0, so a round trip does not restore them: 13 becomes row
    // 0, then code 0.
    if (code <= 14)
        return 0;
    return code - 3;
}

int FlowUnitIndexToCode(int row) {
    if (row < 0 || row > 24)
        return -1;
    return row <= 11 ? row : row + 3;
}

std::optional<QString> ParamUnitOf(qint32 kind, const QString& unitText, const CurrentUnits& units) {
    switch (kind) {
    case UnitKinds::Flow:
        return units.FlowUnitName;
    case UnitKinds::Total:
        return units.TotalUnitName;
    case UnitKinds::Temperature:
        return units.TempUnitName;
    case UnitKinds::Velocity:
        return units.VelocityUnitName;
    case UnitKinds::PipeSize:
        return units.PipeSizeUnitName;
    case UnitKinds::FixedText:
        return unitText;
    case UnitKinds::Pressure:
        return units.PressUnitName;
    default:
        return std::nullopt;
    }
}
