// SPDX-License-Identifier: GPL-3.0-or-later
// The mailbox store on disk: a save writes only what changed when the file holds what this
// connection last read or wrote, and the whole listing when another process wrote meanwhile;
// either way the file then holds exactly the saved mailbox.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "mailbox/mailbox_store.h"
#include "settings/file_helpers.h"
#include "support/temp_dir.h"

namespace {

// The name decides the fields, so two rows of one name are equal and whole mailboxes can be
// compared. The size is 100 plus the length of the name: "a" gives 101, "message10" gives 109. The
// upgrade test below writes the row for "a" by hand in SQL, so a change of these values has to be
// made there too.
CMailEntry Row(const std::string& name, bool bUnseen = false) {
    CMailEntry entry;
    entry.Set(name + "@example.org", "About " + name, "Mon, 1 Jan 2024 10:00:00 +0000",
              static_cast<std::uint32_t>(100 + name.size()));
    entry.m_strUid = "uid-" + name;
    entry.m_nFirstSeen = 1700000000;
    entry.m_bAnnounced = true;
    entry.m_bUnseen = bUnseen;
    return entry;
}

// Rows stand in the order of the names, and the tests compare that order too. The octet count is a
// number of its own, not the sum of the row sizes.
SStoredMailbox Mailbox(const std::vector<std::string>& names, std::uint64_t octets = 1) {
    SStoredMailbox mailbox;
    mailbox.bHasUids = true;
    mailbox.qwOctets = octets;
    for (const std::string& name : names) {
        mailbox.mails.Append(Row(name));
    }
    return mailbox;
}

// The rows as text, one a line, every stored field.
std::string Describe(const SStoredMailbox& mailbox) {
    // The octets and the mark for ids get a line of their own, so they are compared even when the
    // mailbox has no rows.
    std::string text = std::to_string(mailbox.qwOctets) + (mailbox.bHasUids ? " ids\n" : "\n");
    for (std::size_t i = 0; i < mailbox.mails.GetSize(); ++i) {
        const CMailEntry& e = mailbox.mails.At(i);
        // The pieces are joined as std::string, so a NUL inside a raw value is kept and compared.
        // A stored field missing here would go unnoticed by the tests that compare through
        // Describe.
        text += e.m_strUid + "|" + e.m_strFrom + "|" + e.m_strSubject + "|" + e.m_strDate + "|" +
                std::to_string(e.m_dwSize) + "|" + std::to_string(e.m_nFirstSeen) + "|" +
                (e.m_bAnnounced ? "a" : "-") + (e.m_bUnseen ? "u" : "s") + "|" + e.m_strRawFrom +
                "|" + e.m_strRawSubject + "|" + e.m_strRawDate +
                (e.m_bUndecoded ? "|undecoded" : "") + "\n";
    }
    return text;
}

// GoogleTest builds a new fixture for each test, so each has its own folder. Tests that put a file
// into "state" by hand create that folder first; the others leave it to Open.
class MailboxStoreTest : public testing::Test {
protected:
    std::string Path() const { return (m_dir.Path() / "state" / "store.sqlite").string(); }

    // What a fresh connection reads from the file.
    std::string OnDisk() {
        // A second connection reads the file, so what the store under test remembers cannot pass
        // for what it wrote. The checks are EXPECT because ASSERT returns without a value, which a
        // function returning a string does not allow.
        CMailboxStore reader;
        std::string reason;
        EXPECT_TRUE(reader.Open(Path(), MAILBOX_STORE_BUSY_MS, reason)) << reason;
        SStoredMailbox mailbox;
        EXPECT_TRUE(reader.Load(mailbox, reason)) << reason;
        return Describe(mailbox);
    }

