// SPDX-License-Identifier: GPL-3.0-or-later
#include "mail/mail_entry.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <stdexcept>
#include <utility>

std::string CutAtCharacterBoundary(std::string text, std::size_t limit) {
    if (text.size() <= limit) {
        return text;
    }
    std::size_t end = limit;
    // Back to the first byte of the sequence that would be split (continuation bytes are
    // 10xxxxxx); text that is not UTF-8 at all is cut at most three bytes early.
    for (int back = 0;
         back < 3 && end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0u) == 0x80u; ++back) {
        --end;
    }
    // A fresh string: resizing would keep the long one's memory.
    return std::string(text, 0, end);
}

void CMailEntry::Set(std::string from, std::string subject, std::string date, std::uint32_t size) {
    m_strFrom = CutAtCharacterBoundary(std::move(from), MAX_ENTRY_TEXT_BYTES);
    m_strSubject = CutAtCharacterBoundary(std::move(subject), MAX_ENTRY_TEXT_BYTES);
    m_strDate = CutAtCharacterBoundary(std::move(date), MAX_ENTRY_TEXT_BYTES);
    m_dwSize = size;
}

void CMailEntry::Get(std::string& from, std::string& subject, std::string& date,
                     std::uint32_t& size) const {
    from = m_strFrom;
    subject = m_strSubject;
    date = m_strDate;
    size = m_dwSize;
}

bool CMailEntry::operator==(const CMailEntry& other) const {
    return m_strFrom == other.m_strFrom && m_strSubject == other.m_strSubject &&
           m_strDate == other.m_strDate;
}

bool CMailEntry::IsSameMessage(const CMailEntry& other) const {
    if (!m_strUid.empty() && !other.m_strUid.empty()) {
        return m_strUid == other.m_strUid;
    }
    return *this == other;
}

const CMailEntry& CMailArray::At(std::size_t index) const {
    if (!m_pEntries) {
        throw std::out_of_range("CMailArray::At");
    }
    return m_pEntries->at(index);
}

CMailEntry& CMailArray::ElementAt(std::size_t index) {
    if (index >= GetSize()) {
        throw std::out_of_range("CMailArray::ElementAt");
    }
    return Own()[index];
}

namespace {

#if defined(__SANITIZE_THREAD__)
#define LARKBELL_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define LARKBELL_THREAD_SANITIZER 1
#endif
#endif

// Orders the reads of an owner that let go on another thread before what follows here.
void AcquireLastOwnersReads(const std::shared_ptr<std::vector<CMailEntry>>& entries) {
#if defined(LARKBELL_THREAD_SANITIZER)
    // The thread sanitizer does not follow fences. A copy let go again is a read-modify-write
    // (acquire and release) of the owners' count, which it does follow, with the same effect.
    const std::shared_ptr<std::vector<CMailEntry>> held = entries;
    static_cast<void>(held);
#else
    static_cast<void>(entries);
    std::atomic_thread_fence(std::memory_order_acquire);
#endif
}

}  // namespace

std::vector<CMailEntry>& CMailArray::Own() {
    if (!m_pEntries) {
        m_pEntries = std::make_shared<std::vector<CMailEntry>>();
    } else if (m_pEntries.use_count() > 1) {
        m_pEntries = std::make_shared<std::vector<CMailEntry>>(*m_pEntries);
    } else {
        // The last other owner may just have let go on another thread: its reads of the
        // entries come before our writes.
        AcquireLastOwnersReads(m_pEntries);
    }
    return *m_pEntries;
}

CMailArray CMailArray::Detached(std::size_t capacity) const {
    CMailArray copy;
    if (m_pEntries || capacity > 0) {
        copy.m_pEntries = std::make_shared<std::vector<CMailEntry>>();
        copy.m_pEntries->reserve(std::max(capacity, GetSize()));
        if (m_pEntries) {
            copy.m_pEntries->insert(copy.m_pEntries->end(), m_pEntries->begin(), m_pEntries->end());
        }
    }
    return copy;
}

void CMailArray::RemoveAt(std::size_t index, std::size_t count) {
    if (index >= GetSize()) {
        return;
    }
    std::vector<CMailEntry>& entries = Own();
    const std::size_t removed = std::min(count, entries.size() - index);
    const auto first = std::next(entries.begin(), static_cast<std::ptrdiff_t>(index));
    entries.erase(first, std::next(first, static_cast<std::ptrdiff_t>(removed)));
}
