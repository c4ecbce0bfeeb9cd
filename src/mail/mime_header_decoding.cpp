// SPDX-License-Identifier: GPL-3.0-or-later
#include "mail/mime_header_decoding.h"

#include <gmime/gmime.h>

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

std::string TextOf(const char* text) {
    return text == nullptr ? std::string() : std::string(text);
}

}  // namespace

std::string MimeDecodeFieldValue(const std::string& raw) {
    GMimeParserOptions* options = MimeOptions();
    std::unique_ptr<char, decltype(&g_free)> unfolded(g_mime_utils_header_unfold(raw.c_str()),
                                                      &g_free);
    std::unique_ptr<char, decltype(&g_free)> decoded(
        g_mime_utils_header_decode_text(options, unfolded.get()), &g_free);
    return TextOf(decoded.get());
}

SSenderParts MimeParseSender(const std::string& from) {
    SSenderParts parts;
    GPtr<InternetAddressList> list(internet_address_list_parse(MimeOptions(), from.c_str()));
    if (!list || internet_address_list_length(list.get()) == 0) {
        return parts;
    }
    InternetAddress* first = internet_address_list_get_address(list.get(), 0);
    parts.strName = TextOf(internet_address_get_name(first));
    if (INTERNET_ADDRESS_IS_MAILBOX(first)) {
        auto* mailbox = reinterpret_cast<InternetAddressMailbox*>(first);
        parts.strAddress = TextOf(internet_address_mailbox_get_addr(mailbox));
    }
    return parts;
}

std::optional<SMailDate> MimeParseMailDate(const std::string& date) {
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

std::string MimeFormatDateTime(std::int64_t unixSeconds) {
    GDateTime* utc = g_date_time_new_from_unix_utc(unixSeconds);
    if (utc == nullptr) {
        return {};
    }
    gchar* stamp = g_date_time_format(utc, "%Y-%m-%dT%H:%M:%S");
    std::string text = TextOf(stamp);
    g_free(stamp);
    g_date_time_unref(utc);
    return text;
}

extern "C" __attribute__((visibility("default"))) const SMimeModuleEntries*
larkbell_mime_entries() {
    static const SMimeModuleEntries entries = {MIME_MODULE_VERSION, &MimeDecodeFieldValue,
                                               &MimeParseSender, &MimeParseMailDate,
                                               &MimeFormatDateTime};
    return &entries;
}
