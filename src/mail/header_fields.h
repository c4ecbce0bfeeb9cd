// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the header section of a message as mail programs do, with GMime: field names without
// regard to case, white space after the colon optional, folded lines unfolded, RFC 2047 encoded
// words decoded in any charset the library knows, undeclared 8-bit text taken as UTF-8 when it
// is valid and as Latin-1 otherwise. Also the sender's parts and the date's moment, which the
// front ends show. GMime is in the module "mime" (mail/mime_header_decoding.h), opened only for
// a field that needs it: plain ASCII values read the same without it. Safe to call from any
// thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The longest field text an entry keeps, in bytes; a longer one is cut at a character
// boundary, so one huge folded header cannot bloat the list.
inline constexpr std::size_t MAX_HEADER_FIELD_BYTES = 2048;

// The three fields a listing shows, decoded to UTF-8 and unfolded, CR, LF and tab turned
// into spaces; nothing when the section lacks the field (or it is not a header of the section).
struct SHeaderFields {
    std::optional<std::string> strFrom;
    std::optional<std::string> strSubject;
    std::optional<std::string> strDate;
    // The raw values of the fields that needed decoding (after the colon, folding kept,
    // without the last line end, bounded as the texts are); empty for a plain or absent one.
    std::string strRawFrom;
    std::string strRawSubject;
    std::string strRawDate;
    // A field needed decoding while the module was missing: it was shown as it came.
    bool bUndecoded = false;
};

// The header section of a TOP reply: the lines after the "+OK" line up to the first empty
// line (or the terminator), with the dot-stuffing of RFC 1939 undone.
std::string HeaderSectionOfReply(std::string_view reply);

// The fields of a header section (lines ending in CR LF or LF). The first occurrence of a
// field counts.
SHeaderFields ParseHeaderFields(std::string_view section);

// The first field `name` (any case) of a header section, read as ParseHeaderFields reads
// its three: unfolded, decoded, bounded; nothing when the section lacks it.
std::optional<std::string> ReadHeaderField(std::string_view section, std::string_view name);

// A raw value (as SHeaderFields keeps it) read as ParseHeaderFields reads a field; nothing
// while the module that it needs is missing.
std::optional<std::string> DecodedRawValue(const std::string& raw);

// The value of a field that needs no decoding, from its raw text (after the colon, the line's
// end included): one line of printable ASCII and tabs without "=?", without the white space
// around it; exactly what GMime's unfolding and decoding would give. Nothing for any other.
std::optional<std::string> PlainFieldValue(std::string_view raw);

// The parts of a sender text ("Ann Example <ann@example.org>"): the display name (empty when
// the text names none) and the address (empty when it holds none that parses, and for a null
// address, "MAILER DAEMON <>", which has its name alone).
struct SSenderParts {
    std::string strName;
    std::string strAddress;
};
SSenderParts ParseSender(const std::string& from);

// The name to show for a sender: its display name, else its address; the name alone for a
// null address ("Jetmail System" <>); the text itself when it holds neither.
std::string SenderDisplayName(const std::string& from);

// A moment as a message's Date field gives it: seconds since 1970 (UTC) and the sender's
// offset from UTC in minutes.
struct SMailDate {
    std::int64_t nUnixSeconds = 0;
    int nOffsetMinutes = 0;
};

// The moment of an RFC 5322 date text (obsolete forms and zone names included, as GMime reads
// them); nothing when it cannot be read.
std::optional<SMailDate> ParseMailDate(const std::string& date);

// RFC 3339 text of `date` in the sender's offset: "2024-09-29T21:13:14+05:30", "Z" for UTC.
std::string FormatRfc3339(const SMailDate& date);
