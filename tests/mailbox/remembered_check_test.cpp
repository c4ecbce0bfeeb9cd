// SPDX-License-Identifier: GPL-3.0-or-later
// The check with a remembered mailbox against the scripted POP3 server: for each way a mailbox
// can change between consecutive checks, the commands the client sends (the peer's
// transcript) and what is announced; a restart in between; stores that cannot be used.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>

#include <filesystem>

#include "mailbox/mailbox_store.h"
#include "mailbox_fixture.h"
#include "platform/file_lock.h"
#include "res/string_ids.h"
#include "res/string_table.h"
#include "settings/file_helpers.h"

namespace {

using testing::ElementsAreArray;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::SizeIs;

// The server's mailbox at one check: messages named by letter (Mail), each with the id
// `uidPrefix` + letter, and whether the server answers UIDL.
struct SServerState {
    std::string strLetters;
    std::string strUidPrefix = "uid-";
    bool bUidl = true;
    // Every message of the same size, so that the octets of STAT cannot tell a change.
    bool bSameSizes = false;
};

std::vector<STestMail> MailsOf(const SServerState& state) {
    std::vector<STestMail> mails = Mails(state.strLetters);
    for (STestMail& mail : mails) {
        mail.dwSize = state.bSameSizes ? 1000 : mail.dwSize;
    }
    return mails;
}

std::string UidOf(const SServerState& state, std::size_t index) {
    return state.strUidPrefix + state.strLetters.substr(index, 1);
}

// The server's answer to one command after the login.
std::string Answer(const SServerState& state, const std::string& command) {
    const std::vector<STestMail> mails = MailsOf(state);
    const bool bHasNumber = command.find(' ') != std::string::npos;
    const std::size_t number = bHasNumber ? std::stoul(command.substr(command.find(' ') + 1)) : 0;
    if (command.starts_with("UIDL")) {
        if (!state.bUidl) {
            return "-ERR unknown command\r\n";
        }
        if (bHasNumber) {
            return "+OK " + std::to_string(number) + " " + UidOf(state, number - 1) + "\r\n";
        }
        std::string listing = "+OK\r\n";
        for (std::size_t i = 0; i < mails.size(); ++i) {
            listing += std::to_string(i + 1) + " " + UidOf(state, i) + "\r\n";
        }
        return listing + ".\r\n";
    }
    if (command.starts_with("TOP")) {
        return TopReply(mails.at(number - 1));
    }
    if (command == "LIST") {
        return ListReply(mails);
    }
    if (command.starts_with("LIST")) {
        return "+OK " + std::to_string(number) + " " + std::to_string(mails.at(number - 1).dwSize) +
               "\r\n";
    }
    if (command.starts_with("DELE")) {
        return "+OK marked\r\n";
    }
    if (command == "CAPA") {
        return "-ERR unknown command\r\n";
    }
    return "-ERR not in the script\r\n";
}

std::uint64_t Octets(const SServerState& state) {
    std::uint64_t octets = 0;
    for (const STestMail& mail : MailsOf(state)) {
        octets += mail.dwSize;
    }
    return octets;
}

// A conversation in which the client is expected to send `commands` between STAT and QUIT.
std::vector<SPeerStep> Conversation(const SServerState& state,
                                    const std::vector<std::string>& commands) {
    std::vector<SPeerStep> script = {
        ServerSays("+OK ready\r\n"),
        ClientSends("CAPA"),
        ServerSays("-ERR unknown command\r\n"),
        ClientSends(std::string("USER ") + TEST_USER),
        ServerSays("+OK\r\n"),
        ClientSends(std::string("PASS ") + TEST_PASSWORD),
        ServerSays("+OK logged in\r\n"),
        ClientSends("STAT"),
        ServerSays("+OK " + std::to_string(state.strLetters.size()) + " " +
                   std::to_string(Octets(state)) + "\r\n"),
    };
    for (const std::string& command : commands) {
        script.push_back(ClientSends(command));
        script.push_back(ServerSays(Answer(state, command)));
    }
    const bool bDeletes = std::any_of(commands.begin(), commands.end(),
                                      [](const std::string& c) { return c.starts_with("DELE"); });
    return script + (bDeletes ? AnsweredQuitScript() : QuitScript());
}

std::vector<std::string> Transcript(const std::vector<std::string>& commands) {
    std::vector<std::string> lines = {"CAPA", std::string("USER ") + TEST_USER,
                                      std::string("PASS ") + TEST_PASSWORD, "STAT"};
    lines.insert(lines.end(), commands.begin(), commands.end());
    lines.emplace_back("QUIT");
    return lines;
}

// One check of a case: the server's state, the commands after STAT, the letters announced
// (the rows marked new, notified once) and the letters the list shows.
struct SCheckStep {
    SServerState server;
    std::vector<std::string> commands;
    std::string strAnnounced;
    std::string strShown;
};

struct SChangeCase {
    const char* pszName;
    std::vector<SCheckStep> checks;
};

// The first check of every case: an unknown mailbox of A and B, all of it read and new.
SCheckStep FirstCheckOfAB(bool bSameSizes = false) {
    return {{"AB", "uid-", true, bSameSizes}, {"UIDL", "TOP 1 5", "TOP 2 5", "LIST"}, "AB", "AB"};
}

class RememberedCheckTest : public MailboxTest {
protected:
    RememberedCheckTest() {
        m_pSettings->m_bRememberSeenMail = true;
        m_pSettings->m_bSpeakerBeep = true;
    }

