// SPDX-License-Identifier: GPL-3.0-or-later
// The window-less program run in this process against the scripted POP3 server: what reaches
// standard output and standard error, the exit status, and what is left in the settings.
#include "shell/headless_app.h"

#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <ostream>
#include <thread>

#include "settings/key_phrase.h"
#include "settings/password_cipher.h"
#include "settings/qsettings_profile_store.h"
#include "settings/scoped_env.h"
#include "settings/settings.h"
#include "shell/config_command.h"
#include "shell/frame_fixture.h"
#include "support/private_system_bus.h"
#include "support/recording_program_starter.h"
#include "support/scripted_pop_peer.h"
#include "support/temp_dir.h"
#include "support/wait_limit.h"

namespace {

using testing::EndsWith;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::StartsWith;

// An output stream that another thread can wait on.
class CObservedStream : public std::ostream {
public:
    // The base is constructed before m_buffer, so it receives no more than the buffer's address
    // here. Nothing may be written to the stream until this constructor has finished.
    CObservedStream() : std::ostream(&m_buffer) {}

    std::string Text() const { return m_buffer.Text(); }
    // Blocks until the text holds `part`; the test fails, naming it, when it never comes.
    void WaitFor(const std::string& part) { m_buffer.WaitFor(part); }

private:
    // No put area is set, so a single character arrives through overflow and a block through
    // xsputn, and both end under the mutex. Text is therefore visible to a waiting thread as soon
    // as it is written, without a flush.
    class CBuffer : public std::streambuf {
    public:
        // Returns a copy made under the lock, so the caller can go on using it while the program's
        // thread appends more.
        std::string Text() const {
            std::lock_guard lock(m_mutex);
            return m_strText;
        }
        // Searches everything written so far, and tests the condition before the first wait: text
        // that came before the call counts, and so does a part that was written in two pieces. A
        // timeout records a failure but does not throw, so a `during` function still goes on to
        // interrupt the program and the run can end.
        void WaitFor(const std::string& part) {
            std::unique_lock lock(m_mutex);
            if (!m_cv.wait_for(lock, TEST_WAIT_LIMIT,
                               [&] { return m_strText.find(part) != std::string::npos; })) {
                ADD_FAILURE() << "waited in vain for \"" << part << "\" in \"" << m_strText << "\"";
            }
        }

    protected:
        // Leaves the locking to xsputn. The mutex is not recursive, so holding it here as well
        // would block the thread on itself.
        int_type overflow(int_type c) override {
            if (c != traits_type::eof()) {
                const char ch = traits_type::to_char_type(c);
                xsputn(&ch, 1);
            }
            return c;
        }
        std::streamsize xsputn(const char* s, std::streamsize n) override {
            std::lock_guard lock(m_mutex);
            m_strText.append(s, static_cast<std::size_t>(n));
            // Wakes the waiters after every write, whatever it holds; each of them searches the
            // whole text again and sleeps on if its part is still incomplete.
            m_cv.notify_all();
            return n;
        }

    private:
        mutable std::mutex m_mutex;
        std::condition_variable m_cv;
        std::string m_strText;
    };
    CBuffer m_buffer;
};

// Settings, key and state folder lie below a folder of the test's own. A test changes the stored
// settings first and then calls Run, which lets the program load them from the file as it would at
// a normal start. The constructor stores a plain profile 0, and the Configure calls of a test go
// on top of it.
class HeadlessAppTest : public testing::Test {
protected:
    struct SRun {
        int status;
        std::string out;
        std::string err;
    };

    HeadlessAppTest() {
        Configure([](CSettings& settings) {
            settings.m_strServerName = "127.0.0.1";
            settings.m_strUserName = TEST_USER;
            settings.m_strPassword = TEST_PASSWORD;
            settings.m_nSecurity = SECURITY_NONE;
            settings.m_bPlayWave = false;
            // Off by default, so that a run needs no session bus. The notification test turns it
            // on again once it has its private one.
            settings.m_bDesktopNotification = false;
            // The scripts speak the check that lists every header.
            settings.m_bRememberSeenMail = false;
        });
    }

