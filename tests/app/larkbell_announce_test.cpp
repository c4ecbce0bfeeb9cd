// SPDX-License-Identifier: GPL-3.0-or-later
// New mail announced exactly once by the executable, whatever goes wrong around it: standard
// output that refuses the listing, checks started at once, a process killed mid-way, stores
// damaged or on a full disk, and a server that claims a huge count. Against a real POP3 server
// (Dovecot on loopback) or the scripted one, run as a user runs the program.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_lock.h"
#include "program_run.h"
#include "settings/file_helpers.h"
#include "support/dovecot_server.h"
#include "support/pop_scripts.h"
#include "support/scripted_pop_peer.h"
#include "support/temp_dir.h"

namespace {

using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

// Message `n`'s subject, as the listing shows it.
std::string Subject(int n) {
    return "note " + std::to_string(n);
}

std::string MessageText(int n) {
    return "From: Ann <ann@example.org>\nSubject: " + Subject(n) +
           "\nDate: Mon, 1 Jan 2024 08:00:00 +0000\n\nbody " + std::to_string(n) + "\n";
}

// How often each subject appears in the rows of `listings` ("index TAB from TAB subject ...").
std::map<std::string, int> SubjectCounts(const std::vector<std::string>& listings) {
    std::map<std::string, int> counts;
    for (const std::string& listing : listings) {
        std::size_t start = 0;
        while (start < listing.size()) {
            const std::size_t end = listing.find('\n', start);
            const std::string row = listing.substr(start, end - start);
            const std::size_t first = row.find('\t');
            const std::size_t second = row.find('\t', first + 1);
            if (first != std::string::npos && second != std::string::npos) {
                ++counts[row.substr(second + 1, row.find('\t', second + 1) - second - 1)];
            }
            start = end == std::string::npos ? listing.size() : end + 1;
        }
    }
    return counts;
}

// How often `part` occurs in `text`.
int Occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos;
         at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

struct SRun {
    int status;
    std::string out;
    std::string err;
};

// The program's settings and state folders, pointed at a server.
class CProgramFolders {
public:
    std::vector<std::string> Environment() const {
        return {"XDG_CONFIG_HOME=" + m_config.Path().string(),
                "XDG_STATE_HOME=" + m_state.Path().string(), "LARKBELL_KEY_FILE="};
    }
    std::filesystem::path StoreFolder() const { return m_state / "Rorivivaviz/Larkbell"; }

    // Starts `binary` (the program unless named) with `arguments`; the run's files go to a
    // folder of its own.
    std::unique_ptr<CProgramRun> Start(const std::vector<std::string>& arguments,
                                       const std::string& binary = LARKBELL_BINARY,
                                       const std::string& input = "") {
        const std::filesystem::path folder = m_files / std::to_string(m_nRuns++);
        std::filesystem::create_directories(folder);
        auto run = std::make_unique<CProgramRun>(binary, arguments, Environment(), folder, input);
        EXPECT_TRUE(run->Started());
        return run;
    }

    SRun Run(const std::vector<std::string>& arguments, const std::string& binary = LARKBELL_BINARY,
             const std::string& input = "") {
        std::unique_ptr<CProgramRun> run = Start(arguments, binary, input);
        const int status = run->Wait();
        return {status, run->Output(), run->Errors()};
    }

    void Set(const std::string& section, const std::string& name, const std::string& value) {
        const SRun run = Run({"--config", "set", section, name, value});
        ASSERT_EQ(run.status, 0) << run.err;
    }

    // The mailbox store the checks made (none: empty).
    std::filesystem::path StorePath() const {
        std::error_code error;
        for (const auto& file : std::filesystem::directory_iterator(StoreFolder(), error)) {
            if (file.path().extension() == ".sqlite") {
                return file.path();
            }
        }
        return {};
    }