    // Runs one check against `step`'s server and compares transcript, announcement and list.
    void RunStep(const SCheckStep& step, const std::string& label) {
        SCOPED_TRACE(label);
        const std::vector<std::string>& commands = step.commands;
        CScriptedPopPeer peer(Conversation(step.server, commands), m_port);
        UsePeer(peer);
        const int beeps = m_ui.Beeps();
        EXPECT_EQ(Check(), static_cast<int>(step.server.strLetters.size()))
            << testing::PrintToString(m_journal.Entries()) << ReadWholeFile(m_dir / "request.log");
        EXPECT_THAT(peer.Finish(), IsEmpty());
        EXPECT_THAT(peer.ReceivedLines(), ElementsAreArray(Transcript(commands)));
        EXPECT_EQ(Letters(true), step.strAnnounced);
        EXPECT_EQ(m_ui.Beeps() - beeps, step.strAnnounced.empty() ? 0 : 1);
        EXPECT_EQ(Letters(false), step.strShown);
    }

    // The letters of the rows (only the new ones when `bNewOnly`).
    std::string Letters(bool bNewOnly) const {
        const CMailArray mails = m_pDoc->GetMails();
        std::string letters;
        for (std::size_t i = 0; i < mails.GetSize(); ++i) {
            if (!bNewOnly || mails.GetAt(i).m_bNew) {
                letters += mails.GetAt(i).m_strFrom.substr(0, 1);
            }
        }
        return letters;
    }

    // A new document on the same store, as a new run of the program has.
    void Restart() {
        m_pDoc = std::make_unique<CEmailDoc>(m_loop, m_hMainWnd, m_ui, m_starter, *m_pSession);
        m_pDoc->SetStoreFolder(StoreFolder(), m_nBusyMs);
        m_pDoc->OnNewDocument();
    }

    std::string StoreFolder() const { return (m_dir / "state").string(); }
    std::string StorePath() const {
        return MailboxStorePath(StoreFolder(), "Settings", "127.0.0.1", m_port.Port(), TEST_USER);
    }

