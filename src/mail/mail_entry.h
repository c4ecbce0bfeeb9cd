// SPDX-License-Identifier: GPL-3.0-or-later
// One message waiting in the mailbox, and the ordered list of them that a check produces.
// Message numbers are valid only inside one POP3 conversation, so a message is recognised by
// its content: sender, subject and date texts, compared byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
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
    // What the remembered mailbox keeps beside the texts: when the message was first seen
    // (Unix seconds) and whether a check has announced it. Not part of equality.
    std::int64_t m_nFirstSeen = 0;
    bool m_bAnnounced = false;
    // The header's raw values of the texts that needed decoding (see SHeaderFields), so that
    // they can be read again; empty for the others. Not part of equality.
    std::string m_strRawFrom;
    std::string m_strRawSubject;
    std::string m_strRawDate;
    // The texts were read without the module that decodes them: shown as they came.
    bool m_bUndecoded = false;
};

// Index 0 holds message 1 of the listing that filled it. Never holds gaps: a removal moves
// the later entries down, as the server renumbers after a deletion.
//
// Copies share their entries until one of them changes (copy on write), so that the
// remembered mailbox, the document's list and every reader's copy of an unchanged listing
// hold its texts once. A shared array is never changed in place; each array is used by one
// thread at a time, as a std::vector would be, while copies may live on other threads.
class CMailArray {
public:
    // Number of entries.
    std::size_t GetSize() const { return m_pEntries ? m_pEntries->size() : 0; }

    // Copy of the entry at `index`; requires index < GetSize().
    CMailEntry GetAt(std::size_t index) const { return At(index); }

    // The entry at `index` to read without copying; requires index < GetSize(). Valid until
    // the array changes.
    const CMailEntry& At(std::size_t index) const;

    // The entry at `index` for changing in place; requires index < GetSize(). Takes the
    // entries for this array alone first when they are shared.
    CMailEntry& ElementAt(std::size_t index);

    // Stores a copy at index GetSize().
    void Append(const CMailEntry& entry) { Own().push_back(entry); }
    void Append(CMailEntry&& entry) { Own().push_back(std::move(entry)); }

    // Room for `count` entries without reallocating.
    void Reserve(std::size_t count) { Own().reserve(count); }

    // Removes `count` entries from `index` on (fewer when the array ends first); later
    // entries move down by the number removed.
    void RemoveAt(std::size_t index, std::size_t count = 1);

    // Removes every entry and lets go of this array's share of them.
    void RemoveAll() { m_pEntries.reset(); }

    // A copy that shares no entries with this array, so that changing it copies nothing
    // more, with room for `capacity` entries; another thread may make it while this array is
    // only read.
    CMailArray Detached(std::size_t capacity = 0) const;

    // Whether both arrays share the same entries (then they are equal without comparing).
    bool SharesEntriesWith(const CMailArray& other) const {
        return m_pEntries != nullptr && m_pEntries == other.m_pEntries;
    }

private:
    // The entries for changing: a private copy when they are shared, a new vector when none.
    std::vector<CMailEntry>& Own();

    std::shared_ptr<std::vector<CMailEntry>> m_pEntries;
};
