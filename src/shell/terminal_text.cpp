// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/terminal_text.h"

#include <cstdint>

namespace {

// Length of the valid UTF-8 sequence at the start of `bytes`, 0 when it does not start one.
// Sets `codePoint` when valid.
std::size_t ValidSequenceLength(std::string_view bytes, std::uint32_t& codePoint) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    // Needs at least one byte, which the loop condition in WalkUtf8 guarantees.
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    std::uint32_t minimum = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        minimum = 0x80;
        codePoint = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        minimum = 0x800;
        codePoint = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        minimum = 0x10000;
        codePoint = lead & 0x07u;
    } else {
        // Left over are the continuation bytes 80 to BF, the leads C0 and C1, which could only
        // start overlong forms, and F5 to FF, which would pass U+10FFFF.
        return 0;
    }
    if (bytes.size() < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0u) != 0x80u) {
            return 0;
        }
        // Each continuation byte adds six bits. E2 82 AC starts as 0x2, becomes 0x82 and ends as
        // 0x20AC. On a failure codePoint holds a partial value, so it counts only when the
        // returned length is not 0.
        codePoint = (codePoint << 6) | (byte(i) & 0x3Fu);
    }
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    // The lead byte alone does not rule these out: E0 80 80 decodes to 0, below the minimum of
    // 0x800, and F4 90 80 80 decodes to 0x110000.
    if (codePoint < minimum || codePoint > 0x10FFFF || surrogate) {
        return 0;
    }
    return length;
}

// "\x" and two hex digits for a byte, "\u" and four for a code point.
std::string Hex(const char* prefix, unsigned value, int digits) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string text = prefix;
    // Takes the highest digit first: 0x1b with two digits gives '1' at shift 4, then 'b' at shift
    // 0. Bits above the requested digits would be dropped.
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
        text += DIGITS[(value >> shift) & 0xFu];
    }
    return text;
}

std::string ByteEscape(unsigned byte) {
    return Hex("\\x", byte, 2);
}

std::string CodePointEscape(std::uint32_t codePoint) {
    // Four digits are enough because the callers pass only control characters, the highest being
    // U+2069.
    return Hex("\\u", codePoint, 4);
}

bool IsControl(std::uint32_t codePoint) {
    // The second range is DEL and the C1 controls, among them U+009B, which some terminals take as
    // the start of a control sequence.
    return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F);
}

// A byte that stands for itself on a terminal: printable ASCII except the backslash.
bool IsPlainAscii(char c) {
    return c >= 0x20 && c < 0x7F && c != '\\';
}

// Unicode's bidirectional controls (the Bidi_Control property): invisible, they reorder what
// follows, so "Invoice U+202E gpj.exe" reads as "Invoice exe.jpg".
bool IsBidiControl(std::uint32_t codePoint) {
    return codePoint == 0x061C || codePoint == 0x200E || codePoint == 0x200F ||
           (codePoint >= 0x202A && codePoint <= 0x202E) ||
           (codePoint >= 0x2066 && codePoint <= 0x2069);
}

// What both outputs escape besides the controls: the bidirectional controls, and the line and
// paragraph separators U+2028 and U+2029, which break a line where a reader expects none
// (JavaScript took them as line ends in its strings until 2019).
bool IsEscapedFormat(std::uint32_t codePoint) {
    return IsBidiControl(codePoint) || codePoint == 0x2028 || codePoint == 0x2029;
}

std::string TerminalControl(std::uint32_t codePoint) {
    switch (codePoint) {
        case '\t':
            return "\\t";
        case '\n':
            return "\\n";
        case '\r':
            return "\\r";
        default:
            return codePoint < 0x80 ? ByteEscape(codePoint) : CodePointEscape(codePoint);
    }
}

std::string JsonControl(std::uint32_t codePoint) {
    switch (codePoint) {
        case '\t':
            return "\\t";
        case '\n':
            return "\\n";
        case '\r':
            return "\\r";
        case '\b':
            return "\\b";
        case '\f':
            return "\\f";
        default:
            // JSON has no "\x" escape, so the remaining controls take the four-digit form.
            return CodePointEscape(codePoint);
    }
}

// Walks `bytes` sequence by sequence, handing each valid one or each invalid byte to the
// callbacks.
template <typename OnValid, typename OnInvalid>
void WalkUtf8(std::string_view bytes, OnValid onValid, OnInvalid onInvalid) {
    while (!bytes.empty()) {
        std::uint32_t codePoint = 0;
        const std::size_t length = ValidSequenceLength(bytes, codePoint);
        if (length == 0) {
            onInvalid(static_cast<unsigned char>(bytes.front()));
            // Only one byte is dropped, so the next one gets its own chance to start a sequence:
            // E2 41 yields the invalid byte E2 and then a plain "A".
            bytes.remove_prefix(1);
        } else {
            onValid(bytes.substr(0, length), codePoint);
            bytes.remove_prefix(length);
        }
    }
}

}  // namespace

void AppendTerminalText(std::string& out, std::string_view bytes) {
    while (!bytes.empty()) {
        // Printable ASCII other than the backslash passes as it is, a run at a time: most
        // header text is that, and it needs no decoding.
        std::size_t plain = 0;
        while (plain < bytes.size() && IsPlainAscii(bytes[plain])) {
            ++plain;
        }
        out.append(bytes.data(), plain);
        bytes.remove_prefix(plain);
        if (bytes.empty()) {
            break;
        }
        std::uint32_t codePoint = 0;
        const std::size_t length = ValidSequenceLength(bytes, codePoint);
        if (length == 0) {
            out += ByteEscape(static_cast<unsigned char>(bytes.front()));
            bytes.remove_prefix(1);
            continue;
        }
        if (codePoint == '\\') {
            out += "\\\\";
        } else if (IsControl(codePoint)) {
            out += TerminalControl(codePoint);
        } else if (IsEscapedFormat(codePoint)) {
            out += CodePointEscape(codePoint);
        } else {
            out.append(bytes.data(), length);
        }
        bytes.remove_prefix(length);
    }
}

std::string EscapeTerminalText(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    AppendTerminalText(out, bytes);
    return out;
}

std::string JsonString(std::string_view bytes) {
    std::string out = "\"";
    out.reserve(bytes.size() + 2);
    WalkUtf8(
        bytes,
        [&](std::string_view sequence, std::uint32_t codePoint) {
            if (codePoint == '"' || codePoint == '\\') {
                out += '\\';
                out += static_cast<char>(codePoint);
            } else if (IsControl(codePoint)) {
                out += JsonControl(codePoint);
            } else if (IsEscapedFormat(codePoint)) {
                out += CodePointEscape(codePoint);
            } else {
                out += sequence;
            }
        },
        [&](unsigned char) { out += "\xEF\xBF\xBD"; });
    out += '"';
    return out;
}