    // The damaged stores set aside (not their journals).
    std::vector<std::filesystem::path> SetAside() const {
        std::vector<std::filesystem::path> aside;
        std::error_code error;
        for (const auto& file : std::filesystem::directory_iterator(StoreFolder(), error)) {
            const std::string name = file.path().filename().string();
            if (name.find(".corrupt-") != std::string::npos && !name.ends_with("-wal") &&
                !name.ends_with("-shm")) {
                aside.push_back(file.path());
            }
        }
        return aside;
    }

private:
    CTempDir m_config;
    CTempDir m_state;
    CTempDir m_files;
    int m_nRuns = 0;
};

class AnnounceTest : public testing::Test {
protected:
    void SetUp() override {
        if (CDovecotServer::Binary().empty()) {
            GTEST_SKIP() << "dovecot is not installed (scripts/deps.sh installs it)";
        }
        m_pServer = std::make_unique<CDovecotServer>();
        std::string error;
        ASSERT_TRUE(m_pServer->Start(error)) << error;
        m_folders.Set("POP", "Server Name", "127.0.0.1");
        m_folders.Set("POP", "Port", std::to_string(m_pServer->TlsPort()));
        m_folders.Set("POP", "Security", "2");
        m_folders.Set("POP", "CA File", m_pServer->CaFile().string());
        m_folders.Set("POP", "User Name", m_pServer->User());
        m_folders.Set("Notify", "Play Wave", "0");
        m_folders.Set("Notify", "Desktop Notification", "0");
        const SRun password =
            m_folders.Run({"--set-password"}, LARKBELL_BINARY, m_pServer->Password() + "\n");
        ASSERT_EQ(password.status, 0) << password.err;
    }

    // Puts messages `first` to `last` into the mailbox.
    void AddMessages(int first, int last) {
        for (int n = first; n <= last; ++n) {
            m_pServer->AddMessage(MessageText(n));
        }
    }

    // One `--check --new` to its end.
    SRun CheckNew() { return m_folders.Run({"--check", "--new"}); }

    // The subjects of messages `first` to `last`, each counted once.
    static std::map<std::string, int> Once(int first, int last) {
        std::map<std::string, int> counts;
        for (int n = first; n <= last; ++n) {
            counts[Subject(n)] = 1;
        }
        return counts;
    }

    // Two checks in a row, with the store unusable: each lists message `n` again and gives
    // one line naming the store, with `notice`.
    void ExpectAnnouncedAtEveryCheck(int n, const std::string& notice) {
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE("check " + std::to_string(i));
            const SRun run = CheckNew();
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(SubjectCounts({run.out}), Once(n, n));
            EXPECT_EQ(Occurrences(run.err, notice), 1) << run.err;
            EXPECT_EQ(Occurrences(run.err, "\n"), 2) << run.err;  // the notice and the status
            EXPECT_THAT(run.err, HasSubstr(m_folders.StorePath().string())) << run.err;
        }
    }

    CProgramFolders m_folders;
    std::unique_ptr<CDovecotServer> m_pServer;
};

// ---- Standard output that refuses the listing ----

class RefusedOutputTest : public AnnounceTest,
                          public testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(RefusedOutputTest, FailsTheCommandAndTheNextCheckListsWhatWasNotShown) {
    AddMessages(1, 2);
    std::vector<std::string> arguments = {"-c", "exec \"$0\" \"$@\" > /dev/full", LARKBELL_BINARY};
    arguments.insert(arguments.end(), GetParam().begin(), GetParam().end());
    const SRun refused = m_folders.Run(arguments, "/bin/sh");
    EXPECT_EQ(refused.status, 1);
    EXPECT_THAT(refused.err,
                HasSubstr("larkbell: standard output cannot be written: No space left on device"));

    const SRun next = CheckNew();
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_EQ(SubjectCounts({next.out}), Once(1, 2));
    EXPECT_EQ(CheckNew().out, "");
}

const std::vector<std::string> LISTING_COMMANDS[] = {
    {"--check", "--new"}, {"--check"}, {"--check", "--json"}, {"--watch"}};
const char* const LISTING_NAMES[] = {"New", "All", "Json", "Watch"};

INSTANTIATE_TEST_SUITE_P(Listings, RefusedOutputTest, testing::ValuesIn(LISTING_COMMANDS),
                         [](const testing::TestParamInfo<std::vector<std::string>>& each) {
                             return std::string(LISTING_NAMES[each.index]);
                         });

