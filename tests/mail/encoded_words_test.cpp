// SPDX-License-Identifier: GPL-3.0-or-later
// Header sections as mail programs write them, read field by field: encoded words of every
// shape (padded and unpadded base64, words side by side, a character split over two words,
// charsets under their other names), undeclared 8-bit text, obsolete years, null senders.
#include "mail/encoded_words.h"
#include "mail/charset_names.h"
#include "mail/header_fields.h"
#include "mail/mime_header_decoding.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Feeds header text in its arriving form to the parser and compares the UTF-8 a reader should see.
// Subjects and senders go through ParseHeaderFields, which leaves a field it did not find without
// a value; senders then pass through SenderDisplayName, and dates through ParseMailDate and
// FormatRfc3339. The later tests call the steps beneath directly: the base64 and Q decoders, the
// charset lookup and conversion, and the UTF-8 check. The last one covers the raw values kept
// beside the decoded texts, from which the same text can be read again.
struct SSubjectCase {
    const char* what;     // who writes it so, or what it stands for
    const char* section;  // the header section as it arrives
    const char* subject;  // the text a reader should see
};

// In the first case "SGVsbG8=" gives "Hello" and "IHdvcmxk" gives " world": the blank between the
// words is dropped, and the one shown comes from inside the second word. In the split character
// case =C3 ends one word and =BC starts the next, so the bytes must be joined before the charset
// is converted. Words in different charsets must be converted apart: E9 is é in ISO-8859-1, B9 is
// š in ISO-8859-2. Some literals are broken in two because a hex escape would otherwise take in a
// following letter such as "e".
const SSubjectCase SUBJECT_CASES[] = {
    {"Gmail, Thunderbird, Outlook: a long subject as base64 words, the first padded",
     "Subject: =?UTF-8?B?SGVsbG8=?= =?UTF-8?B?IHdvcmxk?=\r\n", "Hello world"},
    {"the same folded over two lines", "Subject: =?UTF-8?B?SGVsbG8=?=\r\n =?UTF-8?B?IHdvcmxk?=\r\n",
     "Hello world"},
    {"a three-word ISO-2022-JP subject, each word shifting in and out",
     "Subject: =?ISO-2022-JP?B?GyRCJDMkcyRLJEEbKEI=?= =?ISO-2022-JP?B?GyRCJE8hIkAkMyYbKEI=?= "
     "=?ISO-2022-JP?B?GyRCJE4kXyRKJDUkcxsoQg==?=\r\n",
     "\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF\xE3\x80\x81\xE4\xB8\x96\xE7"
     "\x95\x8C\xE3\x81\xAE\xE3\x81\xBF\xE3\x81\xAA\xE3\x81\x95\xE3\x82\x93"},
    {"a short B word without padding", "Subject: =?utf-8?b?dmk?=\r\n", "vi"},
    {"a longer B word without padding", "Subject: =?utf-8?b?SGVsbG8gV29ybGQ?=\r\n", "Hello World"},
    {"an Apple Mail charset that glibc calls MAC-IS",
     "Subject: =?mac-iceland?q?r=8Aksm=9Arg=8Cs?=\r\n", "r\xC3\xA4ksm\xC3\xB6rg\xC3\xA5s"},
    {"the same in Java's spelling", "Subject: =?x-mac-iceland?Q?r=8Aksm=9Arg=8Cs?=\r\n",
     "r\xC3\xA4ksm\xC3\xB6rg\xC3\xA5s"},
    {"Outlook's Korean charset name", "Subject: =?ks_c_5601-1987?B?vsiz58fPvLy/5A==?=\r\n",
     "\xEC\x95\x88\xEB\x85\x95\xED\x95\x98\xEC\x84\xB8\xEC\x9A\x94"},
    {"ICU's canonical name of windows-1252", "Subject: =?ibm-5348_P100-1997?Q?=80_5?=\r\n",
     "\xE2\x82\xAC 5"},
    {"a KOI8-R subject with a comma", "Subject: =?koi8-r?B?8NLJ18XULCDNydI=?=\r\n",
     "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xD0\xBC\xD0\xB8\xD1\x80"},
    {"a UTF-8 character split over two Q words, as some encoders cut at a byte count",
     "Subject: =?UTF-8?Q?Gr=C3?= =?UTF-8?Q?=BC=C3=9Fe?=\r\n",
     "Gr\xC3\xBC\xC3\x9F"
     "e"},
    {"RFC 2047's example of a Q word with underscores",
     "Subject: =?ISO-8859-1?Q?Andr=E9_Pirard?=\r\n", "Andr\xC3\xA9 Pirard"},
    {"RFC 2047: white space between words is dropped, beside text it stays",
     "Subject: (=?ISO-8859-1?Q?a?= =?ISO-8859-1?Q?b?=) =?ISO-8859-1?Q?c?= d\r\n", "(ab) c d"},
    {"RFC 2231's language after the charset", "Subject: =?US-ASCII*EN?Q?Keith_Moore?=\r\n",
     "Keith Moore"},
    {"two words in different charsets side by side",
     "Subject: =?ISO-8859-1?Q?=E9?= =?ISO-8859-2?Q?=B9?=\r\n", "\xC3\xA9\xC5\xA1"},
    {"a reply prefix before the word", "Subject: Re: =?utf-8?Q?caf=C3=A9?=\r\n", "Re: caf\xC3\xA9"},
    {"an unknown charset falls back to UTF-8 when the bytes are",
     "Subject: =?x-unknown?Q?caf=C3=A9?=\r\n", "caf\xC3\xA9"},
    {"an unknown charset falls back to Latin-1 otherwise", "Subject: =?x-unknown?Q?caf=E9?=\r\n",
     "caf\xC3\xA9"},
    {"raw UTF-8, as a server in UTF-8 mode sends it", "Subject: J\xC3\xB6rg's list\r\n",
     "J\xC3\xB6rg's list"},
    {"raw Latin-1 from an old program", "Subject: Latin \xE9t\xE9\r\n", "Latin \xC3\xA9t\xC3\xA9"},
    {"something that only looks like a word", "Subject: =?broken and =?x?Z?y?=\r\n",
     "=?broken and =?x?Z?y?="},
    {"a Q word's broken escape stays", "Subject: =?utf-8?Q?100=_sure?=\r\n", "100= sure"},
    {"an empty encoded word",
     "Subject: a =?utf-8?B?"
     "?= b\r\n",
     "a  b"},
};

