// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/memory_profile_store.h"

#include <set>

// Keeps integers and texts in one map ordered by section and name, and journals each profile read
// and write before its outcome is known, so misses and refused writes show up too. Find, Sections
// and ValuesOf look at the same map without leaving a trace in the journal. The failure switch
// makes writes and Flush return false with the values untouched; Flush otherwise only counts, as
// there is nothing to save.
std::int32_t CMemoryProfileStore::GetProfileInt(const std::string& section, const std::string& name,
                                                std::int32_t nDefault) const {
    m_journal.push_back({SAccess::READ_INT, section, name});
    auto it = m_values.find({section, name});
    if (it == m_values.end()) {
        return nDefault;
    }
    const auto* pValue = std::get_if<std::int32_t>(&it->second);
    return pValue != nullptr ? *pValue : nDefault;
}

std::string CMemoryProfileStore::GetProfileString(const std::string& section,
                                                  const std::string& name,
                                                  const std::string& strDefault) const {
    m_journal.push_back({SAccess::READ_STRING, section, name});
    auto it = m_values.find({section, name});
    if (it == m_values.end()) {
        return strDefault;
    }
    // get_if gives null when the entry holds an integer: a stored 5 is not turned into "5", and
    // the caller gets the default.
    const auto* pValue = std::get_if<std::string>(&it->second);
    return pValue != nullptr ? *pValue : strDefault;
}

bool CMemoryProfileStore::WriteProfileInt(const std::string& section, const std::string& name,
                                          std::int32_t nValue) {
    m_journal.push_back({SAccess::WRITE_INT, section, name});
    if (m_bFailWrites) {
        return false;
    }
    // The assignment replaces the type along with the value, so an integer written over a text
    // makes later text reads return their default.
    m_values[{section, name}] = nValue;
    return true;
}

bool CMemoryProfileStore::WriteProfileIntUnlessStored(const std::string& section,
                                                      const std::string& name,
                                                      std::int32_t nValue) {
    // A value of either type counts as stored, even a text. While writes are made to fail this
    // shortcut is skipped, so that WriteProfileInt reports the failure.
    if (!m_bFailWrites && m_values.contains({section, name})) {
        // Journaled here because this path does not reach WriteProfileInt; either way the call
        // leaves exactly one entry.
        m_journal.push_back({SAccess::WRITE_INT, section, name});
        return true;
    }
    return WriteProfileInt(section, name, nValue);
}

bool CMemoryProfileStore::WriteProfileString(const std::string& section, const std::string& name,
                                             const std::string& strValue) {
    m_journal.push_back({SAccess::WRITE_STRING, section, name});
    if (m_bFailWrites) {
        return false;
    }
    m_values[{section, name}] = strValue;
    return true;
}

bool CMemoryProfileStore::Flush() {
    if (m_bFailWrites) {
        return false;
    }
    ++m_nFlushes;
    return true;
}

std::optional<CMemoryProfileStore::Value> CMemoryProfileStore::Find(const std::string& section,
                                                                    const std::string& name) const {
    auto it = m_values.find({section, name});
    if (it == m_values.end()) {
        return std::nullopt;
    }
    return it->second;
}

std::vector<std::string> CMemoryProfileStore::Sections() const {
    // The set merges the repeated section names of the map's entries and keeps them sorted.
    std::set<std::string> sections;
    for (const auto& [key, value] : m_values) {
        sections.insert(key.first);
    }
    return {sections.begin(), sections.end()};
}

std::vector<std::pair<std::string, CMemoryProfileStore::Value>> CMemoryProfileStore::ValuesOf(
    const std::string& section) const {
    std::vector<std::pair<std::string, Value>> values;
    // The map orders by section, then name, so the matches come out sorted by name without further
    // work.
    for (const auto& [key, value] : m_values) {
        if (key.first == section) {
            values.emplace_back(key.second, value);
        }
    }
    return values;
}
