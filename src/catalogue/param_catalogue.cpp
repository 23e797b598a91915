/*
 * Builds the tables that say how a meter's parameters are named, formatted, given units and shown,
 * for the version text the meter reports. The constant tables hold the data; BuildCatalogue clears
 * the catalogue, copies the base rows in and then lets the blocks whose tag occurs in the version
 * text overwrite slots from 128 up. A parameter's slot is its place in the table, while its Number
 * is a separate field that differs from the slot in many generation rows. Both the parameter table
 * and the display rows end at an entry named END.
 */
#include "catalogue/param_catalogue.h"

#include <initializer_list>
#include <iterator>

namespace {

// The names that belong together share one row index: row 2 pairs the flow NM3/Hr with the total
// NM3, the velocity NM/Hr and the pipe size mm. Reordering rows would change what an existing unit
// index means.
struct FlowUnitRow {
    const char* flow;
    const char* total;
    const char* velocity;
    const char* pipeSize;
};

// Rows 25 to 27 are deliberately left empty.
constexpr FlowUnitRow kFlowUnits[] = {
    {"SCFM", "SCF", "SFT/Min", "In"},    {"SCFH", "SCF", "SFT/Hr", "In"},
    {"NM3/Hr", "NM3", "NM/Hr", "mm"},    {"NM3/Min", "NM3", "M/Min", "mm"},
    {"KG/Hr", "KG", "NM/Hr", "mm"},      {"KG/Min", "KG", "NM/Min", "mm"},
    {"KG/Sec", "KG", "NM/Sec", "mm"},    {"LB/Hr", "LB", "SFT/Hr", "In"},
    {"LB/Min", "LB", "SFT/Min", "In"},   {"LB/Sec", "LB", "SFT/Sec", "In"},
    {"NLPH", "NLP", "NM/Hr", "mm"},      {"NLPM", "NLP", "NM/Min", "mm"},
    {"MMSCFD", "MMSCF", "MMSFPD", "In"}, {"LBS/D", "LB", "SFT/D", "In"},
    {"SLPM", "SL", "NM/Min", "mm"},      {"NLPS", "NL", "NM/Sec", "mm"},
    {"MSCFD", "MSCF", "MSFPD", "In"},    {"SM3/Hr", "SM3", "NM/Hr", "mm"},
    {"MT/Hr", "MT", "MT/Hr", "mm"},      {"NM3/D", "NM3", "NM/D", "mm"},
    {"MMSCFM", "MMSCF", "MMSFPM", "In"}, {"SCFD", "SCF", "SFPD", "In"},
    {"MCFD", "MCF", "MFPD", "In"},       {"SM3/M", "SM3", "SMPM", "mm"},
    {"SM3/D", "SM3", "SMPD", "mm"},
};
// Indexes 0 to 24 are filled; a dropped or doubled row stops the build here and does not shift the
// names behind it unnoticed.
static_assert(std::size(kFlowUnits) == 25);

// The slot is not stored: it is the row's position in its array plus that array's first slot, so a
// row put in the middle would rename all the rows after it.
struct NamedFormat {
    const char* name;
    const char* format;
};

// Slots 0 to 59; 60 to 99 are the K-factor curve points, built in a loop.
constexpr NamedFormat kBaseRowsLow[] = {
    {"Flow", "%f"},        {"FloAvgCnt", "%f"},        {"FloFltCnt", "%f"},     {"TSV_AvgCnt", "%f"},
    {"Not used", "%f"},    {"TSI_AvgCnt", "%f"},       {"Dsp ComCheck", "%u"},  {"FloVelEng", "%f"},
    {"FloVel_mhr", "%f"},  {"Ma_420_ch1", "%f"},       {"Ma_420_ch2", "%f"},    {"Feq_value", "%f"},
    {"Gas_temp", "%f"},    {"Errlog", "%s"},           {"Not used", "%c"},      {"Csv", "%f"},
    {"Manufacture", "%s"}, {"AccessLevel", "%c"},      {"Tot_low", "%f"},       {"Tot_Hi_Cnt", "%l"},
    {"Total", "%f"},       {"ElapsedTime[Hrs]", "%f"}, {"FlowUnitCode", "%c"},  {"Soft.Version", "%s"},
    {"AccessPswd", "%f"},  {"mflo_20ma", "%f"},        {"mflo_4ma", "%f"},      {"temp_20ma", "%f"},
    {"temp_4ma", "%f"},    {"zro_cutoff", "%f"},       {"max_freq[Hz]", "%f"},  {"RTD9_res", "%f"},
    {"pipe_id", "%c"},     {"cal_date", "%s"},         {"serial_nb", "%s"},     {"ref_press", "%f"},
    {"press_unit", "%c"},  {"ref_temp", "%f"},         {"ref_temp_unit", "%c"}, {"loop_id", "%s"},
    {"filter", "%f"},      {"gas_max_temp", "%f"},     {"password", "%s"},      {"gas_dns1", "%f"},
    {"max_flow", "%f"},    {"Flow_Sim", "%f"},         {"Temp_Sim", "%f"},      {"ADC_fact", "%s"},
    {"Flo_4ma_cnt", "%u"}, {"Flo_20ma_cnt", "%u"},     {"Tmp_4ma_cnt", "%u"},   {"Tmp_20ma_cnt", "%u"},
    {"dsp1l1", "%c"},      {"dsp1l2", "%c"},           {"dsp2l1", "%c"},        {"dsp2l2", "%c"},
    {"AltDsp", "%c"},      {"control", "%c"},          {"Csv_Sim", "%f"},       {"Model", "%s"},
};
static_assert(std::size(kBaseRowsLow) == 60);

// Each curve point takes two neighbouring slots, the volt and then the flow, so 20 points fill
// slots 60 to 99.
constexpr int kCurveFirstSlot = 60;
constexpr int kCurvePoints = 20;

// Slots 100 to 137.
constexpr NamedFormat kBaseRowsHigh[] = {
    {"sim_stat", "%c"},      {"gas_temp_K", "%f"}, {"HiFloLmt", "%f"},    {"LoFloLmt", "%f"},
    {"HiTempLmt", "%f"},     {"LoTempLmt", "%f"},  {"Status", "%d"},      {"input_sel", "%c"},
    {"output_sel", "%c"},    {"RtdHiRes", "%f"},   {"RtdLoRes", "%f"},    {"RtdHiTemp_F", "%f"},
    {"RtdLoTemp_F", "%f"},   {"Rx", "%f"},         {"Pulse/Unit", "%f"},  {"Unit/Pulse", "%f"},
    {"Density#2", "%f"},     {"Tsi_volt", "%f"},   {"Tsi_cur", "%f"},     {"Tsv_volt", "%f"},
    {"Tsi_res", "%f"},       {"Baud code", "%c"},  {"Parity code", "%c"}, {"Data bit code", "%c"},
    {"Stop bit code", "%c"}, {"Bus type", "%c"},   {"Tsi_ratio", "%f"},   {"RTD9_max_res", "%f"},
    {"RTD_ratio", ""},       {"ADC24_cnt", ""},    {"Tot2 low", "%c"},    {"Tot2 cnt", "%l"},
    {"Tot3 low", "%f"},      {"Tot3 cnt", "%l"},   {"CRC", "%u"},         {"PwrC(1crv)", "%u"},
    {"TotE (1crv)", "%u"},   {"K Factor %", "%f"},
};
// Worked out as 60 + 2 * 20 = 100, and the 38 rows then end before slot 138, which becomes the
// base table's END. A change to the number of points moves everything behind them, which the check
// below catches.
constexpr int kBaseRowsHighFirst = kCurveFirstSlot + 2 * kCurvePoints;
constexpr int kBaseEndSlot = kBaseRowsHighFirst + int(std::size(kBaseRowsHigh));
static_assert(kBaseEndSlot == 138);

// Carries its slot because only some parameters have a unit or a display format; slots not listed
// keep the defaults of an empty ParamDef. The text is filled in here for the FixedText rows, while
// flow, total, temperature and pressure leave it empty.
struct UnitRow {
    int slot;
    qint32 kind;
    const char* text;
    const char* format;
};

// The curve points carry their units in the loop that builds them.
constexpr UnitRow kBaseUnits[] = {
    {0, UnitKinds::Flow, "", "0.##"},         {8, UnitKinds::FixedText, "m/hr", ""},
    {12, UnitKinds::Temperature, "", ""},     {18, UnitKinds::None, "", "0.########"},
    {20, UnitKinds::Total, "", "0.########"}, {35, UnitKinds::Pressure, "", ""},
    {37, UnitKinds::Temperature, "", ""},     {41, UnitKinds::FixedText, "Kelvin", ""},
    {44, UnitKinds::Flow, "", "0.##"},        {109, UnitKinds::FixedText, "ohm", ""},
    {110, UnitKinds::FixedText, "ohm", ""},   {113, UnitKinds::FixedText, "ohm", ""},
    {111, UnitKinds::FixedText, "Deg F", ""}, {112, UnitKinds::FixedText, "Deg F", ""},
};

// Slot and number are given apart because they differ here: the first MK3 row sits in slot 128 but
// has the number 234.
struct BlockRow {
    int slot;
    const char* name;
    const char* format;
    qint32 number;
};

// The tag is looked for anywhere in the version text, and endSlot is where END goes once the rows
// are in. A row may lie beyond it: MK3 also fills slot 234 although its END is at 146, so a walk
// that stops at END does not reach that row. Slots must stay below kParamSlots, as they index the
// table unchecked.
struct GenerationBlock {
    const char* tag;
    std::initializer_list<BlockRow> rows;
    int endSlot;
};

// Applied in this order, so a later block wins over an earlier one in the slots both write.
const GenerationBlock kGenerationBlocks[] = {
    {"MK3",
     {{128, "ADC24 volt", "%f", 234},
      {129, "ADC24 cv", "%e", 235},
      {130, "Int ADC24 filter", "%c", 236},
      {131, "ADC24 box fltr", "%c", 237},
      {132, "New RTD Ratio", "%f", 238},
      {133, "CrvType", "%c", 216},
      {134, "IR_dsbl", "%c", 240},
      {135, "USB cksm dsbl", "%c", 241},
      {136, "Brdg Shtdn cnt", "%c", 242},
      {137, "CTC out Sel", "%c", 243},
      {138, "RTD9 Volt", "%f", 244},
      {139, "RTD9 Ratio", "%f", 245},
      {140, "Cal set", "%f", 232},
      {141, "Cal ver", "%f", 239},
      {142, "CRC", "%u", 217},
      {143, "PwrC(1crv)", "%u", 226},
      {144, "K Factor %", "%f", 231},
      {145, "Curve_Sel", "%c", 211},
      {234, "CSV volt", "%f", 234}},
     146},
    {"Vr",
     {{128, "RTC_Time", "%c", 128},
      {129, "Off Time", "%c", 129},
      {130, "CRC", "%l", 134},
      {131, "RTD9_Res", "%f", 138},
      {132, "Kfact", "%f", 137}},
     133},
    {"MK2 G",
     {{128, "Tot1", "%f", 20},
      {129, "Tot2", "%f", 214},
      {130, "GasCrvSel", "%c", 211},
      {131, "CrvTypeSel", "%c", 216},
      {132, "DnsCrv2", "%f", 116},
      {133, "20maCrv2", "%f", 228},
      {134, "4maCrv2", "%f", 229},
      {135, "CRC", "%l", 217},
      {136, "RTD9_res", "%f", 230},
      {137, "KFact", "%f", 231}},
     138},
    {"MK2 S",
     {{128, "Tmp1_ref", "%f", 208},
      {129, "Tmp2_ref", "%f", 209},
      {130, "Tmp3_ref", "%f", 210},
      {131, "Crv_sel", "%c", 216},
      {132, "Crc", "%l", 215},
      {133, "KFact", "%f", 231}},
     134},
};

// The order here is the order on the grid, and the second field is a parameter number, not a
// position: Total is the ninth row but has the number 20.
constexpr DisplayRowData kDisplayRows[] = {
    {"Flow", 0, UnitKinds::Flow, "", "0.###"},
    {"CSVAvgCnt", 1, UnitKinds::None, "", "0.#"},
    {"CSVFltCnt", 2, UnitKinds::None, "", "0.#"},
    {"TSV_avr_cnt", 3, UnitKinds::None, "", "0.#"},
    {"RTD 9 Ohm", 4, UnitKinds::None, "", "0.#"},
    {"TSI_avr_cnt", 5, UnitKinds::None, "", "0.#"},
    {"FloVelEng", 7, UnitKinds::Velocity, "", "0.#"},
    {"FloVel_mhr", 8, UnitKinds::FixedText, "M/Hr", "0.#########"},
    {"Total", 20, UnitKinds::Total, "", "0.###"},
    {"Csv12", 15, UnitKinds::FixedText, "Volt", "0.####"},
    {"Gas Temp", 12, UnitKinds::Temperature, "", "0.0"},
    {"Ma_420_CH1", 9, UnitKinds::None, "", ""},
    {"Ma_420_CH2", 10, UnitKinds::None, "", ""},
    {"Feq_value", 11, UnitKinds::None, "", ""},
    {"Elapsed Time", 21, UnitKinds::FixedText, "Hr", "0.#"},
    // The text is there but kind 0 keeps it from being appended.
    {"Gas Temp(K)", 101, UnitKinds::None, " Kelvin", "0.#"},
    {"Tsi_volt", 117, UnitKinds::FixedText, "Volt", "0.####"},
    {"Tsi_cur", 118, UnitKinds::FixedText, "Amp", ""},
    {"Tsv_volt", 119, UnitKinds::FixedText, "volt", "0.####"},
    {"Tsi_res", 120, UnitKinds::FixedText, "Ohm", "0.###"},
    {"RTD9_res", 31, UnitKinds::FixedText, "Ohm", "0.###"},
};

// These follow directly after the 21 common rows, in slots 21 to 23, and push END from slot 21 to
// slot 24.
constexpr DisplayRowData kMk3DisplayRows[] = {
    {"ADC24", 129, UnitKinds::FixedText, "Cnt", "####"},
    {"CSV24 Volts", 234, UnitKinds::FixedText, "Volts", "0.000000"},
    {"RTD9 Volts", 244, UnitKinds::FixedText, "Volts", "0.000000"},
};

// Copied in this order, so 15 comes before 0. All the values lie below 128, where the generation
// blocks begin, so the list suits every version text.
constexpr qint16 kLoggableParams[] = {15, 0, 8, 12, 20, 21, 117};

// Writes only the rows that kFlowUnits has, so the remaining ones stay empty only because
// BuildCatalogue has cleared the tables before. In the temperature and pressure lists, too, the
// position is the unit's index.
void FillUnitNames(UnitNameTables& units) {
    for (int row = 0; row < int(std::size(kFlowUnits)); ++row) {
        units.FlowUnitNames[row] = QString::fromLatin1(kFlowUnits[row].flow);
        units.TotalUnitNames[row] = QString::fromLatin1(kFlowUnits[row].total);
        units.VelocityUnitNames[row] = QString::fromLatin1(kFlowUnits[row].velocity);
        units.PipeSizeUnitNames[row] = QString::fromLatin1(kFlowUnits[row].pipeSize);
    }
    units.TempUnitNames = {QStringLiteral("Deg F"), QStringLiteral("Deg C")};
    units.PressureUnitNames = {QStringLiteral("mmHG"), QStringLiteral("Psia"), QStringLiteral("Bara")};
}

// Leaves the unit kind, the unit text and the display format alone, so calling it on a filled slot
// renames the parameter without losing those.
void SetNameFormatNumber(ParamDef& def, const char* name, const char* format, qint32 number) {
    def.Name = QString::fromLatin1(name);
    def.ValueFormat = QString::fromLatin1(format);
    def.Number = number;
}

// Fills slots 0 to 138 without a gap: the low rows, the curve points, the high rows and END.
// Number equals the slot throughout, except for END, which gets 0.
void FillBaseRows(std::array<ParamDef, Catalogue::kParamSlots>& table) {
    for (int slot = 0; slot < int(std::size(kBaseRowsLow)); ++slot)
        SetNameFormatNumber(table[slot], kBaseRowsLow[slot].name, kBaseRowsLow[slot].format, slot);
    auto setCurvePoint = [&table](int slot, const char* what, int k, const char* unit) {
        ParamDef& def = table[slot];
        def.Name = QStringLiteral("%1 %2").arg(QLatin1String(what)).arg(k);
        def.ValueFormat = QStringLiteral("%f");
        def.UnitKind = UnitKinds::FixedText;
        def.UnitText = QString::fromLatin1(unit);
        def.Number = slot;
    };
    for (int k = 1; k <= kCurvePoints; ++k) {
        // Point 1 gives slots 60 and 61, point 20 gives 98 and 99, just short of the high rows at
        // 100.
        const int voltSlot = kCurveFirstSlot + 2 * (k - 1);
        setCurvePoint(voltSlot, "volt", k, "volt");
        setCurvePoint(voltSlot + 1, "flow", k, "M/Hr");
    }
    for (int i = 0; i < int(std::size(kBaseRowsHigh)); ++i) {
        const int slot = kBaseRowsHighFirst + i;
        SetNameFormatNumber(table[slot], kBaseRowsHigh[i].name, kBaseRowsHigh[i].format, slot);
    }
    // Runs after the names are in, but touches only the three unit and display fields, so the two
    // passes do not disturb each other. No curve slot is listed in kBaseUnits, so the units set in
    // the loop above stay.
    for (const UnitRow& unit : kBaseUnits) {
        ParamDef& def = table[unit.slot];
        def.UnitKind = unit.kind;
        def.UnitText = QString::fromLatin1(unit.text);
        def.DisplayFormat = QString::fromLatin1(unit.format);
    }
    SetNameFormatNumber(table[kBaseEndSlot], "END", "", 0);
}

// A block renames slots but leaves the unit and display format the base rows gave them.
void ApplyGenerationBlocks(std::array<ParamDef, Catalogue::kParamSlots>& table, const QString& versionText) {
    for (const GenerationBlock& block : kGenerationBlocks) {
        // The tags are case-sensitive, and there is no stop after a match. A text with both MK3
        // and Vr first gets END at 146; then Vr rewrites slots 128 to 132 and puts END at 133. A
        // text with no tag, or an empty one, keeps the base table and its END at 138.
        if (!versionText.contains(QLatin1String(block.tag), Qt::CaseSensitive))
            continue;
        for (const BlockRow& row : block.rows)
            SetNameFormatNumber(table[row.slot], row.name, row.format, row.number);
        // Base or earlier block rows behind this slot are not cleared: with Vr, slots 134 to 137
        // still hold base names. A reader walking the table must therefore stop at the first END.
        SetNameFormatNumber(table[block.endSlot], "END", "", 0);
    }
}

void FillDisplayRows(std::array<DisplayRowDef, Catalogue::kDisplaySlots>& rows, const QString& versionText) {
    // Counts on across both tables, so the MK3 rows continue the grid without a gap. The grid row
    // is the slot plus 2: Flow in slot 0 goes to row 2, and the last common row in slot 20 to row
    // 22.
    int slot = 0;
    for (const DisplayRowData& data : kDisplayRows) {
        rows[slot] = MakeDisplayRow(data, slot + 2);
        ++slot;
    }
    if (versionText.contains(QLatin1String("MK3"), Qt::CaseSensitive)) {
        for (const DisplayRowData& data : kMk3DisplayRows) {
            rows[slot] = MakeDisplayRow(data, slot + 2);
            ++slot;
        }
    }
    // Resets the whole entry before naming it, so END is not marked with a grid place or a number
    // of its own. The array needs room for 25 entries, the 24 rows of an MK3 and this one.
    rows[slot] = DisplayRowDef{};
    rows[slot].Name = QStringLiteral("END");
}

} // namespace

