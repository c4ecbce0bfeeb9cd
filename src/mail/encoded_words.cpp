// SPDX-License-Identifier: GPL-3.0-or-later
#include "mail/encoded_words.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Plain ASCII only, so the result does not depend on the locale, and bytes of 0x80 and above come
// back unchanged.
char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The sizes are compared first because this form of std::equal reads as many characters from `b`
// as `a` has.
bool SameCharset(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return AsciiLower(x) == AsciiLower(y);
           });
}

bool IsFoldingSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 26;
    }
    if (c >= '0' && c <= '9') {
        return c - '0' + 52;
    }
    if (c == '+') {
        return 62;
    }
    if (c == '/') {
        return 63;
    }
    return -1;
}

// One encoded word found in the text: where it ends, its charset and its decoded bytes.
struct SEncodedWord {
    std::size_t nEnd = 0;
    std::string_view charset;
    std::string bytes;
};

// The encoded word that starts at `at` ("=?"), if one does.
std::optional<SEncodedWord> WordAt(std::string_view text, std::size_t at) {
    const std::size_t charsetStart = at + 2;
    const std::size_t charsetEnd = text.find('?', charsetStart);
    // The length test comes before the index, so text that ends right after the charset is never
    // read past its end.
    if (charsetEnd == std::string_view::npos || charsetEnd == charsetStart ||
        charsetEnd + 2 >= text.size() || text[charsetEnd + 2] != '?') {
        return std::nullopt;
    }
    std::string_view charset = text.substr(charsetStart, charsetEnd - charsetStart);
    // Bytes of 0x80 and above fail here whether char is signed (then they are negative, below ' ')
    // or unsigned (then above '~').
    if (std::any_of(charset.begin(), charset.end(),
                    [](char c) { return c <= ' ' || c > '~' || c == '='; })) {
        return std::nullopt;
    }
    const char encoding = AsciiLower(text[charsetEnd + 1]);
    if (encoding != 'b' && encoding != 'q') {
        return std::nullopt;
    }
    const std::size_t payloadStart = charsetEnd + 3;
    // The search starts behind the "?" that follows the encoding letter. In "=?utf-8?Q?=41?=" that
    // "?" and the "=" of "=41" would otherwise pass for the end; from index 10 the match is at 13,
    // so nEnd is 15.
    const std::size_t payloadEnd = text.find("?=", payloadStart);
    if (payloadEnd == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view payload = text.substr(payloadStart, payloadEnd - payloadStart);
    // A space ends the attempt, so a word cannot stretch over ordinary text to a distant "?=". An
    // empty payload passes and yields a word without bytes.
    if (std::any_of(payload.begin(), payload.end(),
                    [](char c) { return c <= ' ' || c > '~' || c == '?'; })) {
        return std::nullopt;
    }
    // RFC 2231 lets a language follow the charset: "utf-8*en".
    charset = charset.substr(0, charset.find('*'));
    // A charset field such as "*en" has only a language and names nothing to convert from.
    if (charset.empty()) {
        return std::nullopt;
    }
    // `charset` remains a view into `text`, so the word must not outlive the caller's buffer.
    return SEncodedWord{payloadEnd + 2, charset,
                        encoding == 'b' ? DecodeBWord(payload) : DecodeQWord(payload)};
}

// A run of text between words: literal text, or the joined bytes of same-charset words.
struct SRun {
    bool bEncoded = false;
    std::string_view charset;
    std::string bytes;
};

std::string RunToUtf8(const SRun& run, const CharsetToUtf8& convert) {
    if (!run.bEncoded) {
        return UndeclaredTextToUtf8(run.bytes);
    }
    std::optional<std::string> text = convert(run.charset, run.bytes);
    // A converter may pass bytes through that do not fit the charset named (invalid UTF-8
    // declared as UTF-8, say): what is not UTF-8 is read as undeclared text instead.
    return text && IsValidUtf8(*text) ? std::move(*text) : UndeclaredTextToUtf8(run.bytes);
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        std::uint32_t code = 0;
        // 0xC0 and 0xC1 could only begin overlong two-byte forms. Leaving them out here is why the
        // overlong test below looks at lengths 3 and 4 alone.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0Fu;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07u;
        } else {
            return false;
        }
        if (i + length > bytes.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0u) != 0x80u) {
                return false;
            }
            // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
            code = (code << 6) | (next & 0x3Fu);
        }
        // The lead byte alone cannot settle these cases: E0 80 80 would give 0, and F4 90 80 80
        // would give 0x110000, just past the last code point.
        const bool bOverlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
        if (bOverlong || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
            return false;
        }
        i += length;
    }
    return true;
}

