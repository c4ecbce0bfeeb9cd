// SPDX-License-Identifier: GPL-3.0-or-later
#include "mail/mime_message_text.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>
#include <utility>

#include "mail/encoded_words.h"
#include "mail/html_text.h"
#include "mail/mime_header_decoding.h"
#include "mail/mime_library.h"

namespace {

// Multiparts nested deeper than this are listed, not read: a hostile message cannot exhaust
// the stack.
constexpr int MAX_NESTING = 32;

// What one walk over the MIME tree carries along: the flag is set before the walk starts, and the
// parts are appended depth first, which gives them their reading order.
struct SReader {
    bool bComplete = false;
    std::vector<SMessagePart> parts;
};

// Lower-cases the type so that callers can compare it with plain literals: "Text/HTML" comes back
// as "text/html". A part without a type object counts as "text/plain".
std::string MediaType(GMimeObject* object) {
    GMimeContentType* type = g_mime_object_get_content_type(object);
    if (type == nullptr) {
        return "text/plain";
    }
    // GMime allocates this string for the caller, hence the g_free once it is copied.
    gchar* text = g_mime_content_type_get_mime_type(type);
    std::string mediaType = TextOf(text);
    g_free(text);
    for (char& c : mediaType) {
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return mediaType;
}

// The content of `part` with its transfer encoding undone.
std::string DecodedContent(GMimePart* part) {
    GMimeDataWrapper* content = g_mime_part_get_content(part);
    if (content == nullptr) {
        return {};
    }
    GPtr<GMimeStream> stream(g_mime_stream_mem_new());
    g_mime_data_wrapper_write_to_stream(content, stream.get());
    // The array belongs to the stream, so its bytes are copied into the result before the stream
    // is released.
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream.get()));
    return std::string(reinterpret_cast<const char*>(bytes->data), bytes->len);
}

// `bytes` of the charset the part declares as UTF-8, its line ends as "\n", without empty
// lines at its end.
std::string TextOfPart(GMimeObject* object, const std::string& bytes) {
    const char* charset = g_mime_object_get_content_type_parameter(object, "charset");
    std::optional<std::string> text;
    // A missing or empty charset, and one that no converter knows, both leave `text` unset, and
    // the bytes are then read as undeclared text.
    if (charset != nullptr && *charset != '\0') {
        text = MimeCharsetToUtf8(charset, bytes);
    }
    std::string utf8 = text ? std::move(*text) : UndeclaredTextToUtf8(bytes);
    std::string lines;
    lines.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        // Only a CR directly before an LF goes; a lone CR is kept. "a\r\nb\rc" becomes "a\nb\rc".
        if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') {
            continue;
        }
        lines += utf8[i];
    }
    // Spaces at the very end are trimmed together with the line feeds, so a text ending in "-- \n"
    // ends in "--".
    while (!lines.empty() && (lines.back() == '\n' || lines.back() == ' ')) {
        lines.pop_back();
    }
    return lines;
}

// The whole parameter must be one decimal number that fits 64 bits. "1200" gives 1200, while "12
// KB", "-1" or an empty value gives nothing instead of a partly read number.
std::optional<std::uint64_t> DeclaredSize(GMimeObject* object) {
    GMimeContentDisposition* disposition = g_mime_object_get_content_disposition(object);
    const char* size = disposition == nullptr
                           ? nullptr
                           : g_mime_content_disposition_get_parameter(disposition, "size");
    if (size == nullptr) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    const std::string_view text(size);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// The value as it stands in the message, before GMime decodes it. It is copied, because the
// pointer belongs to the header; a missing list, header or value all give nothing.
std::optional<std::string> RawHeader(GMimeObject* object, const char* name) {
    GMimeHeaderList* headers = g_mime_object_get_header_list(object);
    GMimeHeader* header =
        headers == nullptr ? nullptr : g_mime_header_list_get_header(headers, name);
    const char* raw = header == nullptr ? nullptr : g_mime_header_get_raw_value(header);
    return raw == nullptr ? std::nullopt : std::optional<std::string>(raw);
}

// Setting bit 0x20 folds the case of ASCII letters. The sizes are compared first because
// std::equal reads `b` for as long as `a` lasts.
bool SameAsciiName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return (x | 0x20) == (y | 0x20);
           });
}

