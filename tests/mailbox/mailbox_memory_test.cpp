// SPDX-License-Identifier: GPL-3.0-or-later
// The memory of the mailbox: marking everything seen never waits on the store, which
// another process may hold, and the store catches up once it is free.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "mailbox/mailbox_memory.h"
#include "support/temp_dir.h"
#include "support/wait_limit.h"

namespace {

const SMailboxAccount ACCOUNT{"Settings", "pop.example.org", 110, "ann"};

SStoredMailbox OneUnseenRow() {
    SStoredMailbox mailbox;
    mailbox.bHasUids = true;
    CMailEntry entry;
    entry.Set("bob@example.org", "Hello", "Mon, 1 Jan 2024 10:00:00 +0000", 120);
    entry.m_strUid = "uid-1";
    entry.m_bUnseen = true;
    mailbox.mails.Append(entry);
    return mailbox;
}

// Whether the store's one row is marked seen, as a fresh connection reads it.
bool SeenOnDisk(const std::string& path) {
    CMailboxStore reader;
    std::string reason;
    SStoredMailbox mailbox;
    return reader.Open(path, MAILBOX_STORE_BUSY_MS, reason) && reader.Load(mailbox, reason) &&
           mailbox.mails.GetSize() == 1 && !mailbox.mails.At(0).m_bUnseen;
}

TEST(MailboxMemoryTest, MarkAllSeenReturnsWhileAnotherProcessHoldsTheStoreAndWritesItAfter) {
    CTempDir dir;
    const std::string path =
        MailboxStorePath(dir.Path().string(), ACCOUNT.strSection, ACCOUNT.strServerName,
                         ACCOUNT.nPort, ACCOUNT.strUserName);
    CMailboxMemory memory(dir.Path().string());
    // The store waits as long as a test may: a caller that waited for it would still be
    // waiting when the holder lets go below.
    memory.SetFolder(dir.Path().string(), static_cast<int>(TEST_WAIT_LIMIT.count()) * 1000);
    memory.Prepare(ACCOUNT);
    memory.Commit(OneUnseenRow());
    ASSERT_FALSE(SeenOnDisk(path));

    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    std::atomic<bool> bReturned{false};
    std::thread marker([&] {
        memory.MarkAllSeen();
        bReturned.store(true);
    });
    const auto limit = std::chrono::steady_clock::now() + TEST_WAIT_LIMIT / 2;
    while (!bReturned.load() && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(bReturned.load()) << "MarkAllSeen waited for the store";
    // In memory at once.
    EXPECT_FALSE(memory.Known().mails.At(0).m_bUnseen);

    sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    marker.join();
    const auto written = std::chrono::steady_clock::now() + TEST_WAIT_LIMIT;
    while (!SeenOnDisk(path) && std::chrono::steady_clock::now() < written) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(SeenOnDisk(path));
    EXPECT_EQ(memory.TakeNotice(), "");
}

}  // namespace