TEST(EncodedWordsTest, SubjectsAsMailProgramsWriteThem) {
    for (const SSubjectCase& c : SUBJECT_CASES) {
        const SHeaderFields fields = ParseHeaderFields(c.section);
        // The value is dereferenced on the next line, so a missing subject has to end the test
        // here.
        ASSERT_TRUE(fields.strSubject.has_value()) << c.what;
        EXPECT_EQ(*fields.strSubject, c.subject) << c.what;
    }
}

// An empty address must not hide the sender: the name is shown without quotes when there is one,
// and "<>" itself when there is nothing else.
TEST(EncodedWordsTest, SendersWithEncodedNamesAndNullAddresses) {
    const struct {
        const char* what;
        const char* section;
        const char* shown;
    } cases[] = {
        {"a name in two base64 words",
         "From: =?UTF-8?B?SsO2cmc=?= =?UTF-8?B?IE3DvGxsZXI=?= <jm@example.org>\r\n",
         "J\xC3\xB6rg M\xC3\xBCller"},
        {"a bounce from a mail system with a quoted name", "From: \"Jetmail System\" <>\r\n",
         "Jetmail System"},
        {"a bounce with a bare name", "From: MAILER DAEMON <>\r\n", "MAILER DAEMON"},
        {"a bounce without a name", "From: <>\r\n", "<>"},
    };
    for (const auto& c : cases) {
        const SHeaderFields fields = ParseHeaderFields(c.section);
        ASSERT_TRUE(fields.strFrom.has_value()) << c.what;
        EXPECT_EQ(SenderDisplayName(*fields.strFrom), c.shown) << c.what;
    }
}

// A three-digit year counts from 1900, so 101 is 2001. Two digits up to 49 belong to the 2000s and
// 50 to 99 to the 1900s: 49 is 2049, 75 is 1975. The year 69 also gives a moment before the Unix
// epoch, so its seconds are negative. The zone name CST is read as -06:00, a zero offset is
// written as Z, and seconds left out become 00.
TEST(EncodedWordsTest, ObsoleteYearsReadAsRfc5322Says) {
    const struct {
        const char* date;
        const char* iso;
    } cases[] = {
        {"Mon,  2 Apr 101 04:20:10 CST", "2001-04-02T04:20:10-06:00"},
        {"Mon, 2 Apr 01 04:20:10 +0000", "2001-04-02T04:20:10Z"},
        {"Thu, 2 Apr 49 04:20:10 +0000", "2049-04-02T04:20:10Z"},
        {"Wed, 2 Apr 75 04:20:10 +0000", "1975-04-02T04:20:10Z"},
        {"Wed, 2 Apr 69 04:20:10 +0000", "1969-04-02T04:20:10Z"},
        {"2 APR 99 04:20 GMT", "1999-04-02T04:20:00Z"},
        {"Mon, 2 Apr 2001 04:20:10 +0000", "2001-04-02T04:20:10Z"},
    };
    for (const auto& c : cases) {
        const std::optional<SMailDate> date = ParseMailDate(c.date);
        ASSERT_TRUE(date.has_value()) << c.date;
        EXPECT_EQ(FormatRfc3339(*date), c.iso) << c.date;
    }
}

