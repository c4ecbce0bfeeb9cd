// SPDX-License-Identifier: GPL-3.0-or-later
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

TEST(MailEntryTest, EachTextIsBoundedAndCutAtACharacter) {
    // What a hostile server sends: a subject of 2 MiB, a sender of two-byte characters whose
    // cut falls inside one, a date of four-byte characters.
    const std::string subject(2u * 1024u * 1024u, 's');
    std::string from = "x";
    while (from.size() < 3 * MAX_ENTRY_TEXT_BYTES) {
        from += "\xC3\xA9";
    }
    std::string date;
    while (date.size() < 2 * MAX_ENTRY_TEXT_BYTES) {
        date += "\xF0\x9F\x93\xAC";
    }
    CMailEntry entry;
    entry.Set(from, subject, date, 7);

    EXPECT_EQ(entry.m_strSubject, subject.substr(0, MAX_ENTRY_TEXT_BYTES));
    EXPECT_LE(entry.m_strSubject.capacity(), 2 * MAX_ENTRY_TEXT_BYTES);
    EXPECT_EQ(entry.m_strFrom, from.substr(0, MAX_ENTRY_TEXT_BYTES - 1));
    EXPECT_EQ(entry.m_strDate, date.substr(0, MAX_ENTRY_TEXT_BYTES));
    EXPECT_EQ(entry.m_dwSize, 7u);

    // The same long header gives the same entry, so the message is still recognised.
    CMailEntry again;
    again.Set(from, subject, date, 9);
    EXPECT_TRUE(entry == again);

    CMailEntry shorter;
    shorter.Set("a", "b", "c", 1);
    EXPECT_EQ(shorter.m_strSubject, "b");
    EXPECT_EQ(CutAtCharacterBoundary(std::string(5, 'q'), 5), "qqqqq");
    EXPECT_EQ(CutAtCharacterBoundary("ab\xE2\x82\xAC", 4), "ab");
    // Not UTF-8 at all: cut at most three bytes early.
    EXPECT_EQ(CutAtCharacterBoundary(std::string(10, '\x80'), 8), std::string(5, '\x80'));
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

TEST(MailArrayTest, CopiesShareTheEntriesUntilOneChanges) {
    CMailArray original;
    original.Append(Entry("ann", "s", "d", 10));
    original.Append(Entry("bob", "s", "d", 20));
    const CMailArray reader = original;
    EXPECT_TRUE(reader.SharesEntriesWith(original));
    EXPECT_EQ(&reader.At(0), &original.At(0));

    // Each way of changing leaves every other copy as it was.
    CMailArray changed = original;
    changed.ElementAt(0).m_bNew = true;
    CMailArray appended = original;
    appended.Append(Entry("cid", "s", "d", 30));
    CMailArray removed = original;
    removed.RemoveAt(0);
    CMailArray cleared = original;
    cleared.RemoveAll();

    EXPECT_FALSE(changed.SharesEntriesWith(original));
    EXPECT_TRUE(changed.At(0).m_bNew);
    EXPECT_EQ(appended.GetSize(), 3u);
    EXPECT_EQ(removed.At(0).m_strFrom, "bob");
    EXPECT_EQ(cleared.GetSize(), 0u);
    for (const CMailArray* unchanged : {static_cast<const CMailArray*>(&original), &reader}) {
        ASSERT_EQ(unchanged->GetSize(), 2u);
        EXPECT_FALSE(unchanged->At(0).m_bNew);
        EXPECT_EQ(unchanged->At(0).m_strFrom, "ann");
        EXPECT_EQ(unchanged->At(1).m_strFrom, "bob");
    }
    EXPECT_TRUE(reader.SharesEntriesWith(original));
    EXPECT_THROW(cleared.At(0), std::out_of_range);
}

}  // namespace
