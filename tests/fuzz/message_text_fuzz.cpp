// SPDX-License-Identifier: GPL-3.0-or-later
// The reading of header values and whole messages over any bytes: every decoded header value
// and every text and attachment name of a message is valid UTF-8, however the encoded words,
// charsets, MIME structure or HTML are broken.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "mail/encoded_words.h"
#include "mail/mime_header_decoding.h"
#include "mail/mime_message_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    FuzzRequire(IsValidUtf8(DecodeEncodedWords(input, &MimeCharsetToUtf8)),
                "decoded header text is UTF-8");
    // The first byte says whether the message is whole.
    const bool bComplete = size > 0 && (data[0] & 1u) != 0;
    for (const SMessagePart& part : MimeMessageParts(input, bComplete)) {
        FuzzRequire(IsValidUtf8(part.strText), "a message's text is UTF-8");
        FuzzRequire(IsValidUtf8(part.strName), "an attachment's name is UTF-8");
    }
    return 0;
}
