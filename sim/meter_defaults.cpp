#include "sim/meter_model.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace sim {

std::string defaultVersionText() {
    return "MK3 V5.21";
}

std::map<int, std::string> defaultParameters(const SimOptions& options) {
    // A meter set up for air in SCFM on a 4" schedule 40 pipe (4.026 in), degrees F, mmHg. Live values
    // (flow, temperature, total, ...) are not here: the model computes them when they are read.
    std::map<int, std::string> p = {
        {1, "41872"},        {2, "41865"},      {3, "23617"},
        {4, "41870"},        {5, "23610"},      {6, "0"},
        {10, "23612"},       {13, "None"},      {14, "0"},
        {16, "2024-03-14"},  {18, "0"},         {19, "0"},
        {22, "0"},           {25, "500"},       {26, "0"},
        {27, "200"},         {28, "3"},         {29, "0.5"},
        {30, "1000"},        {31, "0"},         {32, "4.026"},
        {33, "2024-03-14"},  {34, "73041872"},  {35, "760"},
        {36, "0"},           {37, "70"},        {38, "0"},
        {39, "1"},           {40, "0.5"},       {41, "1.2047"},
        {42, "1234"},        {43, "1.2047"},    {44, "500"},
        {45, "100"},         {46, "70"},        {47, "1.000000"},
        {48, "6553"},        {49, "32767"},     {50, "6553"},
        {51, "32767"},       {52, "0"},         {53, "1"},
        {54, "3"},           {55, "2"},         {56, "0"},
        {58, "1.5"},         {59, "7300"},      {102, "500"},
        {103, "0"},          {104, "200"},      {105, "-40"},
        {106, "0"},          {107, "0"},        {108, "0"},
        {109, "0"},          {110, "100.0"},    {111, "392"},
        {112, "32"},         {113, "1000"},     {114, "1"},
        {115, "1"},          {116, "500"},      {117, "0"},
        {118, "0.0152"},     {119, "1.8734"},   {120, "123.4"},
        {121, "1"},          {122, "1"},        {123, "0"},
        {124, "0"},          {125, "1"},        {126, "1.0213"},
        {127, "138.5"},      {128, "0.9854"},   {129, "4193307"},
        {208, "32"},         {209, "70"},       {210, "150"},
        {211, "0"},          {216, "0"},        {222, "5"},
        {226, "42"},         {227, "0"},        {228, "500"},
        {229, "0"},          {230, "109.7"},    {231, "100"},
        {232, "1"},          {235, "4193307"},  {236, "4"},
        {237, "8"},          {238, "0.9854"},   {239, "1"},
        {240, "0"},          {242, "0"},        {243, "0"},
        {244, "0.54321"},    {245, "0.9854"},   {247, "0"},
        {249, "0"},          {263, "60"},       {266, "0.12"},
        {270, "1"},          {280, "1"},        {281, "127"},
        {282, "Q7300_FLOW"}, {283, "730001"},   {300, "0.5"},
        {391, "MB-41872"},   {392, "BB-41872"}, {393, "SN-41872"},
        {419, "0"},
    };
    // Older firmware kept the correction curve at 60..99 as pairs; it stays zero on this generation.
    for (int n = 60; n <= 99; ++n)
        p[n] = "0";
    // Correction curve: velocity and correction in percent for 20 points; a zero velocity after the
    // first point ends the table.
    const double curve[][2] = {{0.5, 0}, {2, 0.35}, {5, 0.2}, {10, -0.15}, {20, -0.3}};
    for (int k = 0; k < 20; ++k) {
        const bool used = k < static_cast<int>(std::size(curve));
        p[436 + 2 * k] = used ? shortNumberText(curve[k][0]) : "0";
        p[437 + 2 * k] = used ? shortNumberText(curve[k][1]) : "0";
    }
    // Gas mix percentages in both the old (184..195) and the current (496..507) place, then the rest
    // of the mix block.
    for (int i = 0; i < 12; ++i) {
        p[184 + i] = i == 0 ? "100" : "0";
        p[496 + i] = i == 0 ? "100" : "0";
    }
    for (int n = 508; n <= 513; ++n)
        p[n] = "0";

    p[65] = options.modelText;
    p[23] = options.versionText.empty() ? defaultVersionText() : options.versionText;
    return p;
}

std::string numberText(double value, int decimals) {
    if (!std::isfinite(value))
        return "NaN";
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return "0";
    std::string text(buffer, result.ptr);
    if (text.starts_with("-") && text.find_first_not_of("-0.") == std::string::npos)
        text.erase(0, 1); // no "-0.000"
    return text;
}

std::string shortNumberText(double value) {
    if (!std::isfinite(value))
        return "NaN";
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    if (result.ec != std::errc())
        return "0";
    return std::string(buffer, result.ptr);
}

bool parseNumber(const std::string& text, double& value) {
    std::size_t begin = text.find_first_not_of(' ');
    if (begin == std::string::npos)
        return false;
    std::size_t end = text.find_last_not_of(' ') + 1;
    if (text[begin] == '+')
        ++begin;
    // from_chars does not take a leading point (".5" as the program writes it), so add the zero.
    std::string digits = text.substr(begin, end - begin);
    if (digits.starts_with("."))
        digits.insert(0, "0");
    else if (digits.starts_with("-."))
        digits.insert(1, "0");
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return result.ec == std::errc() && result.ptr == digits.data() + digits.size() && std::isfinite(value);
}

} // namespace sim