    // Changes the stored settings of `profile`.
    void Configure(const std::function<void(CSettings&)>& change, std::uint32_t profile = 0) {
        // Store and record live for this call alone, and Run and Stored open the file anew, so
        // what `change` sets has to be in the file by the time they are gone. Calls add up:
        // UsePeer changes the port and leaves the server and user name of earlier calls in place.
        CQSettingsProfileStore store(SettingsFile());
        // The key file is the one handed to the program in Run, so a password stored here can be
        // read there.
        const CPasswordCipher cipher(*LoadOrCreateKeyPhrase(KeyFile()));
        CSettings settings(store, cipher, profile);
        change(settings);
    }

    // Reads one stored value of profile 0 through a fresh record.
    template <typename T>
    T Stored(T CSettings::*member) {
        CQSettingsProfileStore store(SettingsFile());
        const CPasswordCipher cipher(*LoadOrCreateKeyPhrase(KeyFile()));
        CSettings settings(store, cipher, 0);
        // By value, because the record it is read from ends with this function. What a test sees
        // is therefore what a run left in the file, not what the program held in memory.
        return settings.*member;
    }

    // The peer must exist already, since its port is what gets stored, and Run must come
    // afterwards. In a test with two peers the second call replaces the port of the first.
    void UsePeer(const CScriptedPopPeer& peer) {
        Configure([&](CSettings& settings) { settings.m_nPort = peer.Port(); });
    }