// Every row starts out shown and in grid column 1; only the grid row depends on the caller. The
// texts are copied into QStrings, so the row does not depend on the lifetime of data.
DisplayRowDef MakeDisplayRow(const DisplayRowData& data, qint32 gridRow) {
    DisplayRowDef row;
    row.Name = QString::fromLatin1(data.name);
    row.Shown = true;
    row.GridRow = gridRow;
    row.GridCol = 1;
    row.Number = data.number;
    row.UnitKind = data.kind;
    row.UnitText = QString::fromLatin1(data.text);
    row.DisplayFormat = QString::fromLatin1(data.format);
    return row;
}

// Takes a slot, not a Number: on an MK3 the parameter numbered 244 is found under slot 138. A slot
// out of range gives null, but one past END still gives an entry. The pointer leads into this
// catalogue's own table, so it must not outlive the catalogue, and a rebuild changes what it
// points to.
const ParamDef* Catalogue::param(int slot) const {
    return slot >= 0 && slot < kParamSlots ? &ParamTable[slot] : nullptr;
}

// Null only outside the array; slots behind END give a default row, so callers have to look for
// END themselves.
const DisplayRowDef* Catalogue::displayRow(int slot) const {
    return slot >= 0 && slot < kDisplaySlots ? &DisplayRows[slot] : nullptr;
}

void BuildCatalogue(Catalogue& catalogue, const QString& meterVersionText) {
    // Clearing comes first because the base rows reach only up to slot 138: going from an MK3 to
    // another meter would otherwise leave MK3 names in slots 139 to 146 and 234.
    catalogue = Catalogue{};
    FillUnitNames(catalogue.units);
    FillBaseRows(catalogue.ParamTable);
    // Has to follow the base rows, which would otherwise overwrite the generation's names in slots
    // 128 to 138 and put END back at 138.
    ApplyGenerationBlocks(catalogue.ParamTable, meterVersionText);
    FillDisplayRows(catalogue.DisplayRows, meterVersionText);
    catalogue.LoggableParams.assign(std::begin(kLoggableParams), std::end(kLoggableParams));
}
