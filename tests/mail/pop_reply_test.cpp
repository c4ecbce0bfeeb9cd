// SPDX-License-Identifier: GPL-3.0-or-later
#include "mail/pop_reply.h"

#include <gtest/gtest.h>

#include <QStringDecoder>

#include <cstdint>
#include <string>
#include <vector>

#include "mail/header_fields.h"

namespace {

// Checks the functions that turn raw POP3 replies into values: acceptance, message count, list
// sizes, and the sender, subject, date and size of a mail entry. The tests hand reply text, CR LF
// included, straight to a function and compare the result, so no socket or server takes part and
// no state passes from one test to the next. The larger tests loop over a table whose rows hold
// input and expected output, and print the row's name or text on failure. The number rules fixed
// by the decimal table come back in the STAT, LIST and header expectations, where large values
// saturate instead of wrapping.
TEST(PopReplyTest, AcceptanceIsExactlyPlusOkAtTheStart) {
    EXPECT_TRUE(IsReplyAccepted("+OK ready\r\n"));
    EXPECT_TRUE(IsReplyAccepted("+OK"));
    EXPECT_FALSE(IsReplyAccepted("+ok ready\r\n"));
    EXPECT_FALSE(IsReplyAccepted("-ERR no\r\n"));
    EXPECT_FALSE(IsReplyAccepted(" +OK\r\n"));
    EXPECT_FALSE(IsReplyAccepted("+O"));
    EXPECT_FALSE(IsReplyAccepted(""));
}

// Leading white space, CR and LF included, and a plus sign are skipped, then digits count up to
// the first other character. Text without digits gives 0, so a caller cannot tell it from a real
// zero.
TEST(PopReplyTest, LeadingDecimalConversion) {
    struct SCase {
        std::string text;
        std::uint32_t value;
    };
    // 4294967295 is the largest 32-bit value. One more must stay there, where plain arithmetic
    // would wrap to 0. The row of many zeros ending in 7 shows that the value decides about
    // saturation, not the number of digits.
    const SCase cases[] = {
        {"42", 42},
        {"  \t\r\n17 octets", 17},
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {"+8", 8},
        {"-5", 0},  // a negative count or size means nothing
        {"4294967295", 4294967295u},
        {"4294967296", 4294967295u},  // saturates
        {"99999999999999999999999999", 4294967295u},
        {"0000000000000000000000000007", 7},
    };
    for (const SCase& c : cases) {
        // The quotes make an empty text or leading white space visible in the failure message.
        EXPECT_EQ(LeadingDecimal(c.text), c.value) << '"' << c.text << '"';
    }
}

// The count is read at index 4, right behind "+OK ". With two spaces, index 4 holds a space and
// the result is 0, although LeadingDecimal alone would skip it. The result is a signed int, so
// 2147483648, which still fits 32 unsigned bits, is held at 2147483647 instead of turning
// negative.
TEST(PopReplyTest, MessageCountFromStat) {
    struct SCase {
        std::string reply;
        int count;
    };
    const SCase cases[] = {
        {"+OK 3 4213\r\n", 3},
        {"+OK 12\r\n", 12},
        {"+OK\r\n", 0},
        {"+OK", 0},
        {"+OK  5 100\r\n", 0},  // the number must start at index 4
        {"+OK 4294967296 1\r\n", 2147483647},
        {"+OK 2147483648 1\r\n", 2147483647},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(MessageCountFromStat(c.reply), c.count) << c.reply;
    }
}

// The terminator is CR LF, dot, CR LF, and it may be the whole text. A line of two dots is a
// stuffed content line, so it must not end the reply. A dot line without the line break before it
// does not count either.
TEST(PopReplyTest, MultiLineEndIsTheFiveCharacterTerminator) {
    EXPECT_TRUE(EndsWithMultiLineEnd("+OK\r\nx\r\n.\r\n"));
    EXPECT_TRUE(EndsWithMultiLineEnd("\r\n.\r\n"));
    EXPECT_FALSE(EndsWithMultiLineEnd("+OK\r\n.\r\n."));
    EXPECT_FALSE(EndsWithMultiLineEnd("+OK\r\n..\r\n"));
    EXPECT_FALSE(EndsWithMultiLineEnd(".\r\n"));
}

// One row: the reply, then the entry expected from it. The expected texts are UTF-8 whatever
// charset the reply uses, and size is the value after any addition or saturation.
struct SHeaderCase {
    const char* name;
    std::string reply;
    std::string from;
    std::string subject;
    std::string date;
    std::uint32_t size;
};

// "\tline 2\r\n" up to "\tline <last>\r\n": the continuation lines of a folded field.
std::string FoldedLines(int first, int last) {
    std::string text;
    for (int i = first; i <= last; ++i) {
        text += "\tline " + std::to_string(i) + "\r\n";
    }
    return text;
}

std::string UnfoldedLines(int last) {
    std::string text = "line 1";
    for (int i = 2; i <= last; ++i) {
        text += " line " + std::to_string(i);
    }
    return text;
}

// The size is the number on the +OK line, plus 10 when no Status field is present: 1532 becomes
// 1542, but stays 1532 with "Status: RO". The sum saturates too: 4294967290 + 10 would pass the
// 32-bit limit, so 4294967295 is expected.
TEST(PopReplyTest, EntryFromHeaderReply) {
    // A missing field gives its placeholder, while a field that is present but empty gives an
    // empty string. The first empty line ends the header section, so later lines never fill a
    // field. In the B encoding row the literal is split before "e" because a hex escape takes
    // every hex digit that follows, and "\x9Fe" would be read as one escape.
    const SHeaderCase cases[] = {
        {"all headers, size from the +OK line, no status line adds 10",
         "+OK 1532 octets\r\nFrom: ann@example.org\r\nSubject: Hello\r\nDate: Mon, 1 Jan "
         "2024\r\n\r\nbody\r\n.\r\n",
         "ann@example.org", "Hello", "Mon, 1 Jan 2024", 1542},
        {"a status line keeps the size", "+OK 1532 octets\r\nStatus: RO\r\nFrom: a\r\n\r\n.\r\n",
         "a", "No Subject", "No Date", 1532},
        {"+OK alone", "+OK\r\nFrom: a\r\n\r\n.\r\n", "a", "No Subject", "No Date", 10},
        {"+OK alone with status", "+OK\r\nStatus: R\r\n\r\n.\r\n", "No Author", "No Subject",
         "No Date", 0},
        {"missing headers get placeholders", "+OK\r\nX-Other: 1\r\n\r\n.\r\n", "No Author",
         "No Subject", "No Date", 10},
        {"an empty header section", "+OK\r\n\r\nFrom: body\r\n.\r\n", "No Author", "No Subject",
         "No Date", 10},
        {"empty value when the line ends at the colon", "+OK\r\nSubject:\r\n\r\n.\r\n", "No Author",
         "", "No Date", 10},
        {"no space after the colon", "+OK\r\nSubject:Hello\r\n\r\n.\r\n", "No Author", "Hello",
         "No Date", 10},
        {"names in any case", "+OK\r\nFROM: a\r\nsubject: b\r\ndAtE: c\r\n\r\n.\r\n", "a", "b", "c",
         10},
        {"white space before the colon", "+OK\r\nSubject : spaced\r\n\r\n.\r\n", "No Author",
         "spaced", "No Date", 10},
        {"a folded value is unfolded", "+OK\r\nSubject: first part\r\n second part\r\n\r\n.\r\n",
         "No Author", "first part second part", "No Date", 10},
        {"a subject folded over 20 lines",
         "+OK\r\nSubject: line 1\r\n" + FoldedLines(2, 20) + "From: a\r\n\r\n.\r\n", "a",
         UnfoldedLines(20), "No Date", 10},
        {"B encoding", "+OK\r\nSubject: =?UTF-8?B?R3LDvMOfZQ==?=\r\n\r\n.\r\n", "No Author",
         "Gr\xC3\xBC\xC3\x9F"
         "e",
         "No Date", 10},
        {"Q encoding with underscores, lower-case names",
         "+OK\r\nsubject: =?utf-8?q?Caf=C3=A9_cr=C3=A8me?=\r\n\r\n.\r\n", "No Author",
         "Caf\xC3\xA9 cr\xC3\xA8me", "No Date", 10},
        {"ISO-8859-1 sender, the address kept",
         "+OK\r\nFrom: =?ISO-8859-1?Q?J=F6rg_M=FCller?= <jm@example.org>\r\n\r\n.\r\n",
         "J\xC3\xB6rg M\xC3\xBCller <jm@example.org>", "No Subject", "No Date", 10},
        {"Windows-1252 quotes and the euro sign",
         "+OK\r\nSubject: =?windows-1252?Q?=93Price=94_=80_5?=\r\n\r\n.\r\n", "No Author",
         "\xE2\x80\x9CPrice\xE2\x80\x9D \xE2\x82\xAC 5", "No Date", 10},
        {"Shift_JIS", "+OK\r\nSubject: =?Shift_JIS?B?k/qWe4zq?=\r\n\r\n.\r\n", "No Author",
         "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "No Date", 10},
        {"adjacent encoded words join without their space",
         "+OK\r\nSubject: =?UTF-8?Q?a?= =?UTF-8?Q?b?= c\r\n\r\n.\r\n", "No Author", "ab c",
         "No Date", 10},
        {"an unknown charset keeps its ASCII text",
         "+OK\r\nSubject: =?x-no-such-charset?Q?plain_text?=\r\n\r\n.\r\n", "No Author",
         "plain text", "No Date", 10},
        {"undeclared 8-bit text: UTF-8 when valid", "+OK\r\nSubject: caf\xC3\xA9\r\n\r\n.\r\n",
         "No Author", "caf\xC3\xA9", "No Date", 10},
        {"undeclared 8-bit text: Latin-1 otherwise", "+OK\r\nFrom: J\xF6rg\r\n\r\n.\r\n",
         "J\xC3\xB6rg", "No Subject", "No Date", 10},
        {"a line break inside an encoded word becomes a space",
         "+OK\r\nSubject: =?UTF-8?Q?one=0D=0Atwo?=\r\n\r\n.\r\n", "No Author", "one  two",
         "No Date", 10},
        {"the first occurrence wins", "+OK\r\nFrom: first\r\nFrom: second\r\n\r\n.\r\n", "first",
         "No Subject", "No Date", 10},
        {"a body line that looks like a header is no header",
         "+OK\r\nX: 1\r\n\r\nSubject: in body\r\nDate: Tue, 2 Jan 2024\r\n.\r\n", "No Author",
         "No Subject", "No Date", 10},
        {"a header line that is no field is passed over",
         "+OK\r\nX: 1\r\nnot a field\r\nSubject: after\r\n\r\n.\r\n", "No Author", "after",
         "No Date", 10},
        {"a value may end at a lone LF", "+OK\r\nDate: Tue\nX: 1\r\n\r\n.\r\n", "No Author",
         "No Subject", "Tue", 10},
        {"dot-stuffed header lines are unstuffed",
         "+OK\r\nSubject: x\r\n..dots: y\r\nFrom: ..a\r\n\r\n..x\r\n.\r\n", "..a", "x", "No Date",
         10},
        {"a reply without terminator or empty line", "+OK\r\nFrom: a", "a", "No Subject", "No Date",
         10},
        {"a size estimate too large saturates", "+OK 4294967290\r\n\r\n.\r\n", "No Author",
         "No Subject", "No Date", 4294967295u},
    };
    for (const SHeaderCase& c : cases) {
        // The reply serves both as the part that holds the +OK line and as the whole text.
        // SizeEstimateComesFromTheFirstPartOnly covers the case where the two differ.
        const CMailEntry entry = EntryFromHeaderReply(c.reply, c.reply);
        EXPECT_EQ(entry.m_strFrom, c.from) << c.name;
        EXPECT_EQ(entry.m_strSubject, c.subject) << c.name;
        EXPECT_EQ(entry.m_strDate, c.date) << c.name;
        EXPECT_EQ(entry.m_dwSize, c.size) << c.name;
    }
}

TEST(PopReplyTest, ABrokenEncodedWordNeverBreaksTheEntry) {
    // Bad base64, a missing end, an unknown encoding: whatever the library makes of them, the
    // entry is valid UTF-8 without line breaks and keeps the readable text around them.
    const std::string replies[] = {
        "+OK\r\nSubject: ok =?UTF-8?B?R3LDvMO?= end\r\n\r\n.\r\n",
        "+OK\r\nSubject: ok =?UTF-8?Q?unterminated end\r\n\r\n.\r\n",
        "+OK\r\nSubject: ok =?UTF-8?X?abc?= end\r\n\r\n.\r\n",
        "+OK\r\nSubject: ok =?UTF-8?B?/w==?= end\r\n\r\n.\r\n",
    };
    for (const std::string& reply : replies) {
        const std::string subject = EntryFromHeaderReply(reply, reply).m_strSubject;
        // The expected prefix includes the space, so the gap between the readable text and the
        // damaged word must survive as well.
        EXPECT_TRUE(subject.starts_with("ok ")) << subject;
        EXPECT_TRUE(subject.ends_with("end")) << subject;
        EXPECT_EQ(subject.find_first_of("\r\n"), std::string::npos) << subject;
        QStringDecoder decoder(QStringDecoder::Utf8);
        // Qt decodes only when the result is converted to QString, so the declared type matters:
        // with auto nothing would be decoded and hasError would have nothing to report.
        const QString decoded = decoder(QByteArrayView(subject.data(), std::ssize(subject)));
        EXPECT_FALSE(decoder.hasError()) << subject;
    }
}

TEST(PopReplyTest, AHugeFieldIsCutAtACharacterBoundary) {
    // The single byte in front shifts every two-byte character to an odd offset, so a cut at an
    // even limit would fall inside a character. With a limit of 8, "x" and three characters make 7
    // bytes, and the eighth byte would be half a character.
    std::string subject = "x";
    for (std::size_t i = 0; i < MAX_HEADER_FIELD_BYTES; ++i) {
        subject += "\xC3\xA9";
    }
    const std::string reply = "+OK\r\nSubject: " + subject + "\r\n\r\n.\r\n";
    const std::string kept = EntryFromHeaderReply(reply, reply).m_strSubject;
    // One byte less than the limit is right only while MAX_HEADER_FIELD_BYTES is even. With an odd
    // limit the last character would fit exactly and this expectation would have to change.
    EXPECT_EQ(kept, subject.substr(0, MAX_HEADER_FIELD_BYTES - 1));
}

// The first part carries no number, which counts as 0, and without a Status field 10 is added. The
// 999 in the From line would show up in the size if the search ran on into the whole reply.
TEST(PopReplyTest, SizeEstimateComesFromTheFirstPartOnly) {
    const std::string first = "+OK\r\n";
    const std::string whole = first + "From: a 999\r\n\r\n.\r\n";
    EXPECT_EQ(EntryFromHeaderReply(first, whole).m_dwSize, 10u);
}

// The length of sizes matters as well as its values: it sets how many slots the function is given
// to fill.
struct SListCase {
    const char* name;
    std::string reply;
    std::vector<std::uint32_t> sizes;
};

// Slots are filled in line order, not by the message number in the line. In the last row the
// search for a space after "1" runs on into "2 7", so the first slot gets 7 and nothing is left
// for the second.
TEST(PopReplyTest, SizesFromListReply) {
    const SListCase cases[] = {
        {"two lines", "+OK 2 messages\r\n1 1200\r\n2 345\r\n.\r\n", {1200, 345}},
        {"fewer lines than slots leave 0",
         "+OK 2 messages\r\n1 1200\r\n2 345\r\n.\r\n",
         {1200, 345, 0}},
        {"surplus lines are ignored", "+OK\r\n1 10\r\n2 20\r\n3 30\r\n.\r\n", {10}},
        {"empty listing", "+OK\r\n.\r\n", {0, 0}},
        {"no LF at all", "+OK", {0}},
        {"a number too large saturates", "+OK\r\n1 99999999999\r\n.\r\n", {4294967295u}},
        {"a line without a number gives 0", "+OK\r\n1 x\r\n2 7\r\n.\r\n", {0, 7}},
        {"a line without a space borrows the next line's space",
         "+OK\r\n1\r\n2 7\r\n.\r\n",
         {7, 0}},
    };
    for (const SListCase& c : cases) {
        // The filler is a value no row expects, so a slot without a line passes only if the
        // function really writes 0 into it.
        std::vector<std::uint32_t> got(c.sizes.size(), 12345);
        SizesFromListReply(c.reply, got);
        EXPECT_EQ(got, c.sizes) << c.name;
    }
}

}  // namespace