    // Runs the command line with `input` on standard input; `during` runs on another thread
    // while the program runs, with the application to interrupt.
    SRun Run(const std::vector<std::string>& arguments, const std::string& input = "",
             const std::function<void(CHeadlessApp&, CObservedStream&)>& during = {},
             bool bErrorIsTerminal = false) {
        const SCommandLine line = ParseCommandLine(arguments);
        EXPECT_EQ(line.strError, "");
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        // The whole input goes into the pipe before the program starts and nobody is reading yet,
        // so it has to fit the pipe's buffer; a longer text would block here for good. The
        // password line that a test passes is far below that.
        EXPECT_EQ(write(fds[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
        // With the write end closed the program meets end of input right after `input`, or at once
        // when that is empty, instead of waiting for more.
        close(fds[1]);
        CObservedStream out;
        CObservedStream err;
        // Set before the helper thread starts and reset after it is joined, as `err` is a local of
        // this call. A `during` function may use it; code outside a run finds null.
        m_pErr = &err;
        const SHeadlessEnvironment env{
            SettingsFile(),   KeyFile(), fds[0],          out, err, false,
            bErrorIsTerminal, m_starter, m_strStateFolder};
        int status = -1;
        {
            // The inner scope ends the application before the pipe is closed and before the two
            // texts are read, so whatever its destructor still writes is part of the result.
            CHeadlessApp app(line, env);
            std::thread helper;
            if (during) {
                // Started before app.Run, so an interrupt can arrive before the program has begun
                // its work. A test that needs a certain moment waits for it, on a stream or on the
                // peer, before it calls Interrupt.
                helper = std::thread([&] { during(app, out); });
            }
            status = app.Run();
            // The helper refers to `app` and `out`, so it must be finished before either goes;
            // destroying a thread that is still joinable would also terminate the whole test
            // program.
            if (helper.joinable()) {
                helper.join();
            }
        }
        close(fds[0]);
        m_pErr = nullptr;
        return {status, out.Text(), err.Text()};
    }

    // Standard error of the command that Run runs, for its `during`.
    CObservedStream* m_pErr = nullptr;

    std::string SettingsFile() const { return (m_dir / "Larkbell.conf").string(); }
    std::string KeyFile() const { return (m_dir / "Larkbell.key").string(); }

    // Declared before the state folder, whose initializer uses it: members are initialized in the
    // order of their declaration.
    CTempDir m_dir;
    // Just a path. The fixture never creates the folder, so a test can tell from its existence
    // whether the program stored anything there.
    const std::string m_strStateFolder = (m_dir / "state").string();
    CRecordingProgramStarter m_starter;
};

TEST_F(HeadlessAppTest, CheckListsEachMessageOnARowAndStatusOnStandardError) {
    CScriptedPopPeer peer(CheckScript(NumberedMails(2)));
    UsePeer(peer);
    const SRun run = Run({"--check"});
    EXPECT_THAT(peer.Finish(), IsEmpty());
    EXPECT_EQ(run.status, 0);
    // One row a message, its fields separated by tabs: number counted from 1, sender, subject,
    // date and size. Standard output carries nothing else, so that another program can read it.
    EXPECT_EQ(run.out,
              "1\tsender1@example.org\tSubject 1\tTue, 2 Jan 2024 09:00:01\t1000\n"
              "2\tsender2@example.org\tSubject 2\tTue, 2 Jan 2024 09:00:02\t1001\n");
    // The result; the steps on the way only with --verbose.
    EXPECT_EQ(run.err, "2 Messages in Box\n");
}

// The earlier program knew only plain POP3 and wrote no "Security": such a profile keeps
// reaching its server without TLS, and has the value stored from then on.
TEST_F(HeadlessAppTest, AnOldProfileWithoutSecurityChecksInPlainPop3) {
    CScriptedPopPeer peer(CheckScript(NumberedMails(1)));
    UsePeer(peer);
    std::string text;
    {
        // The constructor stored a value for "Security", so its line is cut out of the file; rfind
        // with position 0 tests whether the line starts with the key. This comes after UsePeer
        // because a further Configure could store the value again. The block closes the file
        // before it is truncated below.
        std::ifstream in(SettingsFile(), std::ios::binary);
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("POP\\Security=", 0) != 0) {
                text += line + "\n";
            }
        }
    }
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before Stored opens it.
    std::ofstream(SettingsFile(), std::ios::binary | std::ios::trunc) << text;
    EXPECT_EQ(Stored(&CSettings::m_nSecurity), SECURITY_NONE);
    const SRun run = Run({"--check"});
    EXPECT_THAT(peer.Finish(), IsEmpty());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "1 Message in Box\n");
}

// The notification is shown from the check's thread and its sender ends with the run, which
// ends cleanly. A profile that remembers nothing stores nothing, not even the id of the
// notification that the next run would otherwise replace: each run's notification is new.
TEST_F(HeadlessAppTest, AProfileThatRemembersNothingKeepsNoNotificationId) {
    CPrivateSystemBus bus;
    ASSERT_TRUE(
        bus.StartTemplate("notification_daemon", QStringLiteral("org.freedesktop.Notifications")));
    // The address is known once the bus runs, hence the order; the program looks for its session
    // bus under this variable.
    const CScopedEnv session("DBUS_SESSION_BUS_ADDRESS", bus.Address().c_str());
    Configure([](CSettings& settings) {
        settings.m_bAutoNotify = true;
        settings.m_bDesktopNotification = true;
    });
    // A peer plays its script for one connection, so each run gets a new one and its new port is
    // stored before the run.
    for (int run = 0; run < 2; ++run) {
        CScriptedPopPeer peer(CheckScript(NumberedMails(1)));
        UsePeer(peer);
        EXPECT_EQ(Run({"--check"}).status, 0);
        EXPECT_THAT(peer.Finish(), IsEmpty());
    }
    const std::vector<QVariantList> calls = bus.NotifyCalls();
    ASSERT_EQ(calls.size(), 2u);
    // Argument 1 of Notify is replaces_id, where 0 asks for a new notification. Had the first
    // run's id been remembered, the second run would pass it here.
    EXPECT_EQ(calls[1].at(1).toUInt(), 0u);
    EXPECT_FALSE(std::filesystem::exists(m_strStateFolder));
}

TEST_F(HeadlessAppTest, AListingLongerThanOnePieceComesWholeAndInOrder) {
    // About 70 bytes a row: several of the pieces the listing is written in.
    const std::vector<STestMail> mails = NumberedMails(2000);
    CScriptedPopPeer peer(CheckScript(mails));
    UsePeer(peer);
    const SRun run = Run({"--check"});
    EXPECT_THAT(peer.Finish(), IsEmpty());
    EXPECT_EQ(run.status, 0);
    std::string expected;
    for (std::size_t i = 0; i < mails.size(); ++i) {
        expected += std::to_string(i + 1) + "\t" + mails[i].strFrom + "\t" + mails[i].strSubject +
                    "\t" + mails[i].strDate + "\t" + std::to_string(mails[i].dwSize) + "\n";
    }
    // Guards the premise of the test: 2000 rows of about 70 bytes make some 140000 bytes, more
    // than the 131072 of two 64 KiB pieces. Shorter rows would let the test pass without a listing
    // that is cut several times.
    EXPECT_GT(expected.size(), 2u * 64 * 1024);
    // Compared as a plain condition, so that a failure does not print two texts of more than 128
    // KiB.
    EXPECT_TRUE(run.out == expected);
}

TEST_F(HeadlessAppTest, VerboseAddsTheProgressSteps) {
    CScriptedPopPeer peer(CheckScript(NumberedMails(1)));
    UsePeer(peer);
    const SRun run = Run({"--check", "--verbose"});
    EXPECT_EQ(run.status, 0);
    EXPECT_THAT(run.err, HasSubstr("Mail not checked yet\nUpdating Mail\n"
                                   "Updating mail: Host name lookup (DNS) launched\n"));
    EXPECT_THAT(run.err, HasSubstr("Establishing connection to POP3 Server..0%\n"));
    EXPECT_THAT(run.err, HasSubstr("Getting Mail Sizes..90%\n"));
    // The way of signing in, never the secret.
    EXPECT_THAT(run.err, HasSubstr("Signing in: USER bob, PASS ********\n"));
    EXPECT_THAT(run.err, Not(HasSubstr(TEST_PASSWORD)));
}

TEST_F(HeadlessAppTest, WatchSaysOnceThatARefusedPasswordIsNotSentAgain) {
    CScriptedPopPeer peer({ServerSays("+OK ready\r\n"), ClientSends("CAPA"),
                           ServerSays("-ERR unknown command\r\n"),
                           ClientSends(std::string("USER ") + TEST_USER), ServerSays("+OK\r\n"),
                           ClientSends(std::string("PASS ") + TEST_PASSWORD),
                           ServerSays("-ERR [AUTH] no\r\n"), ClientSends("QUIT"), ClientCloses()});
    UsePeer(peer);
    Configure([](CSettings& settings) { settings.m_dwUpdateInterval = 0; });
    const SRun run = Run({"--watch"}, "", [&](CHeadlessApp& app, CObservedStream&) {
        // The notice goes to standard error, while the stream passed to this function is standard
        // output, hence the member. Once the notice is there the refused check is over, and the
        // sleep that follows spans more than two further intervals.
        m_pErr->WaitFor("the settings change\n");
        // A check every second would come now; none does, and the wait is said only once.
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        app.Interrupt();
    });
    EXPECT_THAT(peer.Finish(), IsEmpty());
    // The whole text is compared, so a second refusal or a repeated notice would fail the test.
    EXPECT_EQ(run.err,
              "Error: POP3 Server refused Username/Password: -ERR [AUTH] no\n"
              "Automatic checks wait until the password or the settings change\n");
}

TEST_F(HeadlessAppTest, JsonGivesCountNewMailAndTheMessages) {
    CScriptedPopPeer peer(CheckScript(NumberedMails(1)));
    UsePeer(peer);
    const SRun run = Run({"--check", "--json"});
    EXPECT_EQ(run.status, 0);
    // No UID was asked for, so "uid" is null, and every message counts as new. The date names no
    // zone; "date_iso" then gives it as UTC, with a Z.
    EXPECT_EQ(run.out,
              "{\"count\":1,\"new_mail\":true,\"messages\":[{\"index\":1,\"uid\":null,\"from\":"
              "\"sender1@example.org\",\"subject\":\"Subject 1\",\"date\":\"Tue, 2 Jan 2024 "
              "09:00:01\",\"date_iso\":\"2024-01-02T09:00:01Z\",\"size\":1000,\"new\":true}]}\n");

    // An empty mailbox still yields a complete object with an empty array, so a reader of the
    // output needs no special case.
    CScriptedPopPeer empty(CheckScript({}));
    UsePeer(empty);
    EXPECT_EQ(Run({"--check", "--json"}).out, "{\"count\":0,\"new_mail\":false,\"messages\":[]}\n");
}

// Two messages whose headers need reading as mail programs do.
std::vector<SPeerStep> EncodedHeadersCheck() {
    // The first message mixes lower and upper case field names, a Q and a B encoded word, a folded
    // subject and a "Subject:" line in the body, which must not count. The second has no From, no
    // space after the colon and a date that cannot be parsed.
    return OpeningScript(2) +
           std::vector{ClientSends("TOP 1 5"),
                       ServerSays("+OK\r\nfrom: =?ISO-8859-1?Q?J=F6rg?= <j@example.org>\r\n"
                                  "SUBJECT: =?UTF-8?B?R3LDvMOfZQ==?=\r\n\tfolded\r\n"
                                  "Date: Sun, 29 Sep 2024 21:13:14 +0530 (IST)\r\n\r\n"
                                  "Subject: not this\r\n.\r\n"),
                       ClientSends("TOP 2 5"),
                       ServerSays("+OK\r\nSubject:Hello\r\nDate: whenever\r\n\r\n.\r\n"),
                       ClientSends("LIST"),
                       ServerSays("+OK\r\n1 100\r\n2 200\r\n.\r\n"),
                       ClientSends("QUIT"),
                       ClientCloses()};
}

TEST_F(HeadlessAppTest, TheListingShowsTheDecodedTexts) {
    CScriptedPopPeer peer(EncodedHeadersCheck());
    UsePeer(peer);
    // The byte F6 of the Latin-1 word becomes C3 B6 in UTF-8, and the fold becomes one space. The
    // literal is split after \x9F because the "e" that follows would otherwise be read as a
    // further hex digit.
    EXPECT_EQ(Run({"--check"}).out,
              "1\tJ\xC3\xB6rg <j@example.org>\tGr\xC3\xBC\xC3\x9F"
              "e folded\t"
              "Sun, 29 Sep 2024 21:13:14 +0530 (IST)\t100\n"
              "2\tNo Author\tHello\twhenever\t200\n");

    CScriptedPopPeer json(EncodedHeadersCheck());
    UsePeer(json);
    // The zone +0530 is kept and written as +05:30, not converted to UTC. "whenever" still appears
    // as the date, but its "date_iso" is null.
    EXPECT_EQ(Run({"--check", "--json"}).out,
              "{\"count\":2,\"new_mail\":true,\"messages\":[{\"index\":1,\"uid\":null,"
              "\"from\":\"J\xC3\xB6rg <j@example.org>\",\"subject\":\"Gr\xC3\xBC\xC3\x9F"
              "e folded\",\"date\":\"Sun, 29 "
              "Sep 2024 21:13:14 +0530 (IST)\",\"date_iso\":\"2024-09-29T21:13:14+05:30\","
              "\"size\":100,\"new\":true},{\"index\":2,\"uid\":null,\"from\":\"No Author\","
              "\"subject\":\"Hello\",\"date\":\"whenever\",\"date_iso\":null,\"size\":200,"
              "\"new\":true}]}\n");
}

TEST_F(HeadlessAppTest, HostileHeadersArePrintedHarmlessly) {
    CScriptedPopPeer peer(
        OpeningScript(1) +
        std::vector{
            ClientSends("TOP 1 5"),
            ServerSays(
                "+OK\r\nFrom: \x1B]0;owned\x07<evil@example.org>\r\n"
                "Subject: \x1B[2J\tcleared\xFF\r\nDate: =?UTF-8?Q?=1B]0;x=07?=\r\n\r\n.\r\n"),
            ClientSends("LIST"), ServerSays("+OK\r\n1 77\r\n.\r\n"), ClientSends("QUIT"),
            ClientCloses()});
    UsePeer(peer);
    const SRun run = Run({"--check"});
    EXPECT_EQ(run.status, 0);
    // Escaping has to come after decoding: =1B in the encoded word turns into an escape character
    // only then. The tab inside the subject becomes a space, since a real one would look like the
    // start of the next column.
    EXPECT_EQ(
        run.out,
        "1\t\\x1b]0;owned\\x07<evil@example.org>\t\\x1b[2J cleared\xC3\xBF\t\\x1b]0;x\\x07\t77\n")
        << "a Latin-1 byte is read as such; an escape from an encoded word is escaped too";
}

// U+202E turns "gpj.exe" into "exe.jpg" on screen; U+2028 and U+2029 break lines.
TEST_F(HeadlessAppTest, ReorderingAndLineBreakingCharactersAreEscapedInBothOutputs) {
    // Builds the script anew for each of the two peers. In UTF-8 the bytes E2 80 A8, E2 80 A9 and
    // E2 80 AE are U+2028, U+2029 and U+202E.
    const auto script = [] {
        return OpeningScript(1) +
               std::vector{
                   ClientSends("TOP 1 5"),
                   ServerSays("+OK\r\nFrom: a\xE2\x80\xA8"
                              "b@example.org\r\n"
                              "Subject: Invoice \xE2\x80\xAEgpj.exe\xE2\x80\xA9!\r\n\r\n.\r\n"),
                   ClientSends("LIST"),
                   ServerSays("+OK\r\n1 77\r\n.\r\n"),
                   ClientSends("QUIT"),
                   ClientCloses()};
    };
    CScriptedPopPeer rows(script());
    UsePeer(rows);
    const SRun run = Run({"--check"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "1\ta\\u2028b@example.org\tInvoice \\u202egpj.exe\\u2029!\tNo Date\t77\n");

    CScriptedPopPeer json(script());
    UsePeer(json);
    const SRun jsonRun = Run({"--check", "--json"});
    EXPECT_EQ(jsonRun.status, 0) << jsonRun.err;
    EXPECT_THAT(jsonRun.out, HasSubstr("\"from\":\"a\\u2028b@example.org\",\"subject\":"
                                       "\"Invoice \\u202egpj.exe\\u2029!\""));
}

TEST_F(HeadlessAppTest, AWrongPasswordFailsWithTheServersRefusal) {
    CScriptedPopPeer peer({ServerSays("+OK ready\r\n"), ClientSends("CAPA"),
                           ServerSays("-ERR unknown command\r\n"),
                           ClientSends(std::string("USER ") + TEST_USER), ServerSays("+OK\r\n"),
                           ClientSends(std::string("PASS ") + TEST_PASSWORD),
                           ServerSays("-ERR no\r\n"), ClientSends("QUIT"), ClientCloses()});
    UsePeer(peer);
    const SRun run = Run({"--check"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    // Once: the message box on errors repeats nothing in a terminal.
    EXPECT_EQ(run.err, "Error: POP3 Server refused Username/Password: -ERR no\n");
}

TEST_F(HeadlessAppTest, InterruptStopsTheTransferAndFails) {
    CScriptedPopPeer peer({ServerSays("+OK ready\r\n"), PauseUntilReleased()});
    UsePeer(peer);
    const SRun run = Run({"--check"}, "", [&](CHeadlessApp& app, CObservedStream&) {
        // The peer stops after its greeting, so the check is surely inside the transfer when the
        // interrupt comes and cannot have ended by itself.
        peer.WaitUntilPaused();
        app.Interrupt();
    });
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "Mail transfer cancelled by user's request\n");
}

TEST_F(HeadlessAppTest, WatchChecksAutomaticallyAndKeepsTheStoredSetting) {
    Configure([](CSettings& settings) {
        settings.m_bAutoNotify = false;
        settings.m_dwUpdateInterval = 0;
        settings.m_bCheckOnStartup = true;
    });
    CScriptedPopPeer peer(CheckScript(NumberedMails(2)));
    UsePeer(peer);
    const SRun run = Run({"--watch"}, "", [&](CHeadlessApp& app, CObservedStream& out) {
        // The start of the second row shows that the check has listed its messages. The interrupt
        // follows at once, because with an interval of 0 the next check is close and the script
        // serves one.
        out.WaitFor("\n2\t");
        app.Interrupt();
    });
    // An interrupt is the normal end of a watch and gives 0, while an interrupted --check gives 1.
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out,
              "1\tsender1@example.org\tSubject 1\tTue, 2 Jan 2024 09:00:01\t1000\n"
              "2\tsender2@example.org\tSubject 2\tTue, 2 Jan 2024 09:00:02\t1001\n");
    // The watch checked although automatic checking is off in the profile; that must hold for the
    // run alone and not be written back.
    EXPECT_FALSE(Stored(&CSettings::m_bAutoNotify));
}

TEST_F(HeadlessAppTest, WatchChecksAtOnceThenAtTheInterval) {
    Configure([](CSettings& settings) {
        settings.m_bCheckOnStartup = false;
        settings.m_dwUpdateInterval = 3600;
    });
    CScriptedPopPeer peer(CheckScript(NumberedMails(1)));
    UsePeer(peer);
    const SRun run = Run({"--watch"}, "", [&](CHeadlessApp& app, CObservedStream& out) {
        // The start-up check is off and the next interval an hour away, so the row awaited here
        // can come from nothing but the check that --watch makes at once.
        out.WaitFor("\n");
        app.Interrupt();
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "1\tsender1@example.org\tSubject 1\tTue, 2 Jan 2024 09:00:01\t1000\n");
}

TEST_F(HeadlessAppTest, WithoutServerOrUserNameTheCheckSaysHowToSetThemAndLooksNothingUp) {
    struct SCase {
        const char* missing;
        std::vector<std::string> arguments;
        const char* message;
    };
    const SCase cases[] = {
        {"Server Name",
         {"--check"},
         "larkbell: no \"Server Name\" is set in profile 0; set it with: larkbell --config set "
         "POP \"Server Name\" HOST\n"},
        {"User Name",
         {"--profile", "3", "--watch"},
         "larkbell: no \"User Name\" is set in profile 3; set it with: larkbell --profile 3 "
         "--config set POP \"User Name\" NAME\n"},
    };
    for (const SCase& c : cases) {
        // The case with one argument uses profile 0, the one with --profile uses 3. The
        // constructor filled profile 0 alone, so profile 3 gets its values below.
        const std::uint32_t profile = c.arguments.size() > 1 ? 3 : 0;
        Configure(
            [&](CSettings& settings) {
                // The user name is empty in both cases, so the first also shows that a missing
                // server is named before a missing user name. "h" need not exist: the run ends
                // before any lookup.
                settings.m_strServerName = std::string(c.missing) == "Server Name" ? "" : "h";
                settings.m_strUserName = "";
            },
            profile);
        const SRun run = Run(c.arguments);
        EXPECT_EQ(run.status, EXIT_USAGE);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.message);
    }
}

TEST_F(HeadlessAppTest, ARefusedConnectionNamesHostPortAndReason) {
    // A port that nothing listens on: bound, then closed again.
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // sin_port is still 0, which lets the system choose a free port; getsockname then tells which
    // one it took.
    ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length), 0);
    ::close(probe);
    const int port = ntohs(address.sin_port);
    Configure([&](CSettings& settings) { settings.m_nPort = port; });

