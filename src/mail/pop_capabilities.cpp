// SPDX-License-Identifier: GPL-3.0-or-later
#include "mail/pop_capabilities.h"

#include <algorithm>
#include <cctype>

namespace {

// Ranges of different length are never equal, so a prefix does not match. The casts are needed
// because std::tolower is undefined for negative values other than EOF.
bool SameName(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

// The words of `line`, split at runs of spaces and tabs.
std::vector<std::string> Words(std::string_view line) {
    std::vector<std::string> words;
    std::size_t start = 0;
    while (start < line.size()) {
        // The last word has no separator after it, so the end is capped at the length of the line.
        const std::size_t end = std::min(line.find_first_of(" \t", start), line.size());
        // Neighbouring separators give an empty stretch, which is skipped: "SASL  PLAIN" gives
        // "SASL" and "PLAIN".
        if (end > start) {
            words.emplace_back(line.substr(start, end - start));
        }
        start = end + 1;
    }
    return words;
}

}  // namespace

CPopCapabilities CPopCapabilities::FromReply(std::string_view reply) {
    CPopCapabilities capabilities;
    // Set even when the reply lists nothing, so an empty list still counts as an answer.
    capabilities.m_bKnown = true;
    // Starting at the first line end skips the status line. `start` stands on a line end at the
    // top of each round.
    std::size_t start = reply.find('\n');
    while (start != std::string_view::npos && start + 1 < reply.size()) {
        ++start;
        const std::size_t end = reply.find('\n', start);
        std::string_view line = reply.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        // This has to come before the leading dot is removed: a line sent as ".." stands for "."
        // and would otherwise end the list.
        if (line == ".") {
            break;
        }
        if (line.starts_with('.')) {
            line.remove_prefix(1);
        }
        std::vector<std::string> words = Words(line);
        if (!words.empty()) {
            // The first word is moved into the name, so the arguments start at the second.
            SLine entry{std::move(words.front()), {}};
            entry.arguments.assign(std::make_move_iterator(words.begin() + 1),
                                   std::make_move_iterator(words.end()));
            capabilities.m_lines.push_back(std::move(entry));
        }
        // After a last line without a line end this is npos, which ends the loop.
        start = end;
    }
    return capabilities;
}

// The first line of that name wins if a server repeats it. The pointer leads into m_lines and is
// valid only while that list is unchanged.
const CPopCapabilities::SLine* CPopCapabilities::Find(std::string_view name) const {
    const auto found = std::ranges::find_if(
        m_lines, [name](const SLine& line) { return SameName(line.strName, name); });
    return found == m_lines.end() ? nullptr : &*found;
}

bool CPopCapabilities::Offers(std::string_view name) const {
    return Find(name) != nullptr;
}

// An empty result means either no such capability or one without arguments; Offers tells the two
// apart.
std::vector<std::string> CPopCapabilities::Arguments(std::string_view name) const {
    const SLine* line = Find(name);
    return line != nullptr ? line->arguments : std::vector<std::string>{};
}

bool CPopCapabilities::MayChangeAfterLogin() const {
    // Only EXPIRE and LOGIN-DELAY take USER as a value (RFC 2449); "UTF8 USER" says that
    // user names may be UTF-8 (RFC 6856).
    return std::ranges::any_of(m_lines, [](const SLine& line) {
        // "EXPIRE 30 USER" gives true, as USER may stand anywhere among the arguments; "EXPIRE 30"
        // alone does not.
        return (SameName(line.strName, "EXPIRE") || SameName(line.strName, "LOGIN-DELAY")) &&
               std::ranges::any_of(line.arguments,
                                   [](const std::string& word) { return SameName(word, "USER"); });
    });
}
