// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/display_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks that DisplayText reads bytes as UTF-8 when the whole string is valid UTF-8, and otherwise
// reads the whole string as Latin-1, one character for each byte. Overlong forms, surrogates and
// values past U+10FFFF count as invalid.
struct SDecodeCase {
    const char* name;
    std::string bytes;
    QString expected;
};

TEST(DisplayTextTest, Utf8WithALatin1Fallback) {
    // The fallback is never mixed: in C3 BC FC the first two bytes would be one character in
    // UTF-8, but the stray FC turns all three into Latin-1 characters.
    const SDecodeCase cases[] = {
        {"empty", "", QString()},
        {"ascii", "Re: lunch <today> & more", QStringLiteral("Re: lunch <today> & more")},
        {"utf-8 two bytes", "J\xC3\xBCrgen", QStringLiteral(u"J\u00FCrgen")},
        {"utf-8 three bytes", "\xE2\x82\xAC 5", QStringLiteral(u"\u20AC 5")},
        {"utf-8 four bytes", "\xF0\x9F\x93\xA7", QString::fromUcs4(U"\U0001F4E7")},
        {"latin-1", "J\xFCrgen", QStringLiteral(u"J\u00FCrgen")},
        {"latin-1 at the end", "caf\xE9", QStringLiteral(u"caf\u00E9")},
        {"truncated sequence", "ab\xC3", QStringLiteral(u"ab\u00C3")},
        {"overlong slash", "\xC0\xAF", QStringLiteral(u"\u00C0\u00AF")},
        {"surrogate", "\xED\xA0\x80", QStringLiteral(u"\u00ED\u00A0\u0080")},
        {"past U+10FFFF", "\xF4\x90\x80\x80", QStringLiteral(u"\u00F4\u0090\u0080\u0080")},
        {"valid then invalid", "\xC3\xBC\xFC", QStringLiteral(u"\u00C3\u00BC\u00FC")},
        {"control bytes kept", std::string("a\r\nb\0c", 6), QString::fromLatin1("a\r\nb\0c", 6)},
    };
    for (const SDecodeCase& c : cases) {
        EXPECT_EQ(DisplayText(c.bytes), c.expected) << c.name;
    }
}

TEST(DisplayTextTest, EveryLatin1ByteSurvives) {
    std::string all;
    for (int b = 0; b < 256; ++b) {
        all.push_back(static_cast<char>(b));
    }
    const QString text = DisplayText(all);
    // The byte 80 follows 7F without a lead byte, so the string is not UTF-8 and each byte becomes
    // the character of the same number.
    ASSERT_EQ(text.size(), 256);
    for (int b = 0; b < 256; ++b) {
        EXPECT_EQ(text.at(b).unicode(), b);
    }
}

}  // namespace
