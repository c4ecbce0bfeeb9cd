// SPDX-License-Identifier: GPL-3.0-or-later
#include "mail/charset_names.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

// Aliases glibc does not know, by their key (KeyOf), with the name glibc gives the charset.
constexpr std::array<std::pair<std::string_view, std::string_view>, 28> ALIASES = {{
    {"maciceland", "MAC-IS"},
    {"macicelandic", "MAC-IS"},
    {"macroman", "MACINTOSH"},
    {"macintosh", "MACINTOSH"},
    {"maccentraleurope", "MAC-CENTRALEUROPE"},
    {"maccentraleurroman", "MAC-CENTRALEUROPE"},
    {"macce", "MAC-CENTRALEUROPE"},
    {"maccyrillic", "MAC-CYRILLIC"},
    {"macukrainian", "MACUKRAINIAN"},
    {"macsami", "MAC-SAMI"},
    {"ksc56011987", "CP949"},
    {"ksc5601", "CP949"},
    {"windows949", "CP949"},
    {"ksc56011989", "CP949"},
    {"iso88596i", "ISO-8859-6"},
    {"iso88596e", "ISO-8859-6"},
    {"iso88598i", "ISO-8859-8"},
    {"iso88598e", "ISO-8859-8"},
    {"unicode11utf7", "UTF-7"},
    {"sjis", "SHIFT_JIS"},
    {"shiftjis", "SHIFT_JIS"},
    {"mskanji", "SHIFT_JIS"},
    {"eucjp", "EUC-JP"},
    {"euckr", "EUC-KR"},
    {"gb2312", "GB2312"},
    {"cngb", "GB2312"},
    {"big5hkscs", "BIG5-HKSCS"},
    {"tis620", "TIS-620"},
}};

// ICU's tables name many charsets "ibm-<number>_<variant>"; glibc knows few of the numbers.
constexpr std::array<std::pair<int, std::string_view>, 26> ICU_IBM_NAMES = {{
    {5346, "CP1250"},     {5347, "CP1251"},     {5348, "CP1252"},     {5349, "CP1253"},
    {5350, "CP1254"},     {9447, "CP1255"},     {9448, "CP1256"},     {9449, "CP1257"},
    {5354, "CP1258"},     {912, "ISO-8859-2"},  {913, "ISO-8859-3"},  {914, "ISO-8859-4"},
    {915, "ISO-8859-5"},  {1089, "ISO-8859-6"}, {9005, "ISO-8859-7"}, {813, "ISO-8859-7"},
    {5012, "ISO-8859-8"}, {916, "ISO-8859-8"},  {920, "ISO-8859-9"},  {921, "ISO-8859-13"},
    {923, "ISO-8859-15"}, {943, "SHIFT_JIS"},   {33722, "EUC-JP"},    {1386, "GBK"},
    {1383, "GB2312"},     {970, "EUC-KR"},
}};

// Covers ASCII only and ignores the locale, so bytes outside A to Z pass unchanged.
char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Expects a character already in lower case: an upper-case letter gives false, which is why KeyOf
// lowers before it asks.
bool IsAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// The letters and digits of `name` in lower case.
std::string KeyOf(std::string_view name) {
    // Punctuation falls away, so "KS_C_5601-1987" becomes "ksc56011987". The keys in ALIASES must
    // be written in this form or they never match.
    std::string key;
    for (const char c : name) {
        if (IsAlnum(AsciiLower(c))) {
            key += AsciiLower(c);
        }
    }
    return key;
}

// Needs a third character, so cutting off the two-character prefix cannot leave an empty name.
bool StartsWithX(std::string_view name) {
    return name.size() > 2 && AsciiLower(name[0]) == 'x' && (name[1] == '-' || name[1] == '_');
}

// glibc's name for an ICU "ibm-<number>_..." name; empty for any other.
std::string_view IcuIbmName(std::string_view name) {
    const std::string lower = KeyOf(name.substr(0, 3));
    if (lower != "ibm" || name.size() < 5 || name[3] != '-') {
        return {};
    }
    int number = 0;
    std::size_t i = 4;
    // Reads up to the first non-digit: "ibm-5348_P100-1997" gives 5348 and so CP1252. The bound
    // keeps the number below a million, far from overflowing an int; without digits it stays 0,
    // which the table does not hold.
    for (; i < name.size() && name[i] >= '0' && name[i] <= '9' && number < 100000; ++i) {
        number = number * 10 + (name[i] - '0');
    }
    const auto found = std::find_if(ICU_IBM_NAMES.begin(), ICU_IBM_NAMES.end(),
                                    [number](const auto& entry) { return entry.first == number; });
    return found == ICU_IBM_NAMES.end() ? std::string_view{} : found->second;
}

// ICU's "windows-874-2000" and "macos-..." carry a table's date; the charset is the name
// before it.
std::string WithoutIcuYear(std::string_view name) {
    // The last dash must be followed by exactly four digits. "windows-874-2000" has 16 characters
    // and its last dash at index 11, and 16 - 11 = 5, so the result is "windows-874". "iso-8859-1"
    // gives 2 and yields nothing.
    const std::size_t dash = name.rfind('-');
    if (dash == std::string_view::npos || name.size() - dash != 5 ||
        !std::all_of(name.begin() + static_cast<std::ptrdiff_t>(dash) + 1, name.end(),
                     [](char c) { return c >= '0' && c <= '9'; })) {
        return {};
    }
    return std::string(name.substr(0, dash));
}

// Skipping empty names lets the helpers answer "no match" with an empty string and be passed in
// unchecked. The comparison is exact, so two spellings that differ in letter case both stay.
void AddOnce(std::vector<std::string>& names, std::string name) {
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) {
        names.push_back(std::move(name));
    }
}

}  // namespace

// Candidates go from the literal name to the derived ones. "x-mac-iceland" gives "x-mac-iceland",
// then "mac-iceland", then "MAC-IS" through the key "maciceland"; the two ICU steps add nothing to
// it.
std::vector<std::string> IconvCharsetNames(std::string_view name) {
    std::vector<std::string> names;
    AddOnce(names, std::string(name));
    const std::string_view bare = StartsWithX(name) ? name.substr(2) : name;
    AddOnce(names, std::string(bare));
    const std::string key = KeyOf(bare);
    for (const auto& [alias, iconvName] : ALIASES) {
        if (alias == key) {
            AddOnce(names, std::string(iconvName));
        }
    }
    AddOnce(names, std::string(IcuIbmName(bare)));
    if (name.find('-') != std::string_view::npos) {
        AddOnce(names, WithoutIcuYear(bare));
    }
    return names;
}