    // One server address for every check, so that all of them use one store.
    CPeerPort m_port;
    int m_nBusyMs = MAILBOX_STORE_BUSY_MS;
};

class ChangeBetweenChecksTest : public RememberedCheckTest,
                                public testing::WithParamInterface<SChangeCase> {};

TEST_P(ChangeBetweenChecksTest, SendsOnlyWhatTheChangeNeedsAndAnnouncesOnlyTheNew) {
    const std::vector<SCheckStep>& checks = GetParam().checks;
    for (std::size_t i = 0; i < checks.size(); ++i) {
        RunStep(checks[i], "check " + std::to_string(i + 1));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ChangeBetweenChecksTest,
    testing::Values(
        SChangeCase{"Unchanged", {FirstCheckOfAB(), {{"AB"}, {"UIDL 2"}, "", "AB"}}},
        SChangeCase{"Arrival",
                    {FirstCheckOfAB(), {{"ABC"}, {"UIDL", "TOP 3 5", "LIST"}, "C", "ABC"}}},
        SChangeCase{"Deletion", {FirstCheckOfAB(), {{"B"}, {"UIDL"}, "", "B"}}},
        // Equal counts and octets: the last id tells, where counting alone saw nothing.
        SChangeCase{
            "DeletionAndArrival",
            {FirstCheckOfAB(true),
             {{"BC", "uid-", true, true}, {"UIDL 2", "UIDL", "TOP 2 5", "LIST"}, "C", "BC"}}},
        SChangeCase{"AllReplaced",
                    {FirstCheckOfAB(true),
                     {{"CD", "uid-", true, true},
                      {"UIDL 2", "UIDL", "TOP 1 5", "TOP 2 5", "LIST"},
                      "CD",
                      "CD"}}},
        // Equal counts, other octets: no need to ask for the last id.
        SChangeCase{"DeletionAndArrivalOfAnotherSize",
                    {FirstCheckOfAB(), {{"BC"}, {"UIDL", "TOP 2 5", "LIST"}, "C", "BC"}}},
        // A server that numbers a new message before the last one: the octets tell.
        SChangeCase{"ArrivalBeforeTheLast",
                    {{{"ABC"}, {"UIDL", "TOP 1 5", "TOP 2 5", "TOP 3 5", "LIST"}, "ABC", "ABC"},
                     {{"ADC"}, {"UIDL", "TOP 2 5", "LIST"}, "D", "ADC"}}},
        // Moving messages around is no new mail; the list follows the server's order.
        SChangeCase{"Reordering", {FirstCheckOfAB(), {{"BA"}, {"UIDL 2", "UIDL"}, "", "BA"}}},
        // New ids for the same messages: the headers show they are not new.
        SChangeCase{"LostIds",
                    {FirstCheckOfAB(),
                     {{"AB", "new-"}, {"UIDL 2", "UIDL", "TOP 1 5", "TOP 2 5", "LIST"}, "", "AB"},
                     {{"AB", "new-"}, {"UIDL 2"}, "", "AB"}}},
        // Without UIDL the listing check runs, against the remembered list.
        SChangeCase{
            "NoUidl",
            {{{"AB", "", false}, {"UIDL", "TOP 1 5", "TOP 2 5", "LIST"}, "AB", "AB"},
             {{"AB", "", false}, {"UIDL"}, "", "AB"},
             {{"ABC", "", false}, {"UIDL", "TOP 1 5", "TOP 2 5", "TOP 3 5", "LIST"}, "C", "ABC"}}},
        // A server that stops giving ids is checked by listing, with nothing old announced.
        SChangeCase{
            "IdsWithdrawn",
            {FirstCheckOfAB(),
             {{"ABC", "", false}, {"UIDL", "TOP 1 5", "TOP 2 5", "TOP 3 5", "LIST"}, "C", "ABC"}}}),
    [](const testing::TestParamInfo<SChangeCase>& each) { return each.param.pszName; });

TEST_F(RememberedCheckTest, AfterARestartNothingAnnouncedBeforeIsAnnouncedAgain) {
    RunStep(FirstCheckOfAB(), "first run");
    Restart();
    EXPECT_EQ(m_pDoc->GetMailCount(), 0);
    RunStep({{"AB"}, {"UIDL 2"}, "", "AB"}, "second run, unchanged");
    Restart();
    RunStep({{"ABC"}, {"UIDL", "TOP 3 5", "LIST"}, "C", "ABC"}, "third run, one arrival");
}

TEST_F(RememberedCheckTest, WhatAnotherProcessAnnouncedMeanwhileIsNotAnnouncedAgain) {
    RunStep(FirstCheckOfAB(), "the window");
    std::unique_ptr<CEmailDoc> window = std::move(m_pDoc);
    Restart();
    RunStep({{"ABC"}, {"UIDL", "TOP 3 5", "LIST"}, "C", "ABC"}, "a --check beside it");
    m_pDoc = std::move(window);
    RunStep({{"ABC"}, {"UIDL 3"}, "", "ABC"}, "the window again");
}

TEST_F(RememberedCheckTest, FewNewMessagesInALargeBoxTakeTheirSizesOneByOne) {
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnop";  // 42
    std::vector<std::string> first = {"UIDL"};
    for (std::size_t i = 1; i <= 41; ++i) {
        first.push_back("TOP " + std::to_string(i) + " 5");
    }
    first.emplace_back("LIST");
    RunStep({{letters.substr(0, 41)}, first, letters.substr(0, 41), letters.substr(0, 41)},
            "41 messages");
    RunStep({{letters}, {"UIDL", "TOP 42 5", "LIST 42"}, "p", letters}, "one more");
    EXPECT_EQ(m_pDoc->GetMails().GetAt(41).m_dwSize, Mail('p').dwSize);
}

TEST_F(RememberedCheckTest, ClearingTheWindowForgetsNothingThatWasAnnounced) {
    RunStep(FirstCheckOfAB(), "first");
    m_pDoc->OnNewDocument();
    RunStep({{"AB"}, {"UIDL 2"}, "", "AB"}, "after the clear");
}

TEST_F(RememberedCheckTest, WithTheSettingOffNothingIsStoredAndEveryRunAnnouncesAll) {
    m_pSettings->m_bRememberSeenMail = false;
    const std::vector<std::string> all = {"TOP 1 5", "TOP 2 5", "LIST"};
    RunStep({{"AB"}, all, "AB", "AB"}, "first run");
    Restart();
    RunStep({{"AB"}, all, "AB", "AB"}, "second run");
    EXPECT_FALSE(std::filesystem::exists(StoreFolder()));
}

TEST_F(RememberedCheckTest, NewRowsAreUnseenUntilMarkedAndStaySoAcrossARestart) {
    RunStep(FirstCheckOfAB(), "first");
    EXPECT_EQ(m_pDoc->GetUnseenCount(), 2);
    m_pDoc->MarkAllSeen();
    RunStep({{"ABC"}, {"UIDL", "TOP 3 5", "LIST"}, "C", "ABC"}, "arrival");
    EXPECT_EQ(m_pDoc->GetUnseenCount(), 1);
    Restart();
    RunStep({{"ABC"}, {"UIDL 3"}, "", "ABC"}, "restart");
    EXPECT_EQ(m_pDoc->GetUnseenCount(), 1);
    EXPECT_TRUE(m_pDoc->GetMails().GetAt(2).m_bUnseen);
}

TEST_F(RememberedCheckTest, TheStoreAndItsFolderAreTheUsersAlone) {
    RunStep(FirstCheckOfAB(), "first");
    EXPECT_EQ(ModeOf(StorePath()), 0600);
    EXPECT_EQ(ModeOf(StoreFolder()), 0700);
    // The journal files, while the store is open.
    EXPECT_EQ(ModeOf(StorePath() + "-wal"), 0600);
    EXPECT_EQ(ModeOf(StorePath() + "-shm"), 0600);
}

// A file's bytes and the times of its last change, of content and of inode, to tell
// whether anything wrote to it.
struct SFileState {
    std::string strBytes;
    std::int64_t nModified = 0;
    std::int64_t nChanged = 0;
    bool operator==(const SFileState&) const = default;
};

std::int64_t Nanoseconds(const timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

SFileState StateOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return {ReadWholeFile(path), Nanoseconds(info.st_mtim), Nanoseconds(info.st_ctim)};
}

// A save ends in the log; the next check folds it into the file while it reads the store,
// so no opening after that reads a log back, and an unchanged check writes nothing at all.
TEST_F(RememberedCheckTest, TheNextCheckFoldsInTheLogAndAnUnchangedCheckWritesNothing) {
    RunStep(FirstCheckOfAB(), "first");
    EXPECT_GT(std::filesystem::file_size(StorePath() + "-wal"), 0u);

    Restart();
    RunStep({{"AB"}, {"UIDL 2"}, "", "AB"}, "unchanged, new run");
    EXPECT_EQ(std::filesystem::file_size(StorePath() + "-wal"), 0u);
    const SFileState store = StateOf(StorePath());
    const std::string log = ReadWholeFile(StorePath() + "-wal");
    Restart();
    RunStep({{"AB"}, {"UIDL 2"}, "", "AB"}, "unchanged, another run");
    RunStep({{"AB"}, {"UIDL 2"}, "", "AB"}, "unchanged, same run");
    EXPECT_TRUE(StateOf(StorePath()) == store);
    EXPECT_EQ(ReadWholeFile(StorePath() + "-wal"), log);

    RunStep({{"ABC"}, {"UIDL", "TOP 3 5", "LIST"}, "C", "ABC"}, "arrival");
    EXPECT_GT(std::filesystem::file_size(StorePath() + "-wal"), 0u);
    RunStep({{"ABC"}, {"UIDL 3"}, "", "ABC"}, "unchanged after the arrival");
    EXPECT_EQ(std::filesystem::file_size(StorePath() + "-wal"), 0u);
    EXPECT_NE(ReadWholeFile(StorePath()), store.strBytes);
}

// The boxes the user was shown that name the store.
std::vector<std::string> StoreNotices(const CJournal& journal) {
    std::vector<std::string> notices;
    for (const std::string& entry : journal.Entries()) {
        if (entry.starts_with("box:" + LoadString(IDS_ERR_STORE))) {
            notices.push_back(entry);
        }
    }
    return notices;
}

TEST_F(RememberedCheckTest, ADamagedStoreIsSetAsideOnceAndTheCheckRuns) {
    std::filesystem::create_directories(StoreFolder());
    WriteWholeFile(StorePath(), "this is not a database, but it is the user's file");

    RunStep(FirstCheckOfAB(), "damaged");
    RunStep({{"AB"}, {"UIDL 2"}, "", "AB"}, "the fresh store remembers");

    const std::vector<std::string> notices = StoreNotices(m_journal);
    ASSERT_THAT(notices, SizeIs(1));
    EXPECT_THAT(notices[0], HasSubstr("set aside"));
    std::vector<std::filesystem::path> aside;
    for (const auto& file : std::filesystem::directory_iterator(StoreFolder())) {
        if (file.path().string().find(".corrupt-") != std::string::npos &&
            !file.path().string().ends_with("-wal") && !file.path().string().ends_with("-shm")) {
            aside.push_back(file.path());
        }
    }
    ASSERT_THAT(aside, SizeIs(1));
    EXPECT_EQ(ReadWholeFile(aside[0]), "this is not a database, but it is the user's file");
}

// An open connection to the store for the test, closed with its scope.
class CStoreConnection {
public:
    explicit CStoreConnection(const std::string& path) { sqlite3_open(path.c_str(), &m_pDb); }
    ~CStoreConnection() { sqlite3_close(m_pDb); }
    CStoreConnection(const CStoreConnection&) = delete;
    CStoreConnection& operator=(const CStoreConnection&) = delete;
    int Run(const char* sql) { return sqlite3_exec(m_pDb, sql, nullptr, nullptr, nullptr); }
    int UserVersion() {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(m_pDb, "PRAGMA user_version", -1, &statement, nullptr);
        sqlite3_step(statement);
        const int version = sqlite3_column_int(statement, 0);
        sqlite3_finalize(statement);
        return version;
    }

private:
    sqlite3* m_pDb = nullptr;
};

// A run without the decoding module stored a subject as it came, with its raw value and the
// mark; the next run, with the module, reads it again: at once, without asking the server,
// and again after the window was cleared. Nothing is announced for it.
TEST_F(RememberedCheckTest, EntriesReadWithoutTheModuleAreReadAgainOnceItIsThere) {
    RunStep(FirstCheckOfAB(), "first");
    {
        CStoreConnection withoutModule(StorePath());
        ASSERT_EQ(withoutModule.Run(
                      "UPDATE messages SET"
                      " subject = CAST('=?UTF-8?B?SGVsbG8=?= =?UTF-8?B?IHdvcmxk?=' AS BLOB),"
                      " raw_subject = CAST(' =?UTF-8?B?SGVsbG8=?= =?UTF-8?B?IHdvcmxk?=' AS BLOB),"
                      " undecoded = 1 WHERE position = 1"),
                  SQLITE_OK);
    }
    Restart();
    RunStep({{"AB"}, {"UIDL 2"}, "", "AB"}, "with the module");
    EXPECT_EQ(m_pDoc->GetMails().GetAt(0).m_strSubject, "Hello world");
    EXPECT_FALSE(m_pDoc->GetMails().GetAt(0).m_bUndecoded);
    m_pDoc->OnNewDocument();
    RunStep({{"AB"}, {"UIDL 2"}, "", "AB"}, "after Clear Mail Window");
    EXPECT_EQ(m_pDoc->GetMails().GetAt(0).m_strSubject, "Hello world");
}

TEST_F(RememberedCheckTest, AStoreLockedByAnotherProcessLetsTheCheckRunOnMemory) {
    m_nBusyMs = 20;
    m_pDoc->SetStoreFolder(StoreFolder(), m_nBusyMs);
    RunStep(FirstCheckOfAB(), "first");

    CStoreConnection other(StorePath());
    ASSERT_EQ(other.Run("BEGIN EXCLUSIVE; DELETE FROM messages;"), SQLITE_OK);
    RunStep({{"ABC"}, {"UIDL", "TOP 3 5", "LIST"}, "C", "ABC"}, "locked");
    // What could not be written is still known to this run.
    RunStep({{"ABC"}, {"UIDL 3"}, "", "ABC"}, "still locked");
    EXPECT_THAT(StoreNotices(m_journal), SizeIs(1));
    ASSERT_EQ(other.Run("ROLLBACK"), SQLITE_OK);
}

TEST_F(RememberedCheckTest, ACheckWaitsForAnotherOnesDecisionAndPastTheTimeoutRunsOnMemory) {
    m_nBusyMs = 50;
    m_pDoc->SetStoreFolder(StoreFolder(), m_nBusyMs);
    RunStep(FirstCheckOfAB(), "first");
    // Another process deciding about the same mailbox, and not letting go.
    CFileLock other;
    ASSERT_EQ(other.Lock(MailboxStoreLockPath(StorePath()), 0), FILE_LOCK_TAKEN);
    m_frame.Clear();
    RunStep({{"ABC"}, {"UIDL", "TOP 3 5", "LIST"}, "C", "ABC"}, "locked");
    EXPECT_THAT(m_frame.Messages(), testing::Contains("Progress(IDS_PROGRESS_WAITING_STORE,95)"));
    const std::vector<std::string> notices = StoreNotices(m_journal);
    ASSERT_THAT(notices, SizeIs(1)) << testing::PrintToString(m_journal.Entries());
    EXPECT_THAT(notices[0], HasSubstr("in use by another check"));
    // The store was left alone: once free, a new run announces C there, once.
    other.Unlock();
    Restart();
    RunStep({{"ABC"}, {"UIDL", "TOP 3 5", "LIST"}, "C", "ABC"}, "a new run");
    Restart();
    RunStep({{"ABC"}, {"UIDL 3"}, "", "ABC"}, "and the next");
}

TEST_F(RememberedCheckTest, ANotificationTheDesktopDidNotTakeIsAnnouncedAgain) {
    m_pSettings->m_bDesktopNotification = true;
    m_ui.SetDesktopNotificationResult(false);
    RunStep(FirstCheckOfAB(), "not taken");
    RunStep({{"AB"}, {"UIDL 2"}, "AB", "AB"}, "again, and the server is asked nothing more");
    m_ui.SetDesktopNotificationResult(true);
    Restart();
    RunStep({{"AB"}, {"UIDL 2"}, "AB", "AB"}, "taken in a new run");
    RunStep({{"AB"}, {"UIDL 2"}, "", "AB"}, "then never again");
}

TEST_F(RememberedCheckTest, TheFirstTransferRuleStartsTheProgramForEveryNewMessage) {
    // The rule skips a backlog; a remembered mailbox has none, so what is new starts it.
    m_pSettings->m_bSpawnProgram = true;
    m_pSettings->m_bSpawnNotOnFirstTransfer = true;
    m_pSettings->m_strSpawnProgramFilename = "notify %n";
    RunStep(FirstCheckOfAB(), "first run");
    Restart();
    RunStep({{"AB"}, {"UIDL 2"}, "", "AB"}, "a new run finds nothing new");
    RunStep({{"ABC"}, {"UIDL", "TOP 3 5", "LIST"}, "C", "ABC"}, "and then C");
    EXPECT_THAT(m_starter.CommandLines(), testing::ElementsAre("notify 2", "notify 3"));
}

TEST_F(RememberedCheckTest, AStoreThatCannotBeWrittenIsToldOncePerRun) {
    RunStep(FirstCheckOfAB(), "first");
    // Another program makes the file refuse new rows; it can still be read.
    {
        CStoreConnection other(StorePath());
        ASSERT_EQ(other.Run("CREATE TRIGGER refuse BEFORE INSERT ON messages "
                            "BEGIN SELECT RAISE(FAIL, 'refused'); END;"),
                  SQLITE_OK);
    }
    RunStep({{"ABC"}, {"UIDL", "TOP 3 5", "LIST"}, "C", "ABC"}, "refused");
    // This run still knows C.
    RunStep({{"ABCD"}, {"UIDL", "TOP 4 5", "LIST"}, "D", "ABCD"}, "refused again");
    std::vector<std::string> notices = StoreNotices(m_journal);
    ASSERT_THAT(notices, SizeIs(1));
    EXPECT_THAT(notices[0], HasSubstr(StorePath() + " cannot be written"));
    EXPECT_THAT(notices[0], HasSubstr("new mail will be announced again"));
    // A new run: what could not be remembered is announced again, and said again.
    Restart();
    RunStep({{"ABCD"}, {"UIDL", "TOP 3 5", "TOP 4 5", "LIST"}, "CD", "ABCD"}, "a new run");
    EXPECT_THAT(StoreNotices(m_journal), SizeIs(2));
}

TEST_F(RememberedCheckTest, AStoreOfALaterVersionIsLeftAloneAndTheCheckRuns) {
    RunStep(FirstCheckOfAB(), "first");
    {
        CStoreConnection later(StorePath());
        ASSERT_EQ(later.Run("PRAGMA user_version = 7"), SQLITE_OK);
    }
    Restart();
    RunStep(FirstCheckOfAB(), "later schema");
    EXPECT_THAT(StoreNotices(m_journal), SizeIs(1));
    CStoreConnection later(StorePath());
    EXPECT_EQ(later.UserVersion(), 7);
}

// Deleting the selected row of a check of A B C by its id, the server meanwhile holding
// `server`: the commands after STAT, whether it was deleted, the rows left.
struct SDeleteCase {
    const char* pszName;
    SServerState server;
    std::vector<std::string> commands;
    int nResult = 0;
    std::string strRowsAfter;
};

class DeleteByIdTest : public RememberedCheckTest,
                       public testing::WithParamInterface<SDeleteCase> {};

TEST_P(DeleteByIdTest, FindsTheMessageByItsIdOrDeletesNothing) {
    const SDeleteCase& test = GetParam();
    RunStep({{"ABC"}, {"UIDL", "TOP 1 5", "TOP 2 5", "TOP 3 5", "LIST"}, "ABC", "ABC"}, "check");
    m_pDoc->SetSelection(1);
    m_ui.QueueDeleteDialogAnswer(IDYES);
    CScriptedPopPeer peer(Conversation(test.server, test.commands), m_port);
    UsePeer(peer);

    EXPECT_EQ(Delete(), test.nResult);

    EXPECT_THAT(peer.Finish(), IsEmpty());
    EXPECT_THAT(peer.ReceivedLines(), ElementsAreArray(Transcript(test.commands)));
    EXPECT_EQ(Letters(false), test.strRowsAfter);
    const bool bNotFound = test.nResult == 0;
    EXPECT_EQ(m_ui.MessageBoxes().size(), bNotFound ? 1u : 0u);
    if (bNotFound && !m_ui.MessageBoxes().empty()) {
        EXPECT_EQ(m_ui.MessageBoxes()[0].strText, LoadString(IDS_ERR_NOT_FOUND));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Servers, DeleteByIdTest,
    testing::Values(SDeleteCase{"SameNumber", {"ABC"}, {"UIDL 2", "DELE 2"}, 1, "AC"},
                    // A went elsewhere and D came: B is message 1 now.
                    SDeleteCase{"Renumbered", {"BCD"}, {"UIDL 2", "UIDL", "DELE 1"}, 1, "AC"},
                    SDeleteCase{"NumberedBeyondTheCount", {"B"}, {"UIDL", "DELE 1"}, 1, "AC"},
                    // B was deleted elsewhere and a message that looks the same took its place.
                    SDeleteCase{"Gone", {"ABC", "other-"}, {"UIDL 2", "UIDL"}, 0, "AC"},
                    // Without ids the content search of old runs.
                    SDeleteCase{
                        "NoUidl", {"ABC", "", false}, {"UIDL 2", "TOP 2 5", "DELE 2"}, 1, "AC"}),
    [](const testing::TestParamInfo<SDeleteCase>& each) { return each.param.pszName; });

TEST_F(RememberedCheckTest, ViewFetchesTheMessageItsIdNames) {
    RunStep({{"ABC"}, {"UIDL", "TOP 1 5", "TOP 2 5", "TOP 3 5", "LIST"}, "ABC", "ABC"}, "check");
    m_pDoc->SetSelection(2);
    const SServerState server{"BC"};
    std::vector<SPeerStep> script = Conversation(server, {"UIDL", "TOP 2 200"});
    CScriptedPopPeer peer(script, m_port);
    UsePeer(peer);

    EXPECT_EQ(View(), 1);

    EXPECT_THAT(peer.Finish(), IsEmpty());
    ASSERT_THAT(m_ui.QuickViews(), SizeIs(1));
    EXPECT_THAT(m_ui.QuickViews()[0].strHeader, HasSubstr("Subject C"));
}

}  // namespace
