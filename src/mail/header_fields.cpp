// SPDX-License-Identifier: GPL-3.0-or-later
#include "mail/header_fields.h"

#include <algorithm>
#include <cstdlib>

#include "mail/mime_header_decoding.h"
#include "mail/mime_module.h"

namespace {

// `text` with CR, LF and tab (left by unfolding) as spaces, cut to MAX_HEADER_FIELD_BYTES without
// splitting a UTF-8 sequence.
std::string BoundedField(std::string field) {
    for (char& c : field) {
        if (c == '\r' || c == '\n' || c == '\t') {
            c = ' ';
        }
    }
    if (field.size() > MAX_HEADER_FIELD_BYTES) {
        std::size_t end = MAX_HEADER_FIELD_BYTES;
        while (end > 0 && (static_cast<unsigned char>(field[end]) & 0xC0u) == 0x80u) {
            --end;
        }
        field.resize(end);
    }
    return field;
}

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return AsciiLower(x) == AsciiLower(y);
           });
}

// The raw text of the first field `name` of the section, continuation lines included: the
// value after the colon up to the next line that does not start with white space.
std::optional<std::string> RawField(std::string_view section, std::string_view name) {
    std::size_t at = 0;
    while (at < section.size()) {
        std::size_t end = section.find('\n', at);
        end = end == std::string_view::npos ? section.size() : end + 1;
        const std::string_view line = section.substr(at, end - at);
        at = end;
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || line.front() == ' ' || line.front() == '\t') {
            continue;
        }
        // Obsolete syntax allows white space between the name and the colon.
        std::string_view fieldName = line.substr(0, colon);
        while (!fieldName.empty() && (fieldName.back() == ' ' || fieldName.back() == '\t')) {
            fieldName.remove_suffix(1);
        }
        if (!EqualsIgnoringCase(fieldName, name)) {
            continue;
        }
        std::string raw(line.substr(colon + 1));
        while (at < section.size() && (section[at] == ' ' || section[at] == '\t')) {
            end = section.find('\n', at);
            end = end == std::string_view::npos ? section.size() : end + 1;
            raw.append(section.substr(at, end - at));
            at = end;
        }
        return raw;
    }
    return std::nullopt;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

// "=?" could start an encoded word; the white space around and the line's end are what the
// library's unfolding drops too.
std::optional<std::string> PlainFieldValue(std::string_view raw) {
    if (raw.ends_with('\n')) {
        raw.remove_suffix(1);
    }
    if (raw.ends_with('\r')) {
        raw.remove_suffix(1);
    }
    const bool bPlain = std::all_of(raw.begin(), raw.end(),
                                    [](char c) { return c == '\t' || (c >= ' ' && c <= '~'); });
    if (!bPlain || raw.find("=?") != std::string_view::npos) {
        return std::nullopt;
    }
    while (!raw.empty() && IsBlank(raw.front())) {
        raw.remove_prefix(1);
    }
    while (!raw.empty() && IsBlank(raw.back())) {
        raw.remove_suffix(1);
    }
    return std::string(raw);
}

namespace {

// `raw` as well as it can be shown without the library: the line ends dropped, every byte
// that is not printable ASCII as '?', without the white space around.
std::string UndecodedValue(std::string_view raw) {
    std::string value;
    for (const char c : raw) {
        if (c != '\r' && c != '\n') {
            value += c == '\t' || (c >= ' ' && c <= '~') ? c : '?';
        }
    }
    const std::size_t first = value.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return std::string();
    }
    return value.substr(first, value.find_last_not_of(" \t") - first + 1);
}

}  // namespace

namespace {

// One field as a listing keeps it: its text, and its raw value when it needed decoding.
struct SReadField {
    std::optional<std::string> text;
    std::string strRaw;
    bool bUndecoded = false;
};

// `raw` cut as a text is, CR and LF kept, without the line end after it.
std::string BoundedRaw(std::string raw) {
    while (!raw.empty() && (raw.back() == '\n' || raw.back() == '\r')) {
        raw.pop_back();
    }
    if (raw.size() > MAX_HEADER_FIELD_BYTES) {
        std::size_t end = MAX_HEADER_FIELD_BYTES;
        while (end > 0 && (static_cast<unsigned char>(raw[end]) & 0xC0u) == 0x80u) {
            --end;
        }
        raw.resize(end);
    }
    return raw;
}

// A plain value as it stands, any other by the module's reading of a header value.
SReadField ReadField(std::string_view section, std::string_view name) {
    SReadField field;
    const std::optional<std::string> raw = RawField(section, name);
    if (!raw) {
        return field;
    }
    if (std::optional<std::string> plain = PlainFieldValue(*raw)) {
        field.text = BoundedField(std::move(*plain));
        return field;
    }
    field.strRaw = BoundedRaw(*raw);
    const SMimeModuleEntries* mime = MimeModule();
    field.bUndecoded = mime == nullptr;
    field.text =
        BoundedField(mime != nullptr ? mime->decodeFieldValue(*raw) : UndecodedValue(*raw));
    return field;
}

}  // namespace