// The value of the parameter `name` of a raw Content-Type or Content-Disposition value, its
// quotes and escapes removed; nothing when it has none.
std::optional<std::string> RawParameter(std::string_view value, std::string_view name) {
    // The media type or disposition before the first semicolon is skipped. From `attachment;
    // filename="a\"b.txt"` the name "filename" yields a"b.txt. Attribute names must match in full,
    // so the RFC 2231 form "filename*" is not found here and is left to GMime.
    std::size_t at = value.find(';');
    while (at != std::string_view::npos) {
        const std::size_t start = value.find_first_not_of(" \t\r\n", at + 1);
        const std::size_t equals = start == std::string_view::npos ? start : value.find('=', start);
        if (equals == std::string_view::npos) {
            return std::nullopt;
        }
        std::string_view attribute = value.substr(start, equals - start);
        while (!attribute.empty() && (attribute.back() == ' ' || attribute.back() == '\t')) {
            attribute.remove_suffix(1);
        }
        std::size_t i = value.find_first_not_of(" \t\r\n", equals + 1);
        std::string text;
        // A quoted value ends at the first quote without a backslash before it, and a backslash
        // hands over the next character as it is. When nothing follows the equals sign, `i` is
        // npos, neither loop runs and the text is empty.
        if (i != std::string_view::npos && value[i] == '"') {
            for (++i; i < value.size() && value[i] != '"'; ++i) {
                if (value[i] == '\\' && i + 1 < value.size()) {
                    ++i;
                }
                text += value[i];
            }
        } else {
            for (; i < value.size() && value[i] != ';'; ++i) {
                text += value[i];
            }
        }
        if (SameAsciiName(attribute, name)) {
            return text;
        }
        // The search goes on from where the value ended, so a semicolon inside quotes does not
        // start a new parameter.
        at = i == std::string_view::npos ? i : value.find(';', i);
    }
    return std::nullopt;
}

// An attachment's file name. GMime 3.2.13 reads encoded words in a parameter (as Outlook
// writes a long non-ASCII name) with the defect of mail/encoded_words.h, so such a name is
// read here from the raw header; RFC 2231 names are GMime's.
std::string AttachmentName(GMimePart* part) {
    GMimeObject* object = GMIME_OBJECT(part);
    const std::pair<const char*, const char*> places[] = {{"Content-Disposition", "filename"},
                                                          {"Content-Type", "name"}};
    // The disposition's name is looked at before the type's. A raw value without "=?" is not used:
    // the loop moves on, and GMime's own reading is the last resort.
    for (const auto& [header, parameter] : places) {
        const std::optional<std::string> raw = RawHeader(object, header);
        const std::optional<std::string> value = raw ? RawParameter(*raw, parameter) : std::nullopt;
        if (value && value->find("=?") != std::string::npos) {
            return DecodeEncodedWords(*value, &MimeCharsetToUtf8);
        }
    }
    return TextOf(g_mime_part_get_filename(part));
}

void AddAttachment(SReader& reader, GMimeObject* object, std::string name,
                   std::optional<std::uint64_t> size) {
    SMessagePart attachment;
    attachment.bAttachment = true;
    attachment.strName = UndeclaredTextToUtf8(name);
    attachment.strType = MediaType(object);
    // The declared size wins; the measured one passed in only fills the gap.
    attachment.size = DeclaredSize(object);
    if (!attachment.size) {
        attachment.size = size;
    }
    reader.parts.push_back(std::move(attachment));
}

// Only text/plain and text/html that are not marked as attachments become text to show. Other text
// types, text/calendar for example, are listed as attachments.
void ReadPart(SReader& reader, GMimePart* part) {
    GMimeObject* object = GMIME_OBJECT(part);
    const std::string type = MediaType(object);
    const bool bText = type == "text/plain" || type == "text/html";
    if (!bText || g_mime_part_is_attachment(part)) {
        std::optional<std::uint64_t> size;
        // In a message cut short the last part may be partial and its byte count too low, so
        // nothing is measured then and only a declared size can appear.
        if (reader.bComplete) {
            size = DecodedContent(part).size();
        }
        AddAttachment(reader, object, AttachmentName(part), size);
        return;
    }
    const std::string bytes = DecodedContent(part);
    SMessagePart text;
    // The charset is converted before the HTML is read, so HtmlToText gets UTF-8.
    text.strText =
        type == "text/html" ? HtmlToText(TextOfPart(object, bytes)) : TextOfPart(object, bytes);
    reader.parts.push_back(std::move(text));
}

