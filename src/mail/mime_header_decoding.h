// SPDX-License-Identifier: GPL-3.0-or-later
// GMime's reading of header values, the part of the header fields (mail/header_fields.h) that
// needs the library: RFC 2047 encoded words in any charset it knows, undeclared 8-bit text
// as UTF-8 when valid and Latin-1 otherwise, folding, addresses and dates. Built into the
// module "mime" (larkbell-mime.so), which the program opens only when a header needs it.
// Safe to call from any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mail/header_fields.h"
#include "mail/message_parts.h"

// A field's raw value (the text after the colon, continuation lines included) unfolded and
// decoded to UTF-8, not yet bounded.
std::string MimeDecodeFieldValue(const std::string& raw);

// `bytes` in the charset `charset` (any IANA, iconv or ICU spelling) as UTF-8, a byte that
// does not belong to it as U+FFFD; nothing when no converter knows the charset.
std::optional<std::string> MimeCharsetToUtf8(std::string_view charset, std::string_view bytes);

// The display name and address of the first address of a sender text, not yet bounded; a
// null address ("Jetmail System" <>) gives the name alone.
SSenderParts MimeParseSender(const std::string& from);

// The moment of an RFC 5322 date text; nothing when it cannot be read.
std::optional<SMailDate> MimeParseMailDate(const std::string& date);

// Date and time of `unixSeconds` (UTC) as "YYYY-MM-DDTHH:MM:SS"; empty out of range.
std::string MimeFormatDateTime(std::int64_t unixSeconds);

// What the module offers, one table so that a module of another build is found out by its
// version.
struct SMimeModuleEntries {
    int nVersion;
    std::string (*decodeFieldValue)(const std::string& raw);
    SSenderParts (*parseSender)(const std::string& from);
    std::optional<SMailDate> (*parseMailDate)(const std::string& date);
    std::string (*formatDateTime)(std::int64_t unixSeconds);
    std::vector<SMessagePart> (*messageParts)(const std::string& message, bool bComplete);
};
inline constexpr int MIME_MODULE_VERSION = 2;
inline constexpr const char* MIME_MODULE_NAME = "mime";
inline constexpr const char* MIME_MODULE_ENTRIES = "larkbell_mime_entries";
