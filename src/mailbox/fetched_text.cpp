// SPDX-License-Identifier: GPL-3.0-or-later
#include "mailbox/fetched_text.h"

#include <string_view>

namespace {

// The message an accepted multi-line reply carries: without its "+OK" line and its final
// ".", each line's dot-stuffing undone.
std::string MessageOfReply(std::string_view reply) {
    const std::size_t firstLf = reply.find('\n');
    std::string_view rest =
        firstLf == std::string_view::npos ? std::string_view{} : reply.substr(firstLf + 1);
    if (rest == ".\r\n") {
        rest = {};
    } else if (rest.ends_with("\r\n.\r\n")) {
        rest.remove_suffix(3);
    }
    std::string message;
    message.reserve(rest.size());
    while (!rest.empty()) {
        const std::size_t lf = rest.find('\n');
        const std::size_t end = lf == std::string_view::npos ? rest.size() : lf + 1;
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end);
        if (line.starts_with('.')) {
            line.remove_prefix(1);
        }
        message.append(line);
    }
    return message;
}

}  // namespace

SFetchedParts SplitFetchedText(const std::string& text) {
    static constexpr std::string_view EMPTY_LINE = "\r\n\r\n";
    // A refusal, or whatever came before a failed read, is shown exactly as it arrived.
    const std::string message = text.starts_with("+OK") ? MessageOfReply(text) : text;
    const std::size_t p = message.find(EMPTY_LINE);
    if (p == std::string::npos) {
        return {std::string(), message};
    }
    return {message.substr(0, p + EMPTY_LINE.size()), message.substr(p + EMPTY_LINE.size())};
}
