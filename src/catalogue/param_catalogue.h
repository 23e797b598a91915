#pragma once

#include <QString>
#include <QtGlobal>
#include <array>
#include <vector>

// Unit kind codes: which unit name a value carries.
namespace UnitKinds {
enum : qint32 {
    None = 0,
    Flow = 1,
    Total = 2,
    Temperature = 3,
    Velocity = 4,
    PipeSize = 5,
    FixedText = 6,
    Pressure = 7
};
}

struct ParamDef {
    QString Name;
    QString ValueFormat; // "%f", "%s", "%c", "%u", "%l", "%d", "%e" or empty
    qint32 UnitKind = 0;
    QString UnitText;
    QString DisplayFormat;
    qint32 Number = 0;
};

struct DisplayRowDef {
    QString Name; // "END" marks the end of a list
    bool Shown = false;
    qint32 GridRow = 0;
    qint32 GridCol = 0;
    qint32 Number = 0;
    qint32 UnitKind = 0;
    QString UnitText;
    QString DisplayFormat;
};

// The constant form of a filled live-value row, as the lists are written down.
struct DisplayRowData {
    const char* name;
    qint32 number;
    qint32 kind;
    const char* text;
    const char* format;
};

// A filled row: shown, with its caption in grid column 1.
DisplayRowDef MakeDisplayRow(const DisplayRowData& data, qint32 gridRow);

struct UnitNameTables {
    static constexpr int kFlowRows = 28;
    std::array<QString, kFlowRows> FlowUnitNames, TotalUnitNames, VelocityUnitNames, PipeSizeUnitNames;
    std::array<QString, 2> TempUnitNames;
    std::array<QString, 3> PressureUnitNames;
};

struct Catalogue {
    static constexpr int kParamSlots = 280;
    static constexpr int kDisplaySlots = 31;
    UnitNameTables units;
    std::array<ParamDef, kParamSlots> ParamTable;
    std::array<DisplayRowDef, kDisplaySlots> DisplayRows;
    std::vector<qint16> LoggableParams;

    // nullptr outside the table, so a reader never indexes past it.
    const ParamDef* param(int slot) const;
    const DisplayRowDef* displayRow(int slot) const;
};

// Fills every table from scratch (so a second call gives the same result as the first); the generation
// blocks and the extra display rows depend on the meter's version text.
void BuildCatalogue(Catalogue& catalogue, const QString& meterVersionText);
