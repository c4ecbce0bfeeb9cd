#include "mail/mail_entry.h"

#include <algorithm>
#include <iterator>
#include <utility>

void CMailEntry::Set(std::string from, std::string subject, std::string date, std::uint32_t size) {
    m_strFrom = std::move(from);
    m_strSubject = std::move(subject);
    m_strDate = std::move(date);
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

void CMailArray::RemoveAt(std::size_t index, std::size_t count) {
    if (index >= m_entries.size()) {
        return;
    }
    const std::size_t removed = std::min(count, m_entries.size() - index);
    const auto first = std::next(m_entries.begin(), static_cast<std::ptrdiff_t>(index));
    m_entries.erase(first, std::next(first, static_cast<std::ptrdiff_t>(removed)));
}
