// SPDX-License-Identifier: GPL-3.0-or-later
// A profile store held in memory, for tests and for runs that must not touch the user's files.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "settings/profile_store.h"

class CMemoryProfileStore final : public IProfileStore {
public:
    // A stored value keeps its type: reading an integer where a text stands (or the other way
    // round) yields the caller's default, as the real stores do.
    using Value = std::variant<std::int32_t, std::string>;

    // One operation on the store, in the order they happened.
    struct SAccess {
        enum EKind { READ_INT, READ_STRING, WRITE_INT, WRITE_STRING };
        EKind kind;
        std::string section;
        std::string name;
    };

    std::int32_t GetProfileInt(const std::string& section, const std::string& name,
                               std::int32_t nDefault) const override;
    std::string GetProfileString(const std::string& section, const std::string& name,
                                 const std::string& strDefault) const override;
    bool WriteProfileInt(const std::string& section, const std::string& name,
                         std::int32_t nValue) override;
    bool WriteProfileString(const std::string& section, const std::string& name,
                            const std::string& strValue) override;
    // Journaled as WRITE_INT; nothing is changed when a value is there.
    bool WriteProfileIntUnlessStored(const std::string& section, const std::string& name,
                                     std::int32_t nValue) override;
    bool Flush() override;
    std::string Location() const override { return "(memory)"; }

    // The value stored under (section, name), if any.
    std::optional<Value> Find(const std::string& section, const std::string& name) const;

    // Every section that holds at least one value, sorted.
    std::vector<std::string> Sections() const;

    // Every (name, value) of one section, sorted by name.
    std::vector<std::pair<std::string, Value>> ValuesOf(const std::string& section) const;

    // When set, every write and flush fails and changes nothing.
    void SetFailWrites(bool bFail) { m_bFailWrites = bFail; }

    // Every read and write since construction (or the last ClearJournal).
    const std::vector<SAccess>& Journal() const { return m_journal; }
    void ClearJournal() { m_journal.clear(); }

    // How many times Flush succeeded.
    int FlushCount() const { return m_nFlushes; }

private:
    std::map<std::pair<std::string, std::string>, Value> m_values;
    mutable std::vector<SAccess> m_journal;
    bool m_bFailWrites = false;
    int m_nFlushes = 0;
};
