#include "mail/mail_entry.h"

#include <gtest/gtest.h>

#include <string>

namespace {

CMailEntry Entry(std::string from, std::string subject, std::string date, std::uint32_t size) {
    CMailEntry entry;
    entry.Set(std::move(from), std::move(subject), std::move(date), size);
    return entry;
}

TEST(MailEntryTest, SetAndGetCarryAllFourFields) {
    const CMailEntry entry = Entry("ann@example.org", "Hello", "Mon, 1 Jan 2024", 1532);
    std::string from, subject, date;
    std::uint32_t size = 0;
    entry.Get(from, subject, date, size);
    EXPECT_EQ(from, "ann@example.org");
    EXPECT_EQ(subject, "Hello");
    EXPECT_EQ(date, "Mon, 1 Jan 2024");
    EXPECT_EQ(size, 1532u);
}

CMailEntry WithUid(CMailEntry entry, std::string uid) {
    entry.m_strUid = std::move(uid);
    return entry;
}

// Two look-alike messages are two messages once the server has named them; without ids on
// both sides the texts decide, as before.
TEST(MailEntryTest, TheSameMessageIsDecidedByIdsWhenBothHaveOne) {
    const CMailEntry look = Entry("ann", "Re: plan", "Mon", 100);
    const CMailEntry other = Entry("bob", "Lunch", "Tue", 100);
    struct SCase {
        CMailEntry a;
        CMailEntry b;
        bool same;
    };
    const SCase cases[] = {
        {WithUid(look, "u1"), WithUid(look, "u1"), true},
        {WithUid(look, "u1"), WithUid(look, "u2"), false},  // look alike, two messages
        {WithUid(look, "u1"), WithUid(other, "u1"), true},  // the id names the message
        {WithUid(look, "u1"), look, true},                  // one side unknown: the texts
        {look, WithUid(other, "u1"), false},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(c.a.IsSameMessage(c.b), c.same) << c.a.m_strUid << " / " << c.b.m_strUid;
    }
}

TEST(MailEntryTest, IdentityIsTheThreeTextsByteForByte) {
    const CMailEntry base = Entry("ann", "Re: plan", "Mon", 100);
    struct SCase {
        CMailEntry other;
        bool same;
    };
    const SCase cases[] = {
        {Entry("ann", "Re: plan", "Mon", 100), true},
        {Entry("ann", "Re: plan", "Mon", 9999), true},   // the size is not part of identity
        {Entry("ann", "RE: plan", "Mon", 100), false},   // letter case counts
        {Entry("ann ", "Re: plan", "Mon", 100), false},  // no trimming
        {Entry("bob", "Re: plan", "Mon", 100), false},
        {Entry("ann", "Re: plan", "Tue", 100), false},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(base == c.other, c.same) << c.other.m_strFrom << "|" << c.other.m_strSubject;
    }
    EXPECT_TRUE(CMailEntry() == CMailEntry());
}

TEST(MailArrayTest, RemoveAtShiftsLaterEntriesDown) {
    CMailArray array;
    for (int i = 0; i < 5; ++i) {
        array.Append(Entry("from" + std::to_string(i), "s", "d", 0));
    }
    array.RemoveAt(2);
    ASSERT_EQ(array.GetSize(), 4u);
    EXPECT_EQ(array.GetAt(2).m_strFrom, "from3");
    EXPECT_EQ(array.GetAt(3).m_strFrom, "from4");

    array.RemoveAt(1, 10);  // a count past the end removes what there is
    ASSERT_EQ(array.GetSize(), 1u);
    array.RemoveAt(5);  // past the end: nothing
    EXPECT_EQ(array.GetSize(), 1u);
    array.RemoveAll();
    EXPECT_EQ(array.GetSize(), 0u);
}

TEST(MailArrayTest, GetAtReturnsACopyWhileElementAtChangesInPlace) {
    CMailArray array;
    array.Append(Entry("ann", "s", "d", 10));
    CMailEntry copy = array.GetAt(0);
    copy.m_strFrom = "changed";
    EXPECT_EQ(array.GetAt(0).m_strFrom, "ann");

    array.ElementAt(0).m_dwSize = 1200;
    EXPECT_EQ(array.GetAt(0).m_dwSize, 1200u);
}

}  // namespace