// ---- Checks at once ----

class ChecksAtOnceTest : public AnnounceTest, public testing::WithParamInterface<int> {};

TEST_P(ChecksAtOnceTest, AnnounceEachMessageOnceInAll) {
    constexpr int PER_ROUND = 40;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const int first = round * PER_ROUND + 1;
        AddMessages(first, first + PER_ROUND - 1);
        std::vector<std::unique_ptr<CProgramRun>> runs;
        for (int i = 0; i < GetParam(); ++i) {
            runs.push_back(m_folders.Start({"--check", "--new"}));
        }
        std::vector<std::string> listings;
        for (const std::unique_ptr<CProgramRun>& run : runs) {
            EXPECT_EQ(run->Wait(), 0) << run->Errors();
            EXPECT_THAT(run->Errors(), Not(HasSubstr("cannot remember")));
            listings.push_back(run->Output());
        }
        EXPECT_EQ(SubjectCounts(listings), Once(first, first + PER_ROUND - 1));
    }
}

INSTANTIATE_TEST_SUITE_P(Processes, ChecksAtOnceTest, testing::Values(2, 5),
                         [](const testing::TestParamInfo<int>& each) {
                             return std::to_string(each.param) + "Processes";
                         });

// ---- A process killed mid-way ----

// Where the check dies, and whether what it printed before was all the user got.
struct SKillCase {
    const char* name;
    const char* point;  // killed_check's point
    bool bListedAgain;  // the next check lists the messages again
};

class KilledCheckTest : public AnnounceTest, public testing::WithParamInterface<SKillCase> {};

TEST_P(KilledCheckTest, NeverLosesNewMailAndAnnouncesItOnceAfterANormalEnd) {
    AddMessages(1, 3);
    const SRun killed = m_folders.Run({GetParam().point, "--check", "--new"}, KILLED_CHECK_BINARY);
    ASSERT_EQ(killed.status, 128 + SIGKILL) << killed.err;
    const SRun next = CheckNew();
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_EQ(SubjectCounts({next.out}), GetParam().bListedAgain ? Once(1, 3) : Once(1, 0));
    // Announced at least once in all, and never again after a normal end.
    std::map<std::string, int> seen = SubjectCounts({killed.out, next.out});
    for (auto& [subject, count] : seen) {
        count = std::min(count, 1);
    }
    EXPECT_EQ(seen, Once(1, 3));
    EXPECT_EQ(CheckNew().out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Points, KilledCheckTest,
    testing::Values(SKillCase{"BeforeTheListing", "before-listing", true},
                    SKillCase{"AfterTheListingBeforeTheSave", "after-listing", true},
                    SKillCase{"AfterTheSave", "after-end", false}),
    [](const testing::TestParamInfo<SKillCase>& each) { return std::string(each.param.name); });

TEST_F(AnnounceTest, ACheckKilledWhileItWaitsForAnotherOneLosesNothing) {
    AddMessages(1, 3);
    ASSERT_EQ(CheckNew().status, 0);
    AddMessages(4, 5);
    // Another check deciding about the same mailbox: this one waits, and says so.
    CFileLock other;
    ASSERT_EQ(other.Lock(m_folders.StorePath().string() + ".lock", 0), FILE_LOCK_TAKEN);
    std::unique_ptr<CProgramRun> waiting = m_folders.Start({"--check", "--new", "--verbose"});
    ASSERT_TRUE(waiting->WaitForErrors("Waiting for Another Check of This Mailbox"));
    waiting->Signal(SIGKILL);
    EXPECT_EQ(waiting->Wait(), 128 + SIGKILL);
    EXPECT_EQ(waiting->Output(), "");
    other.Unlock();
    EXPECT_EQ(SubjectCounts({CheckNew().out}), Once(4, 5));
    EXPECT_EQ(CheckNew().out, "");
}

TEST_F(AnnounceTest, WithoutVerboseAWaitIsNotMentioned) {
    AddMessages(1, 1);
    ASSERT_EQ(CheckNew().status, 0);
    AddMessages(2, 2);
    CFileLock other;
    ASSERT_EQ(other.Lock(m_folders.StorePath().string() + ".lock", 0), FILE_LOCK_TAKEN);
    std::unique_ptr<CProgramRun> waiting = m_folders.Start({"--check", "--new"});
    // Let go while it waits: it goes on with the store.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    other.Unlock();
    EXPECT_EQ(waiting->Wait(), 0) << waiting->Errors();
    EXPECT_THAT(waiting->Errors(), Not(HasSubstr("Waiting")));
    EXPECT_THAT(waiting->Errors(), Not(HasSubstr("cannot remember")));
    EXPECT_EQ(SubjectCounts({waiting->Output()}), Once(2, 2));
    EXPECT_EQ(CheckNew().out, "");
}

TEST_F(AnnounceTest, AKillAtAnyMomentLosesNothing) {
    constexpr int PER_ROUND = 150;
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const int first = round * PER_ROUND + 1;
        AddMessages(first, first + PER_ROUND - 1);
        std::unique_ptr<CProgramRun> killed = m_folders.Start({"--check", "--new"});
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + 40 * round));
        killed->Signal(SIGKILL);
        killed->Wait();
        const SRun next = CheckNew();
        EXPECT_EQ(next.status, 0) << next.err;
        std::map<std::string, int> seen = SubjectCounts({killed->Output(), next.out});
        for (auto& [subject, count] : seen) {
            count = std::min(count, 1);
        }
        EXPECT_EQ(seen, Once(first, first + PER_ROUND - 1));
        EXPECT_EQ(CheckNew().out, "");
    }
}

