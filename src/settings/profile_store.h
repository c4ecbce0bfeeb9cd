// SPDX-License-Identifier: GPL-3.0-or-later
// The per-user store of the settings: a tree of sections, each holding named values that are
// either 32-bit integers or texts.
#pragma once

#include <cstdint>
#include <string>

class IProfileStore {
public:
    virtual ~IProfileStore() = default;

    // Sections are paths whose components are separated by single backslashes, for example
    // "Settings\\POP" or "Settings_7\\Checking".

    // The integer stored under `name` in `section`; `nDefault` when the section or the value
    // is missing or cannot be read as a 32-bit integer (a text, a number out of range).
    virtual std::int32_t GetProfileInt(const std::string& section, const std::string& name,
                                       std::int32_t nDefault) const = 0;

    // The text stored under `name` in `section`; `strDefault` when the section or the value is
    // missing or cannot be read as a text.
    virtual std::string GetProfileString(const std::string& section, const std::string& name,
                                         const std::string& strDefault) const = 0;

    // Stores an integer (or a text), creating the sections on the way. Returns false when the
    // store refused the value; a failure changes nothing else and is never shown to the user.
    virtual bool WriteProfileInt(const std::string& section, const std::string& name,
                                 std::int32_t nValue) = 0;
    virtual bool WriteProfileString(const std::string& section, const std::string& name,
                                    const std::string& strValue) = 0;

    // Stores an integer only where the store holds no value under `name` in `section` when the
    // write is made durable: a value stored meanwhile (by another process) is kept. For a
    // value that a profile should hold explicitly, not for a change.
    virtual bool WriteProfileIntUnlessStored(const std::string& section, const std::string& name,
                                             std::int32_t nValue) = 0;

    // Makes every write so far durable. Returns false when that failed; the values stay in
    // the store's memory and the next Flush tries again.
    virtual bool Flush() = 0;

    // Where the values are kept, for messages: a file's path.
    virtual std::string Location() const = 0;
};
