/*
 * Turns constant tables into the two lists that BuildServiceLists returns by value: parameter
 * definitions and live-value display rows. Parameters are filled first by position, then a second
 * pass lays units and display formats over a few of those positions. Display rows are made by
 * MakeDisplayRow from their own table. Both lists are fixed arrays longer than their contents, so
 * a row named END closes the filled part.
 */
#include "catalogue/service_lists.h"

#include <iterator>

namespace {

struct ServiceParam {
    qint32 number;
    const char* name;
    const char* format;
};

// A row's position here becomes its slot in ServiceParamList, which is not its parameter number:
// number 7 sits in slot 6 because 6 is absent. Numbers are neither sorted nor unique; 226 appears
// in slots 52 and 56.
constexpr ServiceParam kServiceParams[] = {
    {0, "Flow Eng", "%f"},          {1, "CSV_ADC_cnt", "%f"},   {2, "Flo_ADC_Cnt", "%f"},
    {3, "Temp_ADC_Cnt", "%f"},      {4, "CSV_avr__cnt", "%f"},  {5, "TSV_ADC_Cnt", "%f"},
    {7, "FloVelEng", "%f"},         {8, "FloVel_nm3hr", "%f"},  {9, "Ma_420_ch1", "%f"},
    {10, "TSV_avr_cnt", "%f"},      {11, "Feq_value", "%f"},    {12, "Gas_temp", "%f"},
    {13, "Errlog", "%s"},           {15, "Csv", "%f"},          {17, "AccessLevel", "%c"},
    {18, "Tot_low", "%f"},          {19, "Tot_Hi_Cnt", "%l"},   {20, "MassTotal", "%f"},
    {21, "ElapsedTime[Hrs]", "%f"}, {22, "FlowUnitCode", "%c"}, {23, "Soft.Version", "%s"},
    {24, "AccessPswd", "%f"},       {25, "mflo_20ma", "%f"},    {26, "mflo_4ma", "%f"},
    {27, "Gas str", "%s"},          {28, "Gas sel code", "%c"}, {29, "zro_cutoff", "%f"},
    {30, "max_freq[Hz]", "%f"},     {31, "Ch1 sel code", "%c"}, {32, "pipe_id", "%c"},
    {33, "cal_date", "%s"},         {34, "serial_nb", "%s"},    {35, "ref_press", "%f"},
    {36, "press_unit", "%c"},       {37, "ref_temp", "%f"},     {38, "ref_temp_unit", "%c"},
    {39, "Com add", "%c"},          {43, "gas_dns", "%f"},      {44, "Pls max_flow", "%f"},
    {45, "Flow_Sim", "%f"},         {46, "Temp_Sim", "%f"},     {47, "Gas max tempK", "%s"},
    {52, "dsp1l1", "%c"},           {53, "dsp1l2", "%c"},       {54, "dsp2l1", "%c"},
    {55, "dsp2l2", "%c"},           {56, "AltDsp", "%c"},       {65, "Model", "%s"},
    {121, "Baud code", "%c"},       {122, "Parity code", "%c"}, {124, "RST_Tot_dsbl", "%c"},
    {125, "Bus type", "%c"},        {226, "pwr cycle", "%u"},   {227, "err_tot_cnt", "%u"},
    {243, "CTC out Sel", "%c"},     {217, "CRC", "%u"},         {226, "PwrC(1crv)", "%u"},
    {231, "K Factor %", "%f"},      {263, "zroTstTime", "%u"},  {266, "zroPdiff", "%f"},
    {268, "ZroTimer", "%u"},        {270, "zroMaxDiff", "%f"},  {247, "Status2", "%u"},
};
// kServiceUnits refers to rows by position, so an added or removed row can shift its targets. The
// count catches that at compile time, but not two rows swapped. It must also stay below
// kParamSlots to leave room for the END row.
static_assert(std::size(kServiceParams) == 63);

struct ServiceUnit {
    // Index into ServiceParamList, not a parameter number: slot 15 is number 18, Tot_low, and slot
    // 32 is number 35, ref_press.
    int slot;
    qint32 kind;
    const char* format;
};

// Parameters without an entry here keep UnitKind 0, which is None, and an empty display format.
constexpr ServiceUnit kServiceUnits[] = {
    {0, UnitKinds::Flow, "0.##"},  {15, UnitKinds::None, "0.########"}, {17, UnitKinds::None, "0.########"},
    {32, UnitKinds::Pressure, ""}, {34, UnitKinds::Temperature, ""},    {38, UnitKinds::Flow, "0.##"},
};

// The slot is also the grid row, and the variables start below the grid's first two rows.
constexpr int kFirstVariableSlot = 2;
constexpr DisplayRowData kServiceVariables[] = {
    {"FlowEng", 0, UnitKinds::Flow, "", "0.###"},
    {"CSV_ADC_Cnt", 1, UnitKinds::None, "", "0.#"},
    {"Flo_ADC_Cnt", 2, UnitKinds::None, "", "0.#"},
    {"Temp_ADC_cnt", 3, UnitKinds::None, "", "0.#"},
    {"CSV_avr_cnt", 4, UnitKinds::None, "", "0.#"},
    {"TSV_ADC_Cnt", 5, UnitKinds::None, "", "0.#"},
    {"FloVelEng", 7, UnitKinds::Velocity, "", "0.#"},
    {"FloVel_nm3hr", 8, UnitKinds::FixedText, "M/Hr", "0.#########"},
    {"Total", 20, UnitKinds::Total, "", "0.##########"},
    {"Csv volt", 15, UnitKinds::FixedText, "Volt", "0.####"},
    {"Gas Temp", 12, UnitKinds::Temperature, "", "0.#"},
    {"Ma_420_CH1", 9, UnitKinds::None, "", ""},
    {"Feq_value", 11, UnitKinds::None, "", ""},
    {"Elapsed Time", 21, UnitKinds::FixedText, "Hr", "0.#"},
    {"Gas Temp(K)", 101, UnitKinds::None, " Kelvin", "0.#"},
};

} // namespace

ServiceLists BuildServiceLists() {
    ServiceLists lists;

    int slot = 0;
    for (const ServiceParam& param : kServiceParams) {
        ParamDef& def = lists.ServiceParamList[slot++];
        def.Name = QString::fromLatin1(param.name);
        def.ValueFormat = QString::fromLatin1(param.format);
        def.Number = param.number;
    }
    // After the loop slot equals the row count, 63, so END lands just behind the last parameter in
    // slot 62.
    lists.ServiceParamList[slot].Name = QStringLiteral("END");
    for (const ServiceUnit& unit : kServiceUnits) {
        ParamDef& def = lists.ServiceParamList[unit.slot];
        def.UnitKind = unit.kind;
        def.DisplayFormat = QString::fromLatin1(unit.format);
    }

    // Slots 0 and 1 keep their defaults, unnamed and not shown. The 15 variables take slots 2 to
    // 16, and END goes to 17.
    slot = kFirstVariableSlot;
    for (const DisplayRowData& variable : kServiceVariables) {
        lists.ServiceVariableRows[slot] = MakeDisplayRow(variable, slot);
        ++slot;
    }
    lists.ServiceVariableRows[slot].Name = QStringLiteral("END");
    return lists;
}