    CTempDir m_dir;
};

// The state before is given as names, since its rows are plain; the state after is a whole
// mailbox, so that a case can also change octets, flags or sizes.
struct SSaveCase {
    const char* pszName;
    std::vector<std::string> before;
    SStoredMailbox after;
};

class StoreSaveTest : public MailboxStoreTest, public testing::WithParamInterface<SSaveCase> {};

TEST_P(StoreSaveTest, TheFileHoldsExactlyTheSavedMailbox) {
    CMailboxStore store;
    std::string reason;
    ASSERT_TRUE(store.Open(Path(), MAILBOX_STORE_BUSY_MS, reason)) << reason;
    ASSERT_TRUE(store.Save(Mailbox(GetParam().before), reason)) << reason;
    SStoredMailbox loaded;
    // After this the connection has read the file as well as written it, which is the state in
    // which a save may write the changes alone.
    ASSERT_TRUE(store.Load(loaded, reason)) << reason;
    ASSERT_TRUE(store.Save(GetParam().after, reason)) << reason;
    EXPECT_EQ(OnDisk(), Describe(GetParam().after));
}

// The mailbox comes by value, so the caller's own stays as it was. The index counts from zero and
// has to name an existing row.
SStoredMailbox WithChange(SStoredMailbox mailbox, std::size_t index, bool bUnseen,
                          std::uint32_t size) {
    mailbox.mails.ElementAt(index).m_bUnseen = bUnseen;
    mailbox.mails.ElementAt(index).m_dwSize = size;
    return mailbox;
}

// FirstRemoved makes the rows move up: from a, b, c to b, c the first place turns from a to b, the
// second from b to c, and the third goes. These names have one letter each, so the size stays 101
// and the change shows in the uid and the texts. Arrival raises the octets from 1 to 2 as well.
INSTANTIATE_TEST_SUITE_P(
    Changes, StoreSaveTest,
    testing::Values(SSaveCase{"Arrival", {"a", "b"}, Mailbox({"a", "b", "c"}, 2)},
                    SSaveCase{"LastRemoved", {"a", "b", "c"}, Mailbox({"a", "b"})},
                    SSaveCase{"FirstRemoved", {"a", "b", "c"}, Mailbox({"b", "c"})},
                    SSaveCase{
                        "FlagsAndSize", {"a", "b"}, WithChange(Mailbox({"a", "b"}), 1, true, 7)},
                    SSaveCase{"Emptied", {"a", "b"}, Mailbox({})},
                    SSaveCase{"FromEmpty", {}, Mailbox({"a"})}),
    [](const testing::TestParamInfo<SSaveCase>& each) { return each.param.pszName; });

TEST_F(MailboxStoreTest, ASaveAfterAnotherProcessWroteReplacesTheWholeListing) {
    CMailboxStore store;
    std::string reason;
    ASSERT_TRUE(store.Open(Path(), MAILBOX_STORE_BUSY_MS, reason)) << reason;
    ASSERT_TRUE(store.Save(Mailbox({"a", "b"}), reason)) << reason;

    // Another process lists a box it found changed.
    {
        CMailboxStore other;
        ASSERT_TRUE(other.Open(Path(), MAILBOX_STORE_BUSY_MS, reason)) << reason;
        // The row b keeps its place while x and y differ. A save that wrote just the difference
        // between a, b and a, b, c would put c into the third row and leave x in the first.
        ASSERT_TRUE(other.Save(Mailbox({"x", "b", "y"}), reason)) << reason;
    }
    // This connection still believes the file holds a and b.
    ASSERT_TRUE(store.Save(Mailbox({"a", "b", "c"}), reason)) << reason;
    EXPECT_EQ(OnDisk(), Describe(Mailbox({"a", "b", "c"})));
}

TEST_F(MailboxStoreTest, MarkingSeenIsKeptByTheNextSave) {
    CMailboxStore store;
    std::string reason;
    ASSERT_TRUE(store.Open(Path(), MAILBOX_STORE_BUSY_MS, reason)) << reason;
    SStoredMailbox unseen = Mailbox({"a", "b"});
    unseen.mails.ElementAt(0).m_bUnseen = true;
    ASSERT_TRUE(store.Save(unseen, reason)) << reason;
    // The file now has a as seen, while the store last saved it as unseen. If that save still
    // counted as the file's content, saving the same mailbox again would find no difference and
    // leave a seen.
    ASSERT_TRUE(store.MarkAllSeen(reason)) << reason;
    // The caller's own copy still says unseen: the file must follow the save, row by row.
    ASSERT_TRUE(store.Save(unseen, reason)) << reason;
    EXPECT_EQ(OnDisk(), Describe(unseen));
}

// The raw values beside the texts, and the mark of texts read without the decoding module,
// as a run without the module writes them; a change of either alone is written.
TEST_F(MailboxStoreTest, RawValuesAndTheUndecodedMarkAreKept) {
    SStoredMailbox mailbox = Mailbox({"a", "b"});
    CMailEntry& undecoded = mailbox.mails.ElementAt(1);
    undecoded.m_strSubject = "=?UTF-8?B?SGVsbG8=?= =?UTF-8?B?IHdvcmxk?=";
    undecoded.m_strRawSubject = " =?UTF-8?B?SGVsbG8=?=\r\n =?UTF-8?B?IHdvcmxk?=";
    // The sizeof counts the closing NUL, hence the minus 1; the NUL in the middle belongs to the
    // value, and a string built from the pointer alone would end there. The byte F6 before an r is
    // not valid UTF-8, so the store has to carry the value as bytes.
    const char rawFrom[] = " J\xF6rg \0<j@example.org>";
    undecoded.m_strRawFrom = std::string(rawFrom, sizeof rawFrom - 1);
    undecoded.m_bUndecoded = true;
    CMailboxStore store;
    std::string reason;
    ASSERT_TRUE(store.Open(Path(), MAILBOX_STORE_BUSY_MS, reason)) << reason;
    ASSERT_TRUE(store.Save(mailbox, reason)) << reason;
    EXPECT_EQ(OnDisk(), Describe(mailbox));

    // The raw values stay as they are, so the save has to notice the change by the text and the
    // mark.
    undecoded.m_strSubject = "Hello world";
    undecoded.m_bUndecoded = false;
    ASSERT_TRUE(store.Save(mailbox, reason)) << reason;
    EXPECT_EQ(OnDisk(), Describe(mailbox));
}

// A store of the schema before the raw values is read as it was and gains them.
TEST_F(MailboxStoreTest, AStoreWithoutRawValuesIsReadAndUpgraded) {
    std::filesystem::create_directories(m_dir.Path() / "state");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(Path().c_str(), &db), SQLITE_OK);
    // The casts are needed because a BLOB column converts nothing, and SQLite would keep the plain
    // literals as text. The row matches Row("a"), size 101 included; seen is the opposite of
    // m_bUnseen, so 1 stands for false there.
    ASSERT_EQ(
        sqlite3_exec(db,
                     "CREATE TABLE mailbox(id INTEGER PRIMARY KEY CHECK (id = 1),"
                     " octets INTEGER NOT NULL, has_uids INTEGER NOT NULL);"
                     "CREATE TABLE messages(position INTEGER PRIMARY KEY, uid BLOB NOT NULL,"
                     " sender BLOB NOT NULL, subject BLOB NOT NULL, date BLOB NOT NULL,"
                     " size INTEGER NOT NULL, first_seen INTEGER NOT NULL,"
                     " announced INTEGER NOT NULL, seen INTEGER NOT NULL);"
                     "INSERT INTO mailbox VALUES(1, 7, 1);"
                     "INSERT INTO messages VALUES(1, CAST('uid-a' AS BLOB),"
                     " CAST('a@example.org' AS BLOB), CAST('About a' AS BLOB),"
                     " CAST('Mon, 1 Jan 2024 10:00:00 +0000' AS BLOB), 101, 1700000000, 1, 1);"
                     "PRAGMA user_version = 1;",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);

    // Opening the old store for this read is what upgrades it, so the version is looked up
    // afterwards.
    EXPECT_EQ(OnDisk(), Describe(Mailbox({"a"}, 7)));
    ASSERT_EQ(sqlite3_open(Path().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* version = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &version, nullptr);
    ASSERT_EQ(sqlite3_step(version), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(version, 0), MAILBOX_STORE_SCHEMA);
    // The statement goes first: sqlite3_close refuses to close a connection that still has one.
    sqlite3_finalize(version);
    sqlite3_close(db);
}

// Names of the files set aside beside the store (not their journals).
std::vector<std::filesystem::path> SetAside(const std::filesystem::path& folder) {
    // A directory_iterator gives no fixed order, so callers either expect a single file or sort
    // what they read.
    std::vector<std::filesystem::path> aside;
    for (const auto& file : std::filesystem::directory_iterator(folder)) {
        const std::string name = file.path().filename().string();
        if (name.find(".corrupt-") != std::string::npos && !name.ends_with("-wal") &&
            !name.ends_with("-shm")) {
            aside.push_back(file.path());
        }
    }
    return aside;
}

std::string ReadBytes(const std::filesystem::path& path) {
    return ReadWholeFile(path);
}

// A way a file on disk can be spoilt.
struct SDamageCase {
    const char* name;
    std::function<void(const std::string& path)> spoil;
};

// A store of many messages, the log folded into the file, then spoilt.
void MakeLargeStore(const std::string& path) {
    CMailboxStore store;
    std::string reason;
    ASSERT_TRUE(store.Open(path, MAILBOX_STORE_BUSY_MS, reason)) << reason;
    std::vector<std::string> names;
    // The texts of 2000 rows come to about 166 KB, some forty pages of 4096 bytes, so the damage
    // done in the middle or by cutting at a third hits the messages and not the file's header.
    for (int i = 0; i < 2000; ++i) {
        names.push_back("message" + std::to_string(i));
    }
    ASSERT_TRUE(store.Save(Mailbox(names), reason)) << reason;
    SStoredMailbox loaded;
    // While pages are still in the log SQLite reads them from there, and damage to the file itself
    // could go unseen.
    store.Close();
    ASSERT_TRUE(store.Open(path, MAILBOX_STORE_BUSY_MS, reason)) << reason;
    ASSERT_TRUE(store.Load(loaded, reason)) << reason;  // folds the log in
}

// The order matters: DamageThatASaveRunsIntoIsSetAsideToo takes Truncated by its index, 1. SQLite
// itself opens an empty file as a new database, yet the test expects the store to set it aside
// like the others.
const SDamageCase DAMAGE_CASES[] = {
    {"APageZeroedInTheMiddle",
     [](const std::string& path) {
         const auto size = std::filesystem::file_size(path);
         // Opened for reading and writing, because writing alone would empty the file first.
         std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
         // Rounds half the size down to a multiple of 4096: 100000 gives 50000, then 12, then
         // 49152.
         file.seekp(static_cast<std::streamoff>(size / 2 / 4096 * 4096));
         const std::string zeros(4096, '\0');
         file.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
     }},
    {"Truncated",
     [](const std::string& path) {
         std::filesystem::resize_file(path, std::filesystem::file_size(path) / 3);
     }},
    {"Empty", [](const std::string& path) { std::filesystem::resize_file(path, 0); }},
    {"NoDatabase",
     [](const std::string& path) {
         std::ofstream(path, std::ios::binary | std::ios::trunc)
             << std::string(8192, 'x') << "the user's own text";
     }},
};

class StoreDamageTest : public MailboxStoreTest, public testing::WithParamInterface<SDamageCase> {};

TEST_P(StoreDamageTest, IsSetAsideUnderANameOfItsOwnAndAFreshStoreServes) {
    MakeLargeStore(Path());
    GetParam().spoil(Path());
    // Read before Open, which moves the file away and puts a fresh one under its name.
    const std::string spoilt = ReadBytes(Path());

    CMailboxStore store;
    std::string reason;
    // Open succeeds and still fills the reason: damage is reported to the caller, but it does not
    // keep the store from serving.
    ASSERT_TRUE(store.Open(Path(), MAILBOX_STORE_BUSY_MS, reason)) << reason;
    const std::vector<std::filesystem::path> aside = SetAside(m_dir.Path() / "state");
    ASSERT_EQ(aside.size(), 1u);
    // Told once, with the name the file has now.
    EXPECT_NE(reason.find("set aside as " + aside[0].string()), std::string::npos) << reason;
    EXPECT_EQ(ReadBytes(aside[0]), spoilt);
    SStoredMailbox loaded;
    ASSERT_TRUE(store.Load(loaded, reason)) << reason;
    EXPECT_EQ(loaded.mails.GetSize(), 0u);
    ASSERT_TRUE(store.Save(Mailbox({"a"}), reason)) << reason;
    store.Close();
    EXPECT_EQ(OnDisk(), Describe(Mailbox({"a"})));
    std::string again;
    ASSERT_TRUE(store.Open(Path(), MAILBOX_STORE_BUSY_MS, again)) << again;
    EXPECT_EQ(again, "");
}

INSTANTIATE_TEST_SUITE_P(Damages, StoreDamageTest, testing::ValuesIn(DAMAGE_CASES),
                         [](const testing::TestParamInfo<SDamageCase>& each) {
                             return std::string(each.param.name);
                         });

TEST_F(MailboxStoreTest, DamageThatASaveRunsIntoIsSetAsideToo) {
    MakeLargeStore(Path());
    CMailboxStore store;
    std::string reason;
    ASSERT_TRUE(store.Open(Path(), MAILBOX_STORE_BUSY_MS, reason)) << reason;
    // Spoilt while the store is open, as by a failing disk.
    DAMAGE_CASES[1].spoil(Path());
    // The failed save is not repeated in the fresh store. The caller learns from the reason what
    // was set aside and has to save again, which works without another Open.
    EXPECT_FALSE(store.Save(Mailbox({"a"}), reason));
    const std::vector<std::filesystem::path> aside = SetAside(m_dir.Path() / "state");
    ASSERT_EQ(aside.size(), 1u) << reason;
    EXPECT_NE(reason.find("set aside as " + aside[0].string()), std::string::npos) << reason;
    ASSERT_TRUE(store.Save(Mailbox({"a"}), reason)) << reason;
    EXPECT_EQ(OnDisk(), Describe(Mailbox({"a"})));
}

TEST_F(MailboxStoreTest, TwoStoresMeetingOneDamagedFileKeepItAndShareOneFreshStore) {
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        // Files set aside in earlier rounds would otherwise add up, and the count of one below
        // would fail.
        std::filesystem::remove_all(m_dir.Path() / "state");
        std::filesystem::create_directories(m_dir.Path() / "state");
        std::ofstream(Path(), std::ios::binary) << "damaged " << round;
        std::string reasons[2];
        bool opened[2] = {false, false};
        {
            CMailboxStore stores[2];
            std::thread other([&] { opened[1] = stores[1].Open(Path(), 5000, reasons[1]); });
            opened[0] = stores[0].Open(Path(), 5000, reasons[0]);
            // Joined before the first ASSERT: a failing one returns from the test, and destroying
            // a thread that is not joined ends the program.
            other.join();
            ASSERT_TRUE(opened[0]) << reasons[0];
            ASSERT_TRUE(opened[1]) << reasons[1];
            // One of them set the file aside; the other found the fresh store.
            EXPECT_NE(reasons[0].empty(), reasons[1].empty()) << reasons[0] << reasons[1];
            std::string reason;
            // One store writes and the other reads, which shows that both hold the same file; a
            // store still on the damaged one would not see a.
            ASSERT_TRUE(stores[0].Save(Mailbox({"a"}), reason)) << reason;
            SStoredMailbox loaded;
            ASSERT_TRUE(stores[1].Load(loaded, reason)) << reason;
            EXPECT_EQ(Describe(loaded), Describe(Mailbox({"a"})));
        }
        const std::vector<std::filesystem::path> aside = SetAside(m_dir.Path() / "state");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(ReadBytes(aside[0]), "damaged " + std::to_string(round));
    }
}

TEST_F(MailboxStoreTest, ASetAsideFileIsNeverReplaced) {
    std::filesystem::create_directories(m_dir.Path() / "state");
    // The same second and process twice: the second file takes a number.
    std::vector<std::string> contents;
    for (int i = 0; i < 3; ++i) {
        contents.push_back("damaged " + std::to_string(i));
        // From the second pass on, the damaged text goes over the fresh store of the pass before.
        // That store's log files do not belong to the new text, so they are removed first.
        std::filesystem::remove(Path() + "-wal");
        std::filesystem::remove(Path() + "-shm");
        std::ofstream(Path(), std::ios::binary | std::ios::trunc) << contents.back();
        CMailboxStore store;
        std::string reason;
        ASSERT_TRUE(store.Open(Path(), MAILBOX_STORE_BUSY_MS, reason)) << reason;
    }
    std::vector<std::string> kept;
    for (const std::filesystem::path& file : SetAside(m_dir.Path() / "state")) {
        kept.push_back(ReadBytes(file));
    }
    // The contents are in ascending order already, so sorting the kept ones is enough. If one file
    // had replaced another, fewer than three would be left.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, contents);
}

TEST_F(MailboxStoreTest, TheLockIsHeldByOneStoreAtATimeAndWaitsAreBounded) {
    CMailboxStore first;
    CMailboxStore second;
    std::string reason;
    ASSERT_TRUE(first.Open(Path(), MAILBOX_STORE_BUSY_MS, reason)) << reason;
    ASSERT_TRUE(second.Open(Path(), MAILBOX_STORE_BUSY_MS, reason)) << reason;
    ASSERT_EQ(first.Lock(0, reason), FILE_LOCK_TAKEN) << reason;
    // Both stores live in one thread of one process, so the lock has to tell stores apart and not
    // just processes. The call must come back busy after its short wait; an endless wait would
    // hang the test, as nothing else could release the first store.
    EXPECT_EQ(second.Lock(20, reason), FILE_LOCK_BUSY);
    EXPECT_NE(reason.find("in use by another check"), std::string::npos) << reason;
    // A store the other one replaced is opened afresh, not written under its old name.
    first.Unlock();
    EXPECT_EQ(second.Lock(0, reason), FILE_LOCK_TAKEN) << reason;
    second.Unlock();
}

}  // namespace
