// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/terminal_text.h"

#include <gtest/gtest.h>

#include "support/case_names.h"

namespace {

// One input with both expected outputs. The texts are std::string and not char pointers, so that a
// case can hold a NUL.
struct STextCase {
    const char* name;
    std::string bytes;
    std::string terminal;
    std::string json;
};

class ServerTextTest : public testing::TestWithParam<STextCase> {};

TEST_P(ServerTextTest, IsEscapedForTheTerminalAndForJson) {
    EXPECT_EQ(EscapeTerminalText(GetParam().bytes), GetParam().terminal);
    EXPECT_EQ(JsonString(GetParam().bytes), GetParam().json);
}

// A hex escape in a literal takes every hex digit that follows, which is why some texts are split:
// "\x9B" joined to "2J" would be read as \x9B2. The e after \x9F is written \x65 for the same
// reason. In the invalid cases each bad byte is answered separately: the truncated E2 82 gives
// \xe2\x82 for the terminal and two U+FFFD in JSON. The neighbours U+2027, U+202F, U+2065 and
// U+206A lie just outside the escaped ranges and pass unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServerTextTest,
    testing::Values(
        STextCase{"Empty", "", "", "\"\""},
        STextCase{"Address", "Alice <alice@example.org>", "Alice <alice@example.org>",
                  "\"Alice <alice@example.org>\""},
        // Printable UTF-8 passes unchanged.
        STextCase{"PrintableUtf8", "Gr\xC3\xBC\xC3\x9F\x65 \xE2\x82\xAC \xF0\x9F\x93\xAC",
                  "Gr\xC3\xBC\xC3\x9F\x65 \xE2\x82\xAC \xF0\x9F\x93\xAC",
                  "\"Gr\xC3\xBC\xC3\x9F\x65 \xE2\x82\xAC \xF0\x9F\x93\xAC\""},
        // An escape sequence loses its ESC, a title-setting one its BEL too.
        STextCase{"EscapeSequences", "\x1B[31mred\x1B]0;owned\x07",
                  "\\x1b[31mred\\x1b]0;owned\\x07", "\"\\u001b[31mred\\u001b]0;owned\\u0007\""},
        STextCase{"TabAndLineBreaks", "a\tb\nc\rd", "a\\tb\\nc\\rd", "\"a\\tb\\nc\\rd\""},
        STextCase{"NulAndDel", std::string("nul\0del\x7F", 8), "nul\\x00del\\x7f",
                  "\"nul\\u0000del\\u007f\""},
        STextCase{"BackspaceAndFormFeed", "\b\f", "\\x08\\x0c", "\"\\b\\f\""},
        // C1 controls, among them the one-character CSI.
        STextCase{"C1Controls",
                  "\xC2\x9B"
                  "2J\xC2\x85",
                  "\\u009b2J\\u0085", "\"\\u009b2J\\u0085\""},
        STextCase{"BackslashAndQuotes", "back\\slash \"quoted\"", "back\\\\slash \"quoted\"",
                  "\"back\\\\slash \\\"quoted\\\"\""},
        // Bidirectional controls, which would show "Invoice \u202egpj.exe" as "exe.jpg", escaped
        // alike in both outputs.
        STextCase{"BidiControls",
                  "Invoice \xE2\x80\xAEgpj.exe \xE2\x81\xA6x\xE2\x81\xA9 \xE2\x80\x8F\xD8\x9C",
                  "Invoice \\u202egpj.exe \\u2066x\\u2069 \\u200f\\u061c",
                  "\"Invoice \\u202egpj.exe \\u2066x\\u2069 \\u200f\\u061c\""},
        // The line and paragraph separators break lines where a reader expects none.
        STextCase{"LineAndParagraphSeparators",
                  "a\xE2\x80\xA8"
                  "b\xE2\x80\xA9"
                  "c",
                  "a\\u2028b\\u2029c", "\"a\\u2028b\\u2029c\""},
        STextCase{"NeighboursOfEscapedFormats",
                  "\xE2\x80\xA7\xE2\x80\xAA\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA",
                  "\xE2\x80\xA7\\u202a\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA",
                  "\"\xE2\x80\xA7\\u202a\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA\""},
        // Bytes that are not UTF-8: stray continuation, Latin-1, truncated, overlong,
        // surrogate, beyond U+10FFFF.
        STextCase{"StrayContinuation", "\x80", "\\x80", "\"\xEF\xBF\xBD\""},
        STextCase{"Latin1", "caf\xE9!", "caf\\xe9!", "\"caf\xEF\xBF\xBD!\""},
        STextCase{"Truncated", "\xE2\x82", "\\xe2\\x82", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
        STextCase{"OverlongTwoBytes", "\xC0\xAF", "\\xc0\\xaf", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
        STextCase{"OverlongThreeBytes", "\xE0\x80\xAF", "\\xe0\\x80\\xaf",
                  "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
        STextCase{"Surrogate", "\xED\xA0\x80", "\\xed\\xa0\\x80",
                  "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
        STextCase{"BeyondUnicode", "\xF4\x90\x80\x80", "\\xf4\\x90\\x80\\x80",
                  "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""}),
    CaseName());

TEST(ServerTextTest, NoTabOrLineBreakSurvivesInATerminalField) {
    std::string every;
    // The counter is an int because an unsigned char would never reach 256. In ascending order no
    // lead byte is followed by a continuation byte, so every byte from 0x80 up counts as invalid.
    for (int byte = 0; byte < 256; ++byte) {
        every += static_cast<char>(byte);
    }
    const std::string escaped = EscapeTerminalText(every);
    for (const char c : escaped) {
        // Where char is signed, bytes from 0x80 up would be negative and fail the comparison with
        // 0x20 although they are no control characters.
        const auto byte = static_cast<unsigned char>(c);
        EXPECT_TRUE(byte >= 0x20 && byte != 0x7F) << static_cast<int>(byte);
    }
    EXPECT_EQ(escaped.find('\t'), std::string::npos);
}

}  // namespace
