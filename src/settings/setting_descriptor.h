// SPDX-License-Identifier: GPL-3.0-or-later
// What the program knows about each stored value: its section, name, kind, field and default.
// Reading, writing and the command line's get/set all walk the same table, so no value can be
// read and then forgotten on write.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

class CSettings;

enum class ESettingKind {
    INT,             // signed integer within [nMin, nMax]
    UNSIGNED,        // unsigned integer within [nMin, nMax], stored as its 32-bit pattern
    FLAG,            // 0 or 1 when written; any stored value other than 0 reads as on
    TEXT,            // text, stored as it is
    PASSWORD,        // clear in memory, stored enciphered in the file or kept in the keyring
    PASSWORD_STORE,  // where the passwords are kept: PASSWORD_STORE_KEYRING or _FILE
};

struct SSettingDescriptor {
    using Member = std::variant<int CSettings::*, std::uint32_t CSettings::*, bool CSettings::*,
                                std::string CSettings::*>;

    const char* pszGroup;  // SECTION_POP, ...
    const char* pszName;   // the value name, for example "Update Interval"
    ESettingKind kind;
    Member member;
    std::int64_t nDefault;   // integers and flags
    const char* pszDefault;  // texts and passwords
    std::int64_t nMin;       // INT, UNSIGNED: values outside [nMin, nMax] read as the default
    std::int64_t nMax;
    bool bWriteLast;  // the POP3 password, written after everything else
    // TEXT, PASSWORD_STORE: when not empty, the only values taken (compared without regard to
    // ASCII case, kept as written here); any other stored text reads as the default.
    std::span<const char* const> choices{};
};

// Every stored value, in reading order.
std::span<const SSettingDescriptor> SettingDescriptors();

// The value named `name` in the group section `group` ("POP", "Checking", ...), both compared
// without regard to ASCII case; nullptr when there is none.
const SSettingDescriptor* FindSetting(std::string_view group, std::string_view name);

// "int", "unsigned", "flag", "text" or "password".
const char* SettingKindName(ESettingKind kind);

// The value of `descriptor` in `settings` as text: integers in decimal, flags as 0 or 1.
// Passwords are never given out as text: nullopt.
std::optional<std::string> FormatSetting(const CSettings& settings,
                                         const SSettingDescriptor& descriptor);

enum class ESetResult {
    OK,
    NOT_A_NUMBER,  // an integer or flag that is not a plain decimal number
    OUT_OF_RANGE,  // a number outside the value's range (flags: other than 0 or 1)
    PASSWORD,      // passwords are not set from text given this way
    NOT_UTF8,      // a text that is not valid UTF-8, which the settings file cannot hold
    NOT_A_CHOICE,  // a value that is none of the descriptor's choices
};

// The choices of `descriptor` as "a", "b" or "c", for messages; empty when it has none.
std::string ChoicesText(const SSettingDescriptor& descriptor);

// The choice of `descriptor` that `text` names (without regard to ASCII case); nullptr when
// none does.
const char* FindChoice(const SSettingDescriptor& descriptor, std::string_view text);

// Whether `text` is valid UTF-8: no stray continuation bytes, no overlong forms, no
// surrogates, nothing above U+10FFFF.
bool IsUtf8Text(std::string_view text);

// Sets the value of `descriptor` in `settings` from `text`, checked strictly: integers are an
// optional "-" (signed kinds only) and decimal digits within the value's range, texts valid
// UTF-8. Changes nothing unless the result is OK.
ESetResult ParseSetting(CSettings& settings, const SSettingDescriptor& descriptor,
                        std::string_view text);
