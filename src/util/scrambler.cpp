/*
 * Swaps characters through two lookup tables built at compile time from one pair of alphabets, one
 * table for each direction. Scrambling and unscrambling are the same substitution with a different
 * table. A static_assert proves the alphabets hold the same characters, which is what makes the
 * second table undo the first.
 */
#include "util/scrambler.h"

#include <array>
#include <string_view>

namespace {

constexpr std::size_t kAlphabetSize = 94;

// Space to "~" is 95 characters; without the double quote they fill the 94 places exactly.
constexpr std::array<char, kAlphabetSize> MakePlainAlphabet() {
    std::array<char, kAlphabetSize> alphabet{};
    std::size_t k = 0;
    for (char c = ' '; c <= '~'; ++c)
        if (c != '"')
            alphabet[k++] = c;
    return alphabet;
}

constexpr std::array<char, kAlphabetSize> kPlainAlphabet = MakePlainAlphabet();

// Drawn once at random with no character left in place. Log files already written depend on this order:
// never change it.
constexpr std::string_view kScrambledAlphabet =
    R"(_+'w! ,?sb2q}|6IdUD~$`9*zhSivNQEWOL3j;A\fc{:Y/pyH18@=re^CaRxT>F&][7g5ZBPV-0MtKX%#n.<4uJ)oGl(mk)";

// With equal lengths and each plain character found exactly once, no two characters can share a
// substitute.
constexpr bool IsRearrangementOfPlain() {
    if (kScrambledAlphabet.size() != kAlphabetSize)
        return false;
    for (char c : kPlainAlphabet) {
        std::size_t count = 0;
        for (char s : kScrambledAlphabet)
            count += s == c ? 1 : 0;
        if (count != 1)
            return false;
    }
    return true;
}
static_assert(IsRearrangementOfPlain(), "the scrambled alphabet must hold each plain character once");

using Table = std::array<char16_t, 128>;

constexpr Table MakeTable(bool scramble) {
    Table table{};
    // Starting from the identity lets characters outside the alphabet, such as tab and the double
    // quote, map to themselves.
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = static_cast<char16_t>(i);
    for (std::size_t k = 0; k < kAlphabetSize; ++k) {
        const char from = scramble ? kPlainAlphabet[k] : kScrambledAlphabet[k];
        const char to = scramble ? kScrambledAlphabet[k] : kPlainAlphabet[k];
        table[static_cast<unsigned char>(from)] = static_cast<char16_t>(static_cast<unsigned char>(to));
    }
    return table;
}

constexpr Table kScrambleTable = MakeTable(true);
constexpr Table kUnscrambleTable = MakeTable(false);

QString Substitute(const QString& text, const Table& table) {
    QString result = text;
    for (QChar& c : result)
        if (c.unicode() < table.size())
            c = QChar(table[c.unicode()]);
    return result;
}

} // namespace

QString ScrambleLine(const QString& text) {
    return Substitute(text, kScrambleTable);
}

QString UnscrambleLine(const QString& text) {
    return Substitute(text, kUnscrambleTable);
}