// The choice is made for the whole text: one invalid byte makes every byte Latin-1, including
// sequences that would be valid by themselves.
std::string UndeclaredTextToUtf8(std::string_view bytes) {
    if (IsValidUtf8(bytes)) {
        return std::string(bytes);
    }
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            text += c;
        } else {
            // A Latin-1 byte is its own code point and needs two UTF-8 bytes from 0x80 up: 0xE9
            // becomes C3 A9.
            text += static_cast<char>(0xC0 | (byte >> 6));
            text += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return text;
}

std::string DecodeBWord(std::string_view text) {
    std::string bytes;
    std::uint32_t bits = 0;
    int nBits = 0;
    for (const char c : text) {
        if (c == '=') {
            break;
        }
        const int value = Base64Value(c);
        if (value < 0) {
            continue;
        }
        // At most 12 bits are ever pending, so the mask loses nothing still needed. For "TWE=", T
        // and W give 12 bits, 'M' is taken and 4 remain; E makes 10, 'a' is taken, and the last 2
        // are dropped at "=".
        bits = ((bits << 6) | static_cast<std::uint32_t>(value)) & 0xFFFFFFu;
        nBits += 6;
        if (nBits >= 8) {
            nBits -= 8;
            bytes += static_cast<char>((bits >> nBits) & 0xFFu);
        }
    }
    return bytes;
}

std::string DecodeQWord(std::string_view text) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '_') {
            bytes += ' ';
        } else if (c == '=' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
                   HexValue(text[i + 2]) >= 0) {
            // "=E9" gives 14 * 16 + 9 = 233. A "=" with fewer than two characters after it fails
            // the length test above and is kept literally.
            bytes += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            bytes += c;
        }
    }
    return bytes;
}

// The text is first split into runs and converted only afterwards, so a character spread over two
// words is whole by then: "=?utf-8?Q?=C3?= =?utf-8?Q?=A9?=" becomes one run with the bytes C3 A9.
std::string DecodeEncodedWords(std::string_view text, const CharsetToUtf8& convert) {
    std::vector<SRun> runs;
    std::size_t literalStart = 0;
    std::size_t at = 0;
    const auto addLiteral = [&](std::size_t end) {
        if (end > literalStart) {
            runs.push_back({false, {}, std::string(text.substr(literalStart, end - literalStart))});
        }
    };
    while ((at = text.find("=?", at)) != std::string_view::npos) {
        std::optional<SEncodedWord> word = WordAt(text, at);
        if (!word) {
            // One step on, a real word may still begin inside the failed one. `literalStart` stays
            // put, so the skipped characters end up in the next literal.
            ++at;
            continue;
        }
        // The gap has to be a run before the check below can judge it. White space before the
        // first word or after the last one is kept, as it lacks a word on one side.
        addLiteral(at);
        // White space between two encoded words is no part of the text (RFC 2047 section 6.2).
        if (runs.size() >= 2 && !runs.back().bEncoded && runs[runs.size() - 2].bEncoded &&
            std::all_of(runs.back().bytes.begin(), runs.back().bytes.end(), IsFoldingSpace)) {
            runs.pop_back();
        }
        if (!runs.empty() && runs.back().bEncoded &&
            SameCharset(runs.back().charset, word->charset)) {
            runs.back().bytes += word->bytes;
        } else {
            // A change of charset starts a new run, since a run is converted under a single name.
            runs.push_back({true, word->charset, std::move(word->bytes)});
        }
        at = word->nEnd;
        literalStart = at;
    }
    // Text without any encoded word arrives here as one literal run.
    addLiteral(text.size());
    std::string decoded;
    for (const SRun& run : runs) {
        decoded += RunToUtf8(run, convert);
    }
    return decoded;
}
