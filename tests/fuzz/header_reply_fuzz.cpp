// Header extraction from a TOP reply over any bytes: the sender, subject and date of an entry
// never hold a line break, whatever the server folded, split or left out.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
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
    return 0;
}
