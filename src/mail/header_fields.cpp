#include "mail/header_fields.h"

#include <gmime/gmime.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace {

// The library wants one initialisation per process before any use, and not two at once.
// The parser options are made with it and only read afterwards, so every thread shares them.
GMimeParserOptions* MimeOptions() {
    static GMimeParserOptions* options = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        g_mime_init();
        options = g_mime_parser_options_new();
        // 8-bit text that declares no charset: UTF-8 when it is valid, Latin-1 else (which
        // takes any byte).
        static const char* fallback[] = {"UTF-8", "ISO-8859-1", nullptr};
        g_mime_parser_options_set_fallback_charsets(options, fallback);
    });
    return options;
}

struct SUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GPtr = std::unique_ptr<T, SUnref>;

// `text` with CR, LF and tab (left by unfolding) as spaces, cut to MAX_HEADER_FIELD_BYTES without
// splitting a UTF-8 sequence.
std::string BoundedField(const char* text) {
    std::string field(text == nullptr ? "" : text);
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

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return g_ascii_tolower(x) == g_ascii_tolower(y);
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

// The field `name` unfolded and decoded (RFC 2047 words, undeclared 8-bit by the fallback
// charsets), bounded; the library's own reading of a header value, without building a
// whole message around three fields.
std::optional<std::string> FieldOf(std::string_view section, const char* name) {
    const std::optional<std::string> raw = RawField(section, name);
    if (!raw) {
        return std::nullopt;
    }
    GMimeParserOptions* options = MimeOptions();
    std::unique_ptr<char, decltype(&g_free)> unfolded(g_mime_utils_header_unfold(raw->c_str()),
                                                      &g_free);
    std::unique_ptr<char, decltype(&g_free)> decoded(
        g_mime_utils_header_decode_text(options, unfolded.get()), &g_free);
    return BoundedField(decoded.get());
}

}  // namespace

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
    fields.strFrom = FieldOf(section, "From");
    fields.strSubject = FieldOf(section, "Subject");
    fields.strDate = FieldOf(section, "Date");
    return fields;
}

SSenderParts ParseSender(const std::string& from) {
    SSenderParts parts;
    GPtr<InternetAddressList> list(internet_address_list_parse(MimeOptions(), from.c_str()));
    if (!list || internet_address_list_length(list.get()) == 0) {
        return parts;
    }
    InternetAddress* first = internet_address_list_get_address(list.get(), 0);
    parts.strName = BoundedField(internet_address_get_name(first));
    if (INTERNET_ADDRESS_IS_MAILBOX(first)) {
        auto* mailbox = reinterpret_cast<InternetAddressMailbox*>(first);
        parts.strAddress = BoundedField(internet_address_mailbox_get_addr(mailbox));
    }
    return parts;
}

std::string SenderDisplayName(const std::string& from) {
    SSenderParts parts = ParseSender(from);
    // Without an address the text is no sender the library could read (a placeholder, say).
    if (parts.strAddress.empty()) {
        return from;
    }
    return parts.strName.empty() ? parts.strAddress : parts.strName;
}

std::optional<SMailDate> ParseMailDate(const std::string& date) {
    MimeOptions();
    GDateTime* parsed = g_mime_utils_header_decode_date(date.c_str());
    if (parsed == nullptr) {
        return std::nullopt;
    }
    SMailDate result;
    result.nUnixSeconds = g_date_time_to_unix(parsed);
    result.nOffsetMinutes =
        static_cast<int>(g_date_time_get_utc_offset(parsed) / G_TIME_SPAN_MINUTE);
    g_date_time_unref(parsed);
    return result;
}

std::string FormatRfc3339(const SMailDate& date) {
    const std::int64_t local = date.nUnixSeconds + std::int64_t{date.nOffsetMinutes} * 60;
    GDateTime* utc = g_date_time_new_from_unix_utc(local);
    if (utc == nullptr) {
        return {};
    }
    gchar* stamp = g_date_time_format(utc, "%Y-%m-%dT%H:%M:%S");
    std::string text(stamp == nullptr ? "" : stamp);
    g_free(stamp);
    g_date_time_unref(utc);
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