// ---- Damaged stores ----

struct SDamageCase {
    const char* name;
    void (*spoil)(const std::filesystem::path& store);
};

void ZeroAPageInTheMiddle(const std::filesystem::path& store) {
    const auto pages = std::filesystem::file_size(store) / 4096;
    std::fstream file(store, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(pages / 2 * 4096));
    const std::string zeros(4096, '\0');
    file.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
}

const SDamageCase DAMAGE_CASES[] = {
    {"APageZeroedInTheMiddle", ZeroAPageInTheMiddle},
    {"Truncated",
     [](const std::filesystem::path& store) {
         std::filesystem::resize_file(store, std::filesystem::file_size(store) / 3);
     }},
    {"Empty", [](const std::filesystem::path& store) { std::filesystem::resize_file(store, 0); }},
    {"NoDatabase",
     [](const std::filesystem::path& store) {
         std::ofstream(store, std::ios::binary | std::ios::trunc) << std::string(9000, 'x');
     }},
};

class DamagedStoreTest : public AnnounceTest, public testing::WithParamInterface<SDamageCase> {};

TEST_P(DamagedStoreTest, IsToldOnceWithItsNewNameAndTheNextCheckAnnouncesNothingAgain) {
    constexpr int COUNT = 300;
    AddMessages(1, COUNT);
    ASSERT_EQ(CheckNew().status, 0);
    // A second check folds the log into the file, where the damage is done.
    ASSERT_EQ(CheckNew().out, "");
    const std::filesystem::path store = m_folders.StorePath();
    ASSERT_GT(std::filesystem::file_size(store), 3u * 4096u);
    GetParam().spoil(store);
    const std::string spoilt = ReadWholeFile(store);

    const SRun found = CheckNew();
    EXPECT_EQ(found.status, 0) << found.err;
    const std::vector<std::filesystem::path> aside = m_folders.SetAside();
    ASSERT_EQ(aside.size(), 1u) << found.err;
    EXPECT_EQ(Occurrences(found.err, "set aside as " + aside[0].string()), 1) << found.err;
    EXPECT_EQ(Occurrences(found.err, "\n"), 2) << found.err;  // the notice and the status
    EXPECT_EQ(ReadWholeFile(aside[0]), spoilt);
    // What was remembered is gone: the box is announced once more, then never again.
    EXPECT_EQ(SubjectCounts({found.out}), Once(1, COUNT));
    const SRun next = CheckNew();
    EXPECT_EQ(next.out, "");
    EXPECT_THAT(next.err, Not(HasSubstr("set aside")));
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedStoreTest, testing::ValuesIn(DAMAGE_CASES),
                         [](const testing::TestParamInfo<SDamageCase>& each) {
                             return std::string(each.param.name);
                         });