// Each character carries 6 bits, and bits that fill no whole byte are dropped. "SGVsbG8" has 7
// characters, 42 bits, hence 5 bytes with 2 bits over; "SGVsbA" has 36 bits, hence 4 bytes; a lone
// "S" has 6 and gives nothing. Padding therefore changes no result.
TEST(EncodedWordsTest, BaseSixtyFourReadToItsLastWholeByte) {
    EXPECT_EQ(DecodeBWord("SGVsbG8="), "Hello");
    EXPECT_EQ(DecodeBWord("SGVsbG8"), "Hello");
    EXPECT_EQ(DecodeBWord("SGVsbA=="), "Hell");
    EXPECT_EQ(DecodeBWord("SGVsbA"), "Hell");
    EXPECT_EQ(DecodeBWord("S"), "");
    EXPECT_EQ(DecodeBWord(""), "");
    // The underscore becomes a space and both =3D and =3d become "=", while =zz and the final "="
    // are no escapes and stay as written.
    EXPECT_EQ(DecodeQWord("a_b=3D=3d=zz="), "a b===zz=");
}

// Bytes that are no UTF-8 though a word declares UTF-8 (found by the fuzz target) come out
// as undeclared text, never as invalid UTF-8.
TEST(EncodedWordsTest, InvalidBytesDeclaredUtf8ComeOutAsUtf8) {
    // The word decodes to the bytes FA AA AA AA A9, and FA can start no UTF-8 character.
    const std::string decoded = DecodeEncodedWords("=?UTF8?B?+qqqqqk?=", &MimeCharsetToUtf8);
    EXPECT_TRUE(IsValidUtf8(decoded)) << decoded;
    EXPECT_EQ(decoded, UndeclaredTextToUtf8(DecodeBWord("+qqqqqk")));
}

TEST(EncodedWordsTest, CharsetNamesTriedUnderGlibcsSpellings) {
    const struct {
        const char* name;
        const char* iconvName;
    } cases[] = {
        {"mac-iceland", "MAC-IS"},        {"x-mac-roman", "MACINTOSH"},
        {"ks_c_5601-1987", "CP949"},      {"iso-8859-8-i", "ISO-8859-8"},
        {"ibm-5348_P100-1997", "CP1252"}, {"windows-874-2000", "windows-874"},
        {"unicode-1-1-utf-7", "UTF-7"},   {"x-sjis", "sjis"},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> names = IconvCharsetNames(c.name);
        // The expected spelling only has to be among the candidates, at whatever place. Converting
        // "a" on the next line then shows that the system's iconv accepts one of them.
        EXPECT_NE(std::find(names.begin(), names.end(), c.iconvName), names.end()) << c.name;
        EXPECT_TRUE(MimeCharsetToUtf8(c.name, "a").has_value()) << c.name;
    }
    // A name that needs no translation is tried first as it was given.
    EXPECT_EQ(IconvCharsetNames("utf-8").front(), "utf-8");
    EXPECT_TRUE(IconvCharsetNames("").empty());
    // An unknown charset gives no value at all, which differs from a bad byte in a known charset:
    // that one is replaced and the conversion succeeds.
    EXPECT_FALSE(MimeCharsetToUtf8("no-such-charset", "a").has_value());
    // A byte outside the charset is shown as the replacement character, the rest kept.
    EXPECT_EQ(MimeCharsetToUtf8("utf-8",
                                "a\xFF"
                                "b"),
              "a\xEF\xBF\xBD"
              "b");
}

// The refused sequences have plausible lead and continuation bytes, so looking at byte patterns
// alone is not enough. C0 AF would be "/" in two bytes, ED A0 80 is U+D800, and F4 90 80 80 is
// U+110000, one past the last code point.
TEST(EncodedWordsTest, Utf8CheckedStrictly) {
    EXPECT_TRUE(IsValidUtf8("J\xC3\xB6rg \xF0\x9F\x98\x80"));
    EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));          // overlong
    EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));      // surrogate
    EXPECT_FALSE(IsValidUtf8("\xE3\x81"));          // cut short
    EXPECT_FALSE(IsValidUtf8("\xF4\x90\x80\x80"));  // beyond U+10FFFF
}

// The raw values of the fields that needed decoding are kept beside the texts, bounded, so
// that they can be read again; plain ones need none.
TEST(EncodedWordsTest, RawValuesKeptForFieldsThatNeededDecoding) {
    // The é at the end is what makes the Date need decoding. With the blank after the colon its
    // value is 3003 bytes long, and the kept copy has exactly the length of the bound.
    const SHeaderFields fields = ParseHeaderFields(
        "From: ann@example.org\r\nSubject: =?UTF-8?B?SGVsbG8=?=\r\n =?UTF-8?B?IHdvcmxk?=\r\n"
        "Date: " +
        std::string(3000, 'x') + "\xC3\xA9\r\n");
    EXPECT_EQ(fields.strRawFrom, "");
    // The raw value keeps the blank after the colon and the fold, but not the line end that closes
    // the field.
    EXPECT_EQ(fields.strRawSubject, " =?UTF-8?B?SGVsbG8=?=\r\n =?UTF-8?B?IHdvcmxk?=");
    EXPECT_EQ(fields.strRawDate.size(), MAX_HEADER_FIELD_BYTES);
    EXPECT_FALSE(fields.bUndecoded);
    // Reading the kept value again gives the same text as parsing the whole field would.
    EXPECT_EQ(DecodedRawValue(fields.strRawSubject), "Hello world");
    EXPECT_EQ(DecodedRawValue(" plain\r\n"), "plain");
}

}  // namespace
