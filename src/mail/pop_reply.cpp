// SPDX-License-Identifier: GPL-3.0-or-later
#include "mail/pop_reply.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "mail/header_fields.h"

namespace {

// The six bytes are compared directly rather than through std::isspace, so the result does not
// depend on the locale, and a byte above 127, which is negative where char is signed, is a valid
// argument.
bool IsSpaceByte(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

}  // namespace

bool IsReplyAccepted(std::string_view reply) {
    return reply.starts_with("+OK");
}

bool EndsWithMultiLineEnd(std::string_view text) {
    return text.ends_with(POP_MULTILINE_END);
}

std::size_t CompleteReplyLength(std::string_view buffered, bool bMultiLine,
                                std::size_t searchFrom) {
    constexpr std::string_view CRLF = "\r\n";
    const std::size_t statusEnd = buffered.find(CRLF);
    if (statusEnd == std::string_view::npos) {
        return 0;
    }
    // A refusal carries no terminator even where the accepted answer would be multi-line. Waiting
    // for one would swallow the replies queued behind it.
    if (!bMultiLine || !IsReplyAccepted(buffered)) {
        return statusEnd + CRLF.size();
    }
    // The terminator may begin with the status line's own CR LF (an empty text); a search
    // resumed later starts far enough back to find one that straddled the earlier end.
    const std::size_t resume =
        searchFrom >= POP_MULTILINE_END.size() ? searchFrom - (POP_MULTILINE_END.size() - 1) : 0;
    // For "+OK\r\n.\r\n" the status line ends at 3, the terminator is found at 3 too, and the
    // length is 3 + 5 = 8. With `searchFrom` 20 the search resumes at 16, since the terminator's
    // first four bytes may have been the last ones seen.
    const std::size_t end = buffered.find(POP_MULTILINE_END, std::max(statusEnd, resume));
    return end == std::string_view::npos ? 0 : end + POP_MULTILINE_END.size();
}

std::uint32_t LeadingDecimal(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsSpaceByte(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    constexpr std::uint64_t LIMIT = std::numeric_limits<std::uint32_t>::max();
    std::uint64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // The largest value before the check is (LIMIT + 1) * 10 + 9, far inside 64 bits, so
        // checking after the addition is early enough.
        value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
        if (value > LIMIT) {
            value = LIMIT + 1;  // keeps consuming digits without overflowing
        }
    }
    if (negative) {
        return 0;
    }
    return value > LIMIT ? static_cast<std::uint32_t>(LIMIT) : static_cast<std::uint32_t>(value);
}

// The word is cut at a space, not at a line end: "+OK\r\n" yields "\n", which LeadingDecimal skips
// as white space and reads as 0.
std::string_view WordAfterStatus(std::string_view reply) {
    if (reply.size() <= 4) {
        return {};
    }
    const std::string_view rest = reply.substr(4);
    return rest.substr(0, rest.find(' '));
}

int MessageCountFromStat(std::string_view reply) {
    const std::uint32_t count = LeadingDecimal(WordAfterStatus(reply));
    constexpr auto MAX_COUNT = static_cast<std::uint32_t>(std::numeric_limits<int>::max());
    // Limited before the cast, so 3000000000 becomes 2147483647 rather than a negative count.
    return static_cast<int>(count > MAX_COUNT ? MAX_COUNT : count);
}

CMailEntry EntryFromHeaderReply(std::string_view firstPart, std::string_view wholeReply) {
    std::uint32_t size = LeadingDecimal(WordAfterStatus(firstPart));
    if (wholeReply.find("\r\nStatus:") == std::string_view::npos) {
        constexpr std::uint32_t NO_STATUS_EXTRA = 10;
        // Compared by subtraction because the sum itself could wrap: 4294967290 becomes
        // 4294967295, not 4.
        size = size > std::numeric_limits<std::uint32_t>::max() - NO_STATUS_EXTRA
                   ? std::numeric_limits<std::uint32_t>::max()
                   : size + NO_STATUS_EXTRA;
    }
    SHeaderFields fields = ParseHeaderFields(HeaderSectionOfReply(wholeReply));
    CMailEntry entry;
    // A placeholder replaces a field that holds no value; a field holding an empty string would
    // keep it.
    entry.Set(std::move(fields.strFrom).value_or(std::string(POP_NO_AUTHOR)),
              std::move(fields.strSubject).value_or(std::string(POP_NO_SUBJECT)),
              std::move(fields.strDate).value_or(std::string(POP_NO_DATE)), size);
    entry.m_strRawFrom = std::move(fields.strRawFrom);
    entry.m_strRawSubject = std::move(fields.strRawSubject);
    entry.m_strRawDate = std::move(fields.strRawDate);
    entry.m_bUndecoded = fields.bUndecoded;
    return entry;
}

bool DecodeEntryAgain(CMailEntry& entry) {
    if (!entry.m_bUndecoded) {
        return false;
    }
    // Decoding works on copies, so when a later value still cannot be decoded the entry keeps its
    // old texts and its flag, and the call can be repeated.
    std::string texts[] = {entry.m_strFrom, entry.m_strSubject, entry.m_strDate};
    const std::string* raws[] = {&entry.m_strRawFrom, &entry.m_strRawSubject, &entry.m_strRawDate};
    for (std::size_t i = 0; i < 3; ++i) {
        // Without a raw value there is nothing to decode: the present text, such as a placeholder,
        // stays.
        if (raws[i]->empty()) {
            continue;
        }
        std::optional<std::string> decoded = DecodedRawValue(*raws[i]);
        if (!decoded) {
            return false;
        }
        texts[i] = std::move(*decoded);
    }
    entry.Set(std::move(texts[0]), std::move(texts[1]), std::move(texts[2]), entry.m_dwSize);
    entry.m_bUndecoded = false;
    return true;
}

void SizesFromListReply(std::string_view reply, std::span<std::uint32_t> sizes) {
    // Skips the "+OK" line; each step then moves from one LF to the next line's number.
    const std::size_t firstLf = reply.find('\n');
    std::string_view rest =
        firstLf == std::string_view::npos ? std::string_view{} : reply.substr(firstLf);
    // `rest` always starts at an LF (or is empty), so without a further space every later
    // slot would read the empty text before that LF: they are all 0.
    for (std::uint32_t& size : sizes) {
        // For "+OK\r\n1 120\r\n2 340\r\n.\r\n" and three slots, the first two steps find " 120\r"
        // and " 340\r"; the third finds no space in "\n.\r\n" and yields 0.
        const std::size_t space = rest.find(' ');
        if (space == std::string_view::npos) {
            rest = {};
        }
        const std::string_view line = rest.substr(space == std::string_view::npos ? 0 : space);
        const std::size_t lf = line.find('\n');
        size = LeadingDecimal(line.substr(0, lf));
        rest = lf == std::string_view::npos ? std::string_view{} : line.substr(lf);
    }
}
