#include "mail/header_fields.h"

#include <gmime/gmime.h>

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

std::optional<std::string> FieldOf(GMimeHeaderList* headers, const char* name) {
    GMimeHeader* header = g_mime_header_list_get_header(headers, name);
    if (header == nullptr) {
        return std::nullopt;
    }
    // The value comes unfolded and decoded already; decoding it again would turn text that
    // merely looks like an encoded word into something the sender never wrote.
    return BoundedField(g_mime_header_get_value(header));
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
    if (section.empty()) {
        return fields;
    }
    GMimeParserOptions* options = MimeOptions();
    // The parser wants the end of the header: an empty line, whatever the section ended with.
    std::string text(section);
    if (!text.ends_with('\n')) {
        text += "\r\n";
    }
    text += "\r\n";
    GPtr<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(text.data(), text.size()));
    GPtr<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    g_mime_parser_set_format(parser.get(), GMIME_FORMAT_MESSAGE);
    GPtr<GMimeMessage> message(g_mime_parser_construct_message(parser.get(), options));
    if (!message) {
        return fields;
    }
    GMimeHeaderList* headers = g_mime_object_get_header_list(&message->parent_object);
    fields.strFrom = FieldOf(headers, "From");
    fields.strSubject = FieldOf(headers, "Subject");
    fields.strDate = FieldOf(headers, "Date");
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
