// SPDX-License-Identifier: GPL-3.0-or-later
// Header extraction from a TOP reply over any bytes: the sender, subject and date of an entry
// never hold a line break, whatever the server folded, split or left out; a field value read
// without GMime is the one GMime gives.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "mail/header_fields.h"
#include "mail/mime_header_decoding.h"
#include "mail/pop_reply.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view whole(reinterpret_cast<const char*>(data), size);
    // The first piece read is a prefix of the whole reply; its length comes from the reply.
    const std::size_t firstLength = whole.empty() ? 0 : static_cast<std::uint8_t>(whole[0]);
    const std::string_view firstPart = whole.substr(0, firstLength);

    const CMailEntry entry = EntryFromHeaderReply(firstPart, whole);
    FuzzRequire(HasNoLineBreak(entry.m_strFrom), "the sender holds no CR or LF");
    FuzzRequire(HasNoLineBreak(entry.m_strSubject), "the subject holds no CR or LF");
    FuzzRequire(HasNoLineBreak(entry.m_strDate), "the date holds no CR or LF");

    // The whole input as one field's raw value (a NUL ends what the library reads).
    const std::string raw(whole.substr(0, whole.find('\0')));
    if (const std::optional<std::string> plain = PlainFieldValue(raw)) {
        FuzzRequire(*plain == MimeDecodeFieldValue(raw), "a plain value reads as GMime reads it");
    }
    return 0;
}