    const SRun run = Run({"--check"});
    EXPECT_EQ(run.status, 1);
    const std::string line = "Error: connection to POP3 server impossible: 127.0.0.1 port " +
                             std::to_string(port) + ": ";
    EXPECT_THAT(run.err, StartsWith(line));
    // More than the prefix and the final newline, as the wording of the reason belongs to the
    // system and is not compared.
    EXPECT_GT(run.err.size(), line.size() + 1);                    // the system's reason
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;  // once, on one line
}

TEST_F(HeadlessAppTest, OnATerminalALongCheckShowsOneProgressLineClearedAtTheEnd) {
    CScriptedPopPeer peer(CheckScript(NumberedMails(3)));
    UsePeer(peer);
    const SRun run = Run({"--check"}, "", {}, true);
    EXPECT_EQ(run.status, 0);
    // How many rows each update finds depends on how the replies arrive; the total does not.
    EXPECT_THAT(run.err, StartsWith("\rListing messages: "));
    EXPECT_THAT(run.err, HasSubstr(" of 3\x1b[K"));
    EXPECT_THAT(run.err, EndsWith("\r\x1b[K3 Messages in Box\n"));
}

TEST_F(HeadlessAppTest, ThePasswordAskedAtStartUpServesTheRunWithoutBeingStored) {
    Configure([](CSettings& settings) {
        settings.m_bAskPasswordAtStartup = true;
        settings.m_bSavePassword = false;
        settings.m_strPassword.clear();
    });
    CScriptedPopPeer peer(CheckScript(NumberedMails(1)));
    UsePeer(peer);
    // The profile holds no password, so the one line on standard input is the only place the
    // program can take it from.
    const SRun run = Run({"--check"}, std::string(TEST_PASSWORD) + "\n");
    EXPECT_THAT(peer.Finish(), IsEmpty());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Stored(&CSettings::m_strPassword), "");
}

TEST_F(HeadlessAppTest, ARowBeyondTheListFails) {
    CScriptedPopPeer peer(CheckScript(NumberedMails(2)));
    UsePeer(peer);
    // The script is that of a plain check: whether there is a message 3 is known once the mailbox
    // has been read, and no delete is sent after that.
    const SRun run = Run({"--delete", "3", "--yes"});
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.err, HasSubstr("larkbell: there is no message 3; the mailbox holds 2\n"));
}

}  // namespace