TEST_F(AnnounceTest, TwoChecksMeetingOneDamagedStoreKeepItAndShareAWorkingOne) {
    AddMessages(1, 20);
    ASSERT_EQ(CheckNew().status, 0);
    const std::filesystem::path store = m_folders.StorePath();
    std::filesystem::remove(store.string() + "-wal");
    std::filesystem::remove(store.string() + "-shm");
    WriteWholeFile(store, "not a database at all");
    std::unique_ptr<CProgramRun> first = m_folders.Start({"--check", "--new"});
    std::unique_ptr<CProgramRun> second = m_folders.Start({"--check", "--new"});
    EXPECT_EQ(first->Wait(), 0) << first->Errors();
    EXPECT_EQ(second->Wait(), 0) << second->Errors();
    const std::vector<std::filesystem::path> aside = m_folders.SetAside();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadWholeFile(aside[0]), "not a database at all");
    EXPECT_EQ(Occurrences(first->Errors() + second->Errors(), "set aside as"), 1);
    EXPECT_EQ(SubjectCounts({first->Output(), second->Output()}), Once(1, 20));
    EXPECT_EQ(CheckNew().out, "");
}

// ---- A store that cannot be written ----

// This test process in a mount namespace of its own, its mounts private; false where that is
// not allowed. The programs it starts see the same mounts.
bool OwnMountNamespace() {
    return ::unshare(CLONE_NEWNS) == 0 &&
           ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// Fills the file system of `folder` up to its last byte.
void FillUp(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    const std::string block(4096, 'f');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    // Whatever is left below a block.
    while (::write(fd, block.data(), 1) > 0) {
    }
    ::close(fd);
}

TEST_F(AnnounceTest, AFullDiskIsToldAtEveryCheckAndNothingIsLost) {
    if (!OwnMountNamespace()) {
        GTEST_SKIP() << "no mount namespace of its own here";
    }
    const std::filesystem::path state = m_folders.StoreFolder().parent_path().parent_path();
    ASSERT_EQ(::mount("tmpfs", state.c_str(), "tmpfs", 0, "size=1m,mode=0700"), 0);
    AddMessages(1, 2);
    ASSERT_EQ(SubjectCounts({CheckNew().out}), Once(1, 2));
    // The next check folds the log into the file: the disk then fills to its last byte.
    ASSERT_EQ(CheckNew().out, "");
    FillUp(state / "filler");
    AddMessages(3, 3);
    ExpectAnnouncedAtEveryCheck(3, "new mail will be announced again");
    std::filesystem::remove(state / "filler");
    const SRun room = CheckNew();
    EXPECT_EQ(SubjectCounts({room.out}), Once(3, 3));
    EXPECT_THAT(room.err, Not(HasSubstr("announced again")));
    EXPECT_EQ(CheckNew().out, "");
    ::umount2(state.c_str(), MNT_DETACH);
}

TEST_F(AnnounceTest, AReadOnlySharedMemoryFileIsToldAndNothingIsLost) {
    if (!OwnMountNamespace()) {
        GTEST_SKIP() << "no mount namespace of its own here";
    }
    AddMessages(1, 2);
    ASSERT_EQ(SubjectCounts({CheckNew().out}), Once(1, 2));
    const std::string shm = m_folders.StorePath().string() + "-shm";
    ASSERT_TRUE(std::filesystem::exists(shm));
    ASSERT_EQ(::mount(shm.c_str(), shm.c_str(), nullptr, MS_BIND, nullptr), 0);
    ASSERT_EQ(::mount(nullptr, shm.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr), 0);
    AddMessages(3, 3);
    ExpectAnnouncedAtEveryCheck(3, "new mail will be announced again");
    ::umount2(shm.c_str(), MNT_DETACH);
    EXPECT_EQ(SubjectCounts({CheckNew().out}), Once(3, 3));
    EXPECT_EQ(CheckNew().out, "");
}

// ---- A server that claims a huge count ----

// The conversation of a server that holds one message and says it holds `count`.
std::vector<SPeerStep> ClaimingServer(const std::string& count) {
    const STestMail mail = Mail('A');
    return std::vector<SPeerStep>{ServerSays("+OK ready\r\n")} +
           LoginScript("+OK " + count + " " + std::to_string(mail.dwSize) + "\r\n") +
           std::vector<SPeerStep>{ClientSends("UIDL"),    ServerSays("+OK\r\n1 uid-a\r\n.\r\n"),
                                  ClientSends("TOP 1 5"), ServerSays(TopReply(mail)),
                                  ClientSends("TOP 2 5"), ServerSays("-ERR no such message\r\n")} +
           QuitScript();
}

// The same server telling the truth: one message.
std::vector<SPeerStep> HonestServer() {
    const STestMail mail = Mail('A');
    return std::vector<SPeerStep>{ServerSays("+OK ready\r\n")} +
           LoginScript("+OK 1 " + std::to_string(mail.dwSize) + "\r\n") +
           std::vector<SPeerStep>{ClientSends("UIDL"),    ServerSays("+OK\r\n1 uid-a\r\n.\r\n"),
                                  ClientSends("TOP 1 5"), ServerSays(TopReply(mail)),
                                  ClientSends("LIST"),    ServerSays(ListReply({mail}))} +
           QuitScript();
}

class HugeCountTest : public testing::TestWithParam<const char*> {
protected:
    // One `--check` against `peer`, fresh settings and state; its peak memory in KiB.
    long PeakOfCheck(CScriptedPopPeer& peer, SRun& result) {
        CProgramFolders folders;
        folders.Set("POP", "Server Name", "127.0.0.1");
        folders.Set("POP", "Port", std::to_string(peer.Port()));
        folders.Set("POP", "Security", "0");
        folders.Set("POP", "User Name", TEST_USER);
        folders.Set("Notify", "Play Wave", "0");
        folders.Set("Notify", "Desktop Notification", "0");
        const SRun password =
            folders.Run({"--set-password"}, LARKBELL_BINARY, std::string(TEST_PASSWORD) + "\n");
        EXPECT_EQ(password.status, 0) << password.err;
        std::unique_ptr<CProgramRun> run = folders.Start({"--check"});
        result.status = run->Wait();
        result.out = run->Output();
        result.err = run->Errors();
        EXPECT_THAT(peer.Finish(), IsEmpty());
        return run->PeakKilobytes();
    }
};

TEST_P(HugeCountTest, EndsWithAnErrorInTheMemoryOfAOneMessageBox) {
    CScriptedPopPeer honest(HonestServer());
    SRun ordinary{};
    const long ordinaryPeak = PeakOfCheck(honest, ordinary);
    ASSERT_EQ(ordinary.status, 0) << ordinary.err;

    CScriptedPopPeer claiming(ClaimingServer(GetParam()));
    SRun claimed{};
    const long claimedPeak = PeakOfCheck(claiming, claimed);
    EXPECT_EQ(claimed.status, 1) << claimed.err;
    EXPECT_EQ(claimed.out, "");
    EXPECT_THAT(claimed.err, Not(IsEmpty()));
    ASSERT_GT(ordinaryPeak, 0);
    // A few MiB of room for what a check's allocations leave behind; a table sized by the
    // claim would take gigabytes.
    EXPECT_LT(claimedPeak, ordinaryPeak + 8 * 1024)
        << "KiB: " << claimedPeak << " against " << ordinaryPeak;
}

INSTANTIATE_TEST_SUITE_P(Counts, HugeCountTest, testing::Values("100000000", "100000000000"),
                         [](const testing::TestParamInfo<const char*>& each) {
                             return std::string(each.index == 0 ? "TenToTheEighth"
                                                                : "TenToTheEleventh");
                         });

}  // namespace