std::optional<std::string> ReadHeaderField(std::string_view section, std::string_view name) {
    return ReadField(section, name).text;
}

std::optional<std::string> DecodedRawValue(const std::string& raw) {
    if (std::optional<std::string> plain = PlainFieldValue(raw)) {
        return BoundedField(std::move(*plain));
    }
    const SMimeModuleEntries* mime = MimeModule();
    if (mime == nullptr) {
        return std::nullopt;
    }
    return BoundedField(mime->decodeFieldValue(raw));
}

std::string HeaderSectionOfReply(std::string_view reply) {
    const std::size_t firstLf = reply.find('\n');
    if (firstLf == std::string_view::npos) {
        return {};
    }
    std::string section;
    std::size_t at = firstLf + 1;
    while (at < reply.size()) {
        const std::size_t lf = reply.find('\n', at);
        const std::size_t end = lf == std::string_view::npos ? reply.size() : lf + 1;
        std::string_view line = reply.substr(at, end - at);
        at = end;
        std::string_view content = line;
        if (content.ends_with('\n')) {
            content.remove_suffix(1);
        }
        if (content.ends_with('\r')) {
            content.remove_suffix(1);
        }
        if (content.empty() || content == ".") {
            break;
        }
        if (line.starts_with('.')) {
            line.remove_prefix(1);
        }
        section.append(line);
    }
    return section;
}

SHeaderFields ParseHeaderFields(std::string_view section) {
    SHeaderFields fields;
    SReadField from = ReadField(section, "From");
    SReadField subject = ReadField(section, "Subject");
    SReadField date = ReadField(section, "Date");
    fields.strFrom = std::move(from.text);
    fields.strSubject = std::move(subject.text);
    fields.strDate = std::move(date.text);
    fields.strRawFrom = std::move(from.strRaw);
    fields.strRawSubject = std::move(subject.strRaw);
    fields.strRawDate = std::move(date.strRaw);
    fields.bUndecoded = from.bUndecoded || subject.bUndecoded || date.bUndecoded;
    return fields;
}

SSenderParts ParseSender(const std::string& from) {
    const SMimeModuleEntries* mime = MimeModule();
    if (mime == nullptr) {
        return {};
    }
    SSenderParts parts = mime->parseSender(from);
    parts.strName = BoundedField(std::move(parts.strName));
    parts.strAddress = BoundedField(std::move(parts.strAddress));
    return parts;
}

std::string SenderDisplayName(const std::string& from) {
    SSenderParts parts = ParseSender(from);
    // A null address ("MAILER DAEMON <>") has its name alone; without either the text is no
    // sender the library could read (a placeholder, say).
    if (parts.strAddress.empty()) {
        return parts.strName.empty() ? from : parts.strName;
    }
    return parts.strName.empty() ? parts.strAddress : parts.strName;
}

std::optional<SMailDate> ParseMailDate(const std::string& date) {
    const SMimeModuleEntries* mime = MimeModule();
    return mime != nullptr ? mime->parseMailDate(date) : std::nullopt;
}

std::string FormatRfc3339(const SMailDate& date) {
    const std::int64_t local = date.nUnixSeconds + std::int64_t{date.nOffsetMinutes} * 60;
    const SMimeModuleEntries* mime = MimeModule();
    const std::string text = mime != nullptr ? mime->formatDateTime(local) : std::string();
    if (text.empty()) {
        return {};
    }
    if (date.nOffsetMinutes == 0) {
        return text + "Z";
    }
    const int magnitude = std::abs(date.nOffsetMinutes) % (100 * 60);
    const auto twoDigits = [](int value) {
        return std::string(1, static_cast<char>('0' + value / 10)) +
               static_cast<char>('0' + value % 10);
    };
    return text + (date.nOffsetMinutes < 0 ? "-" : "+") + twoDigits(magnitude / 60) + ":" +
           twoDigits(magnitude % 60);
}
