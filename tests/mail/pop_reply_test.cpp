#include "mail/pop_reply.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

TEST(PopReplyTest, AcceptanceIsExactlyPlusOkAtTheStart) {
    EXPECT_TRUE(IsReplyAccepted("+OK ready\r\n"));
    EXPECT_TRUE(IsReplyAccepted("+OK"));
    EXPECT_FALSE(IsReplyAccepted("+ok ready\r\n"));
    EXPECT_FALSE(IsReplyAccepted("-ERR no\r\n"));
    EXPECT_FALSE(IsReplyAccepted(" +OK\r\n"));
    EXPECT_FALSE(IsReplyAccepted("+O"));
    EXPECT_FALSE(IsReplyAccepted(""));
}

TEST(PopReplyTest, LeadingDecimalConversion) {
    struct SCase {
        std::string text;
        std::uint32_t value;
    };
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
        EXPECT_EQ(LeadingDecimal(c.text), c.value) << '"' << c.text << '"';
    }
}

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

TEST(PopReplyTest, MultiLineEndIsTheFiveCharacterTerminator) {
    EXPECT_TRUE(EndsWithMultiLineEnd("+OK\r\nx\r\n.\r\n"));
    EXPECT_TRUE(EndsWithMultiLineEnd("\r\n.\r\n"));
    EXPECT_FALSE(EndsWithMultiLineEnd("+OK\r\n.\r\n."));
    EXPECT_FALSE(EndsWithMultiLineEnd("+OK\r\n..\r\n"));
    EXPECT_FALSE(EndsWithMultiLineEnd(".\r\n"));
}

struct SHeaderCase {
    const char* name;
    std::string reply;
    std::string from;
    std::string subject;
    std::string date;
    std::uint32_t size;
};

TEST(PopReplyTest, EntryFromHeaderReply) {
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
        {"empty value when the line ends at the colon", "+OK\r\nSubject:\r\n\r\n.\r\n", "No Author",
         "", "No Date", 10},
        {"the character after the colon is skipped whatever it is",
         "+OK\r\nSubject:Hello\r\n\r\n.\r\n", "No Author", "ello", "No Date", 10},
        {"keys are case-sensitive", "+OK\r\nFROM: a\r\nfrom: b\r\n\r\n.\r\n", "No Author",
         "No Subject", "No Date", 10},
        {"a folded value keeps its first line",
         "+OK\r\nSubject: first part\r\n second part\r\n\r\n.\r\n", "No Author", "first part",
         "No Date", 10},
        {"encoded words stay as sent", "+OK\r\nSubject: =?UTF-8?B?SMOkbGxv?=\r\n\r\n.\r\n",
         "No Author", "=?UTF-8?B?SMOkbGxv?=", "No Date", 10},
        {"the first occurrence wins", "+OK\r\nFrom: first\r\nFrom: second\r\n\r\n.\r\n", "first",
         "No Subject", "No Date", 10},
        {"a key in the body counts when the header lacks it",
         "+OK\r\nX: 1\r\n\r\nSubject: in body\r\n.\r\n", "No Author", "in body", "No Date", 10},
        {"control characters and 8-bit bytes are kept",
         "+OK\r\nFrom: \x01\x7f\xe9t\xe9\r\n\r\n.\r\n", "\x01\x7f\xe9t\xe9", "No Subject",
         "No Date", 10},
        {"a value may end at a lone LF", "+OK\r\nDate: Tue\nX\r\n\r\n.\r\n", "No Author",
         "No Subject", "Tue", 10},
        {"dot-stuffed lines are left as they are", "+OK\r\nSubject: ..dots\r\n\r\n..x\r\n.\r\n",
         "No Author", "..dots", "No Date", 10},
        {"a key at the very end", "+OK\r\nFrom:", "", "No Subject", "No Date", 10},
        {"a size estimate too large saturates", "+OK 4294967290\r\n\r\n.\r\n", "No Author",
         "No Subject", "No Date", 4294967295u},
    };
    for (const SHeaderCase& c : cases) {
        const CMailEntry entry = EntryFromHeaderReply(c.reply, c.reply);
        EXPECT_EQ(entry.m_strFrom, c.from) << c.name;
        EXPECT_EQ(entry.m_strSubject, c.subject) << c.name;
        EXPECT_EQ(entry.m_strDate, c.date) << c.name;
        EXPECT_EQ(entry.m_dwSize, c.size) << c.name;
    }
}

TEST(PopReplyTest, SizeEstimateComesFromTheFirstPartOnly) {
    const std::string first = "+OK\r\n";
    const std::string whole = first + "From: a 999\r\n\r\n.\r\n";
    EXPECT_EQ(EntryFromHeaderReply(first, whole).m_dwSize, 10u);
}

struct SListCase {
    const char* name;
    std::string reply;
    std::vector<std::uint32_t> sizes;
};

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
        std::vector<std::uint32_t> got(c.sizes.size(), 12345);
        SizesFromListReply(c.reply, got);
        EXPECT_EQ(got, c.sizes) << c.name;
    }
}

}  // namespace
