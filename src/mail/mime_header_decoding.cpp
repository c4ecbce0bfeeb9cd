// SPDX-License-Identifier: GPL-3.0-or-later
#include "mail/mime_header_decoding.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "mail/charset_names.h"
#include "mail/encoded_words.h"
#include "mail/mime_library.h"
#include "mail/mime_message_text.h"

namespace {

constexpr std::string_view REPLACEMENT_CHARACTER = "\xEF\xBF\xBD";

// `bytes` through the open converter `cd`; a byte it cannot read becomes U+FFFD.
std::string ConvertWith(iconv_t cd, std::string_view bytes) {
    std::string text;
    std::string buffer(4096, '\0');
    char* in = const_cast<char*>(bytes.data());  // iconv's interface; it does not write there
    std::size_t inLeft = bytes.size();
    bool bFlushed = false;
    while (!bFlushed) {
        char* out = buffer.data();
        std::size_t outLeft = buffer.size();
        const bool bFlush = inLeft == 0;
        const std::size_t result = bFlush ? iconv(cd, nullptr, nullptr, &out, &outLeft)
                                          : iconv(cd, &in, &inLeft, &out, &outLeft);
        const int error = errno;
        text.append(buffer.data(), buffer.size() - outLeft);
        if (result != static_cast<std::size_t>(-1)) {
            bFlushed = bFlush;
            continue;
        }
        if (error == E2BIG) {
            continue;
        }
        // An invalid sequence is skipped a byte at a time; an incomplete one ends the text.
        text += REPLACEMENT_CHARACTER;
        if (error == EILSEQ && inLeft > 0) {
            ++in;
            --inLeft;
        } else {
            inLeft = 0;
        }
    }
    return text;
}

// A date's obsolete two- or three-digit year as four digits, as RFC 5322 section 4.3 reads
// it: 00 to 49 are 2000 to 2049, 50 to 99 and every three-digit year are counted from 1900.
// GMime reads two digits up to 69 as this century and none of three. The year is the word
// after the month's name.
std::string WithFourDigitYear(std::string date) {
    static constexpr std::string_view MONTHS[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                                  "jul", "aug", "sep", "oct", "nov", "dec"};
    std::size_t at = 0;
    while (at < date.size()) {
        const std::size_t start = date.find_first_not_of(" \t\r\n,", at);
        if (start == std::string::npos) {
            break;
        }
        std::size_t end = date.find_first_of(" \t\r\n,", start);
        end = end == std::string::npos ? date.size() : end;
        std::string word = date.substr(start, end - start);
        for (char& c : word) {
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
        at = end;
        if (std::find(std::begin(MONTHS), std::end(MONTHS), word) == std::end(MONTHS)) {
            continue;
        }
        const std::size_t yearStart = date.find_first_not_of(" \t\r\n", end);
        if (yearStart == std::string::npos) {
            break;
        }
        std::size_t yearEnd = yearStart;
        while (yearEnd < date.size() && date[yearEnd] >= '0' && date[yearEnd] <= '9') {
            ++yearEnd;
        }
        const std::size_t digits = yearEnd - yearStart;
        if (digits == 2 || digits == 3) {
            const int year = std::stoi(date.substr(yearStart, digits));
            const int full = digits == 2 && year < 50 ? 2000 + year : 1900 + year;
            date.replace(yearStart, digits, std::to_string(full));
        }
        break;
    }
    return date;
}

// The text of a null address, "Jetmail System" <>: the display name without its quotes;
// nothing when the text is no name followed by "<>".
std::optional<std::string> NullAddressName(const std::string& from) {
    std::string_view text = from;
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    if (!text.ends_with("<>")) {
        return std::nullopt;
    }
    text.remove_suffix(2);
    std::string name;
    bool bEscaped = false;
    for (const char c : text) {
        if (bEscaped) {
            name += c;
            bEscaped = false;
        } else if (c == '\\') {
            bEscaped = true;
        } else if (c != '"') {
            name += c;
        }
    }
    const std::size_t first = name.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return std::nullopt;
    }
    return name.substr(first, name.find_last_not_of(" \t") - first + 1);
}

}  // namespace

// The library wants one initialisation per process before any use, and not two at once.
GMimeParserOptions* MimeLibraryOptions() {
    static GMimeParserOptions* options = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        g_mime_init();
        options = g_mime_parser_options_new();
        static const char* fallback[] = {"UTF-8", "ISO-8859-1", nullptr};
        g_mime_parser_options_set_fallback_charsets(options, fallback);
    });
    return options;
}

namespace {

bool IsUtf8Name(std::string_view charset) {
    return charset.size() == 5 && (charset[0] | 0x20) == 'u' && (charset[1] | 0x20) == 't' &&
           (charset[2] | 0x20) == 'f' && charset[3] == '-' && charset[4] == '8';
}

}  // namespace

std::optional<std::string> MimeCharsetToUtf8(std::string_view charset, std::string_view bytes) {
    // Most mail is UTF-8 already: no converter is opened for it.
    if (IsUtf8Name(charset) && IsValidUtf8(bytes)) {
        return std::string(bytes);
    }
    MimeLibraryOptions();
    std::vector<std::string> names = IconvCharsetNames(charset);
    // GMime knows a few more of the names mail programs write.
    if (const char* known = g_mime_charset_iconv_name(std::string(charset).c_str())) {
        names.emplace_back(known);
    }
    for (const std::string& name : names) {
        const iconv_t cd = iconv_open("UTF-8", name.c_str());
        if (cd == reinterpret_cast<iconv_t>(-1)) {
            continue;
        }
        std::string text = ConvertWith(cd, bytes);
        iconv_close(cd);
        return text;
    }
    return std::nullopt;
}

std::string MimeDecodeFieldValue(const std::string& raw) {
    MimeLibraryOptions();
    std::unique_ptr<char, decltype(&g_free)> unfolded(g_mime_utils_header_unfold(raw.c_str()),
                                                      &g_free);
    // Our own reading of the encoded words, not g_mime_utils_header_decode_text: see
    // mail/encoded_words.h for what GMime 3.2.13 gets wrong.
    std::string decoded = DecodeEncodedWords(TextOf(unfolded.get()), &MimeCharsetToUtf8);
    // A NUL from an encoded word would end the text wherever a C string carries it.
    std::replace(decoded.begin(), decoded.end(), '\0', '?');
    return decoded;
}

SSenderParts MimeParseSender(const std::string& from) {
    SSenderParts parts;
    GPtr<InternetAddressList> list(internet_address_list_parse(MimeLibraryOptions(), from.c_str()));
    if (!list || internet_address_list_length(list.get()) == 0) {
        // GMime reads no address at all in a null one, which bounces come from.
        parts.strName = NullAddressName(from).value_or(std::string());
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
    MimeLibraryOptions();
    GDateTime* parsed = g_mime_utils_header_decode_date(WithFourDigitYear(date).c_str());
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
                                               &MimeParseSender,    &MimeParseMailDate,
                                               &MimeFormatDateTime, &MimeMessageParts};
    return &entries;
}
