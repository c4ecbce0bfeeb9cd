// SPDX-License-Identifier: GPL-3.0-or-later
#include "mail/uid_reply.h"

#include <algorithm>
#include <charconv>

namespace {

constexpr std::size_t MAX_UID_LENGTH = 70;

bool IsWordEnd(char c) {
    return c == ' ' || c == '\r' || c == '\n';
}

// Splits off the next word (bytes up to a space, CR or LF), skipping spaces before it. A
// plain loop: a listing has a word boundary every few bytes, where a search per character of
// a set costs a call each.
std::string_view NextWord(std::string_view& text) {
    std::size_t begin = 0;
    while (begin < text.size() && text[begin] == ' ') {
        ++begin;
    }
    std::size_t end = begin;
    while (end < text.size() && !IsWordEnd(text[end])) {
        ++end;
    }
    const std::string_view word = text.substr(begin, end - begin);
    text.remove_prefix(end);
    return word;
}

template <typename T>
std::optional<T> Number(std::string_view word) {
    T value{};
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The whole word must be the number: "12x" stops early and is refused, and so are "+5" and a
    // value too large for T.
    if (error != std::errc() || end != word.data() + word.size() || word.empty()) {
        return std::nullopt;
    }
    return value;
}

bool IsWellFormedUid(std::string_view uid) {
    if (uid.empty() || uid.size() > MAX_UID_LENGTH) {
        return false;
    }
    for (const char c : uid) {
        // Bytes from 0x80 up are refused whether char is signed (negative, below 0x21) or unsigned
        // (above 0x7e).
        if (c < 0x21 || c > 0x7e) {
            return false;
        }
    }
    return true;
}

// "<n> <id>" of one line: true with both filled when well formed; `uid` lies in `line`.
bool ParseUidLine(std::string_view line, int& n, std::string_view& uid) {
    const std::optional<int> number = Number<int>(NextWord(line));
    const std::string_view word = NextWord(line);
    if (!number || !IsWellFormedUid(word) || !NextWord(line).empty()) {
        return false;
    }
    n = *number;
    uid = word;
    return true;
}

// "+OK 3 120\r\n" gives " 3 120". Any other status gives an empty view, in which the callers find
// no words.
std::string_view AfterStatus(std::string_view reply) {
    if (reply.substr(0, 3) != "+OK") {
        return {};
    }
    reply.remove_prefix(3);
    return reply.substr(0, reply.find_first_of("\r\n"));
}

}  // namespace

std::optional<std::string> UidFromUidlReply(std::string_view reply, int n) {
    int number = 0;
    std::string_view uid;
    if (!ParseUidLine(AfterStatus(reply), number, uid) || number != n) {
        return std::nullopt;
    }
    return std::string(uid);
}

CUidListingReader::CUidListingReader(int count) : m_nCount(count), m_bBroken(count < 0) {}

void CUidListingReader::ReadArrived(std::string_view listing) {
    if (m_nBreak == std::string_view::npos) {
        // Past the "+OK" line.
        m_nBreak = listing.find('\n');
    }
    while (m_nBreak != std::string_view::npos && !m_bEnded && !m_bBroken) {
        const std::size_t next = listing.find('\n', m_nBreak + 1);
        if (next == std::string_view::npos) {
            return;
        }
        ReadLine(listing.substr(m_nBreak + 1, next - m_nBreak - 1));
        m_nBreak = next;
    }
}

std::optional<std::vector<std::string>> CUidListingReader::Finish(std::string_view listing) {
    ReadArrived(listing);
    if (m_nBreak != std::string_view::npos && !m_bEnded && !m_bBroken) {
        // The text after the last line break, read as a line of its own.
        ReadLine(listing.substr(m_nBreak + 1));
    }
    if (m_bBroken || m_listed.size() != static_cast<std::size_t>(m_nCount)) {
        return std::nullopt;
    }
    // Servers list in order; any order is accepted, each number once.
    if (!std::is_sorted(m_listed.begin(), m_listed.end(), ByNumber)) {
        std::sort(m_listed.begin(), m_listed.end(), ByNumber);
    }
    std::vector<std::string> uids;
    uids.reserve(m_listed.size());
    for (std::size_t i = 0; i < m_listed.size(); ++i) {
        if (m_listed[i].first != static_cast<int>(i + 1)) {
            return std::nullopt;
        }
        uids.push_back(std::move(m_listed[i].second));
    }
    m_listed.clear();
    return uids;
}

bool CUidListingReader::ByNumber(const SListed& a, const SListed& b) {
    return a.first < b.first;
}

void CUidListingReader::ReadLine(std::string_view line) {
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    // The listing ends at the line holding the lone full stop.
    if (line == ".") {
        m_bEnded = true;
        return;
    }
    int n = 0;
    std::string_view uid;
    // More lines than the count claimed, or a number beyond it: the listing cannot be used.
    if (!ParseUidLine(line, n, uid) || n < 1 || n > m_nCount ||
        m_listed.size() >= static_cast<std::size_t>(m_nCount)) {
        m_bBroken = true;
        return;
    }
    m_listed.emplace_back(n, std::string(uid));
    // Ids that two messages share cannot tell them apart: none of them is used. The set
    // points into the ids kept, which a deque never moves while it grows.
    if (!m_seen.insert(m_listed.back().second).second) {
        m_bBroken = true;
    }
}

std::optional<std::uint32_t> SizeFromListReply(std::string_view reply, int n) {
    std::string_view rest = AfterStatus(reply);
    // The number comes first and the size second; words after them are ignored.
    const std::optional<int> number = Number<int>(NextWord(rest));
    const std::optional<std::uint32_t> size = Number<std::uint32_t>(NextWord(rest));
    if (!number || *number != n || !size) {
        return std::nullopt;
    }
    return size;
}

std::uint64_t OctetsFromStat(std::string_view reply) {
    std::string_view rest = AfterStatus(reply);
    // Skips the message count; the total is the second word.
    NextWord(rest);
    return Number<std::uint64_t>(NextWord(rest)).value_or(0);
}
