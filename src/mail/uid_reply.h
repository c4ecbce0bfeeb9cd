// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the unique-id and single-message replies of POP3 (UIDL, LIST n) and the octet total
// of STAT. Pure functions over the bytes received.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

// The id of a single-line UIDL reply "+OK <n> <id>" for message `n`; nothing when the reply
// names another message or the id is not 1 to 70 printable characters.
std::optional<std::string> UidFromUidlReply(std::string_view reply, int n);

// Reads a UIDL listing while it arrives: each line is read once it has ended, so that little
// is left to read when the last part comes.
class CUidListingReader {
public:
    // For a mailbox of `count` messages. The count is what the server claims: it bounds the
    // lines accepted, and the memory used grows only with the lines that arrive.
    explicit CUidListingReader(int count);
    // The ids seen point into the reader's own list.
    CUidListingReader(const CUidListingReader&) = delete;
    CUidListingReader& operator=(const CUidListingReader&) = delete;

    // Reads the lines that have ended since the last call. `listing` is the reply from its
    // status line on, as far as it has come: each call the same text, grown.
    void ReadArrived(std::string_view listing);

    // The ids of the whole reply `listing` (the UIDL listing for a mailbox of `count`
    // messages), id i - 1 for message i; nothing unless every message from 1 to `count` is
    // listed exactly once with a well-formed id and no two messages share an id (ids that
    // cannot be trusted are not used at all). Ends the reader's use.
    std::optional<std::vector<std::string>> Finish(std::string_view listing);

private:
    using SListed = std::pair<int, std::string>;  // a message number and its id
    static bool ByNumber(const SListed& a, const SListed& b);
    void ReadLine(std::string_view line);

    int m_nCount;
    std::deque<SListed> m_listed;  // in the order read
    // Where the line break before the next line to read is; npos before the status line ends.
    std::size_t m_nBreak = std::string_view::npos;
    std::unordered_set<std::string_view> m_seen;  // the ids read so far, in m_listed
    bool m_bEnded = false;                        // the lone full stop was read
    bool m_bBroken = false;                       // a line made the ids unusable
};

// The size of a single-line LIST reply "+OK <n> <size>"; nothing when it names another
// message or holds no number.
std::optional<std::uint32_t> SizeFromListReply(std::string_view reply, int n);

// The octet total of a STAT reply "+OK <count> <octets>"; 0 when absent.
std::uint64_t OctetsFromStat(std::string_view reply);