// Declared ahead because ReadMultipart and ReadObject call each other.
void ReadObject(SReader& reader, GMimeObject* object, int depth);

// A multipart/alternative is read by its plain text when it has one, else by its last (the
// richest) part.
GMimeObject* ChosenAlternative(GMimeMultipart* multipart) {
    // Only direct children are tried, so plain text inside a nested multipart does not count here.
    // The returned object still belongs to `multipart`; an empty multipart gives null.
    const int count = g_mime_multipart_get_count(multipart);
    for (int i = 0; i < count; ++i) {
        GMimeObject* child = g_mime_multipart_get_part(multipart, i);
        if (GMIME_IS_PART(child) && MediaType(child) == "text/plain" &&
            !g_mime_part_is_attachment(GMIME_PART(child))) {
            return child;
        }
    }
    return count > 0 ? g_mime_multipart_get_part(multipart, count - 1) : nullptr;
}

void ReadMultipart(SReader& reader, GMimeMultipart* multipart, int depth) {
    GMimeObject* object = GMIME_OBJECT(multipart);
    // The outermost object has depth 0, so multiparts at depths 0 to 32 are opened and one at 33
    // becomes a single attachment entry without a name.
    if (depth > MAX_NESTING) {
        AddAttachment(reader, object, {}, std::nullopt);
        return;
    }
    // The alternatives not chosen are dropped altogether; they are not listed as attachments
    // either.
    if (MediaType(object) == "multipart/alternative") {
        if (GMimeObject* chosen = ChosenAlternative(multipart)) {
            ReadObject(reader, chosen, depth + 1);
        }
        return;
    }
    const int count = g_mime_multipart_get_count(multipart);
    for (int i = 0; i < count; ++i) {
        ReadObject(reader, g_mime_multipart_get_part(multipart, i), depth + 1);
    }
}

// Sends each object to the reader for its kind. Null, or an object of another kind, adds nothing
// to the parts.
void ReadObject(SReader& reader, GMimeObject* object, int depth) {
    if (object == nullptr) {
        return;
    }
    if (GMIME_IS_MULTIPART(object)) {
        ReadMultipart(reader, GMIME_MULTIPART(object), depth);
    } else if (GMIME_IS_PART(object)) {
        ReadPart(reader, GMIME_PART(object));
    } else if (GMIME_IS_MESSAGE_PART(object)) {
        // A forwarded message is named by its subject.
        GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
        GMimeHeaderList* headers =
            inner == nullptr ? nullptr : g_mime_object_get_header_list(GMIME_OBJECT(inner));
        GMimeHeader* subject =
            headers == nullptr ? nullptr : g_mime_header_list_get_header(headers, "Subject");
        const std::string name =
            subject == nullptr ? std::string()
                               : MimeDecodeFieldValue(TextOf(g_mime_header_get_raw_value(subject)));
        // The forwarded message is not descended into: its texts and attachments show up only as
        // this one entry, whose size is known only when declared.
        AddAttachment(reader, object, name, std::nullopt);
    }
}

}  // namespace

std::vector<SMessagePart> MimeMessageParts(const std::string& message, bool bComplete) {
    // This call also initialises GMime, so it has to come before the first stream or parser is
    // made.
    GMimeParserOptions* options = MimeLibraryOptions();
    GPtr<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(message.data(), message.size()));
    GPtr<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    GPtr<GMimeMessage> parsed(g_mime_parser_construct_message(parser.get(), options));
    SReader reader;
    reader.bComplete = bComplete;
    if (parsed) {
        // The tree belongs to `parsed`, which outlives the walk. When the parser gives no message,
        // the list stays empty.
        ReadObject(reader, g_mime_message_get_mime_part(parsed.get()), 0);
    }
    // A member of a local is not moved on return by itself, so without std::move the whole list
    // would be copied.
    return std::move(reader.parts);
}
