// SPDX-License-Identifier: GPL-3.0-or-later
// The POP3 reply readers over any bytes a server can send: status, numbers, the multi-line
// end and the size listing.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "mail/pop_reply.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view reply(reinterpret_cast<const char*>(data), size);

    FuzzRequire(IsReplyAccepted(reply) == reply.starts_with("+OK"), "acceptance is \"+OK\"");
    FuzzRequire(EndsWithMultiLineEnd(reply) == reply.ends_with(POP_MULTILINE_END),
                "the multi-line end is CR LF . CR LF");

    const std::string_view word = WordAfterStatus(reply);
    FuzzRequire(word.find(' ') == std::string_view::npos, "the word holds no space");
    FuzzRequire(word.empty() || reply.substr(4, word.size()) == word, "the word starts at index 4");

    FuzzRequire(MessageCountFromStat(reply) >= 0, "a message count is never negative");
    (void)LeadingDecimal(reply);

    // Sizes land in the slots only: a canary on each side must survive.
    std::array<std::uint32_t, 10> slots{};
    slots.front() = slots.back() = 0xC0FFEEu;
    SizesFromListReply(reply, std::span(slots).subspan(1, slots.size() - 2));
    FuzzRequire(slots.front() == 0xC0FFEEu && slots.back() == 0xC0FFEEu,
                "the listing fills only the slots it is given");
    return 0;
}
