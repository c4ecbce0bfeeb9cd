// One message waiting in the mailbox, and the ordered list of them that a check produces.
// Message numbers are valid only inside one POP3 conversation, so a message is recognised by
// its content: sender, subject and date texts, compared byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What one entry keeps of each text, in bytes: far more than any screen shows, and small
// enough that a listing's memory grows with the number of messages only, however long the
// header lines a server sends.
inline constexpr std::size_t MAX_ENTRY_TEXT_BYTES = 4096;

// `text` cut to at most `limit` bytes without splitting a UTF-8 sequence; a shorter text
// unchanged. The result holds no more memory than its length needs.
std::string CutAtCharacterBoundary(std::string text, std::size_t limit);

class CMailEntry {
public:
    // Three empty texts, size 0. Entries are values: copies own their texts.
    CMailEntry() = default;

    // Replaces all four fields; each text is cut to MAX_ENTRY_TEXT_BYTES (at a character),
    // so the same long header always gives the same entry.
    void Set(std::string from, std::string subject, std::string date, std::uint32_t size);

    // Copies all four fields out.
    void Get(std::string& from, std::string& subject, std::string& date, std::uint32_t& size) const;

    // The same message: sender, subject and date equal byte for byte (case-sensitive, no
    // trimming). The size is not compared: a listing's size and a header's estimate differ.
    bool operator==(const CMailEntry& other) const;

    // The same message on the server: by unique id when both entries have one (two messages
    // that look alike stay apart), otherwise by the rule of operator==.
    bool IsSameMessage(const CMailEntry& other) const;

    // Raw header values as the server sent them (never containing CR or LF), or placeholders.
    std::string m_strFrom;
    std::string m_strSubject;
    std::string m_strDate;
    // Size in bytes; writers may change it in place (the listing's sizes replace estimates).
    std::uint32_t m_dwSize = 0;
    // The server's unique id (UIDL), as sent; empty when unknown. Not part of equality, so
    // the content rule still works for servers without ids.
    std::string m_strUid;
    // Set by the check that found it: never announced before that check.
    bool m_bNew = false;
    // Arrived since the user last looked at the window.
    bool m_bUnseen = false;
};

// Index 0 holds message 1 of the listing that filled it. Never holds gaps: a removal moves
// the later entries down, as the server renumbers after a deletion.
class CMailArray {
public:
    // Number of entries.
    std::size_t GetSize() const { return m_entries.size(); }

    // Copy of the entry at `index`; requires index < GetSize().
    CMailEntry GetAt(std::size_t index) const { return m_entries.at(index); }

    // The entry at `index` to read without copying; requires index < GetSize(). Valid until
    // the array changes.
    const CMailEntry& At(std::size_t index) const { return m_entries.at(index); }

    // The entry at `index` for changing in place; requires index < GetSize().
    CMailEntry& ElementAt(std::size_t index) { return m_entries.at(index); }

    // Stores a copy at index GetSize().
    void Append(const CMailEntry& entry) { m_entries.push_back(entry); }

    // Removes `count` entries from `index` on (fewer when the array ends first); later
    // entries move down by the number removed.
    void RemoveAt(std::size_t index, std::size_t count = 1);

    // Removes every entry.
    void RemoveAll() { m_entries.clear(); }

private:
    std::vector<CMailEntry> m_entries;
};
