// SPDX-License-Identifier: GPL-3.0-or-later
// The window-less commands of the executable against a real POP3 server (Dovecot on loopback,
// over TLS with a test authority), run as a user runs them.
#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "program_run.h"
#include "settings/file_helpers.h"
#include "support/dovecot_server.h"
#include "support/missing_tool.h"
#include "support/temp_dir.h"

namespace {

using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

// A message file as Dovecot keeps it.
std::string Message(const std::string& from, const std::string& subject, const std::string& date,
                    const std::string& body) {
    // The parts are joined with bare line feeds, and the empty line that ends the header is added
    // here. The body is taken as it stands, so a caller has to end it with a newline itself.
    return "From: " + from + "\nSubject: " + subject + "\nDate: " + date + "\n\n" + body;
}

// The size the server gives: lines end in CR LF on the wire.
std::size_t WireSize(const std::string& text) {
    // Starts from the stored size and adds one for each line feed. The first message of SetUp is
    // 90 bytes with five line ends, so its size is 95. The dot a server doubles at the start of a
    // line is not part of this size.
    std::size_t size = text.size();
    for (const char c : text) {
        size += c == '\n' ? 1 : 0;
    }
    return size;
}

// The languages a run may be given, whatever the machine's own.
const std::vector<std::string> ENGLISH{"LANGUAGE=", "LC_ALL=C.UTF-8", "LANG=C.UTF-8"};
const std::vector<std::string> GERMAN{"LANGUAGE=de", "LC_ALL=", "LC_MESSAGES=", "LANG=de_DE.UTF-8"};

// Each test gets its own server with two messages, its own empty settings and state folders, and
// profile 0 set up by running the program itself. What one run stores is there for the next run of
// the same test, which is how the tests see what was announced before. The last finished run is
// kept in m_pRun, and Out() and Err() read from it.
class LarkbellDovecotTest : public testing::Test {
protected:
    // The order matters: the messages are in the mailbox before the server starts, and
    // ConfigureForServer comes last because it asks the server for its port, CA file, user and
    // password. A fatal failure here keeps the test body from running.
    void SetUp() override {
        LARKBELL_NEEDS_TOOL(!CDovecotServer::Binary().empty(), "dovecot", "dovecot-pop3d");
        m_pServer = std::make_unique<CDovecotServer>();
        m_first = Message("Ann <ann@example.org>", "one", "Mon, 1 Jan 2024 08:00:00 +0000",
                          "first body\n");
        // One body line begins with a dot, which POP3 doubles on the way, so ViewPrintsTheMessage
        // can tell whether the client takes the extra dot off again.
        m_second = Message("Bob <bob@example.org>", "two", "Tue, 2 Jan 2024 09:00:00 +0000",
                           "second body\n.a dotted line\nline two\n");
        m_pServer->AddMessage(m_first);
        m_pServer->AddMessage(m_second);
        std::string error;
        ASSERT_TRUE(m_pServer->Start(error)) << error;
        ConfigureForServer(0);
    }

    // Runs the program to its end; `input` is its standard input.
    int Run(const std::vector<std::string>& arguments, const std::string& input = "") {
        // The run replaces the one before it, so Out() and Err() speak of the latest call. Set and
        // ConfigureForServer go through here too; a test that still needs earlier output copies it
        // first.
        m_pRun = Start(arguments, input);
        return m_pRun->Wait();
    }

    // Starts the program without waiting for it and hands the run to the caller. A test that must
    // act while the program runs keeps it in a local variable; the others store it in m_pRun and
    // wait.
    std::unique_ptr<CProgramRun> Start(const std::vector<std::string>& arguments,
                                       const std::string& input = "",
                                       const std::string& binary = LARKBELL_BINARY,
                                       const std::vector<std::string>& language = ENGLISH) {
        // The last run is dropped before the new one starts. From here until a caller stores a run
        // in m_pRun, Out() and Err() have nothing to read, which is why tests with a local run ask
        // that run directly.
        m_pRun.reset();
        std::vector<std::string> environment{"XDG_CONFIG_HOME=" + m_config.Path().string(),
                                             "XDG_STATE_HOME=" + m_state.Path().string(),
                                             "LARKBELL_KEY_FILE="};
        environment.insert(environment.end(), language.begin(), language.end());
        auto run =
            std::make_unique<CProgramRun>(binary, arguments, environment, m_files.Path(), input);
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and this
        // function has to return the run.
        EXPECT_TRUE(run->Started());
        return run;
    }

    std::string Out() const { return m_pRun->Output(); }

    // Gives the file as text, so that a test can take it before and after a run and show by
    // comparison that the run changed nothing in it.
    std::string ReadSettingsFile() const {
        return ReadWholeFile(m_config / "Rorivivaviz/Larkbell.conf");
    }
    std::string Err() const { return m_pRun->Errors(); }

    // Changes a setting the way a user does, with a complete run of the program, so the new value
    // is in the settings file when this returns. A failed ASSERT leaves only this helper: the
    // failure is recorded, but the calling test goes on.
    void Set(const std::string& profile, const std::string& section, const std::string& name,
             const std::string& value) {
        ASSERT_EQ(Run({"--profile", profile, "--config", "set", section, name, value}), 0) << Err();
    }

    // Points `profile` at the Dovecot server over implicit TLS, quiet notifications.
    void ConfigureForServer(int profile) {
        // May be called again for a profile that is already set up. Tests use this to return to
        // TLS after they have pointed the profile at the plain port, and to follow a server that
        // was started anew.
        const std::string p = std::to_string(profile);
        Set(p, "POP", "Server Name", "127.0.0.1");
        Set(p, "POP", "Port", std::to_string(m_pServer->TlsPort()));
        // The value 2 goes with the TLS port here; tests that use PlainPort() set 0 instead. Port
        // and Security have to be changed together.
        Set(p, "POP", "Security", "2");
        Set(p, "POP", "CA File", m_pServer->CaFile().string());
        Set(p, "POP", "User Name", m_pServer->User());
        Set(p, "Notify", "Play Wave", "0");
        Set(p, "Notify", "Desktop Notification", "0");
        // The password goes in on standard input, ended by a newline, and so does not appear among
        // the arguments.
        ASSERT_EQ(Run({"--profile", p, "--set-password"}, m_pServer->Password() + "\n"), 0);
    }

    // One line of the listing: number, sender, subject, date and size, separated by tabs. `text`
    // is the complete message as stored, since the size is worked out from it. The row of the
    // first message therefore ends in a tab, 95 and a newline.
    std::string Row(int index, const std::string& from, const std::string& subject,
                    const std::string& date, const std::string& text) {
        return std::to_string(index) + "\t" + from + "\t" + subject + "\t" + date + "\t" +
               std::to_string(WireSize(text)) + "\n";
    }

    // The listing of the untouched mailbox. Tests that add a third message append its Row to this.
    std::string Rows() {
        return Row(1, "Ann <ann@example.org>", "one", "Mon, 1 Jan 2024 08:00:00 +0000", m_first) +
               Row(2, "Bob <bob@example.org>", "two", "Tue, 2 Jan 2024 09:00:00 +0000", m_second);
    }

    // The folders are declared before m_pRun. Members are destroyed in reverse order, so the last
    // run is gone before the folders it worked in are removed.
    CTempDir m_config;
    CTempDir m_state;
    CTempDir m_files;
    std::unique_ptr<CDovecotServer> m_pServer;
    std::unique_ptr<CProgramRun> m_pRun;
    std::string m_first;
    std::string m_second;
};

TEST_F(LarkbellDovecotTest, CheckListsTheMailboxAndSucceeds) {
    EXPECT_EQ(Run({"--check"}), 0) << Err();
    EXPECT_EQ(Out(), Rows());
    // The result only: no steps, no progress without --verbose.
    EXPECT_EQ(Err(), "2 Messages in Box\n");
}

// What scripts read is the same in every language; only the messages for people change.
TEST_F(LarkbellDovecotTest, TheListingIsTheSameInEveryLanguage) {
    // Does what Run does, but with a choice of language. It returns a copy of the output, because
    // the next call replaces m_pRun; Err() after a call belongs to that call.
    const auto runIn = [this](const std::vector<std::string>& language,
                              const std::vector<std::string>& arguments) {
        m_pRun = Start(arguments, "", LARKBELL_BINARY, language);
        EXPECT_EQ(m_pRun->Wait(), 0) << Err();
        return Out();
    };
    const std::string rows = runIn(ENGLISH, {"--check"});
    EXPECT_EQ(Err(), "2 Messages in Box\n");
    EXPECT_EQ(runIn(GERMAN, {"--check"}), rows);
    EXPECT_EQ(Err(), "2 Nachrichten im Postfach\n");
    // The JSON is compared only after two plain checks have announced both messages. As the very
    // first check it would say that the mail is new, and the German run after it would differ for
    // that reason and not because of the language.
    const std::string json = runIn(ENGLISH, {"--check", "--json"});
    EXPECT_EQ(runIn(GERMAN, {"--check", "--json"}), json);
    EXPECT_EQ(runIn(GERMAN, {"--config", "get", "POP", "Security"}),
              runIn(ENGLISH, {"--config", "get", "POP", "Security"}));
}

// The "uid" values of a --check --json listing, in order.
std::vector<std::string> JsonUids(const std::string& json) {
    // Looks for the key, steps past it and takes everything up to the next quotation mark: from
    // "uid":"a1","from" it takes a1. The next search goes on from the start of that value. No
    // match gives an empty list. It relies on values without an escaped quotation mark.
    std::vector<std::string> uids;
    const std::string key = "\"uid\":\"";
    for (std::size_t at = json.find(key); at != std::string::npos; at = json.find(key, at)) {
        at += key.size();
        uids.push_back(json.substr(at, json.find('"', at) - at));
    }
    return uids;
}

TEST_F(LarkbellDovecotTest, JsonTellsCountNewMailAndMessages) {
    EXPECT_EQ(Run({"--check", "--json"}), 0) << Err();
    // The server chooses the uids, so they are taken from the output and put back into the
    // expected text. Everything else is compared character by character, including the order of
    // the fields.
    const std::vector<std::string> uids = JsonUids(Out());
    // Stops the test here if there are not exactly two, since uids[0] and uids[1] are used without
    // a further check.
    ASSERT_EQ(uids.size(), 2u) << Out();
    EXPECT_EQ(Out(),
              "{\"count\":2,\"new_mail\":true,\"messages\":[{\"index\":1,\"uid\":\"" + uids[0] +
                  "\",\"from\":\"Ann <ann@example.org>\",\"subject\":\"one\",\"date\":\"Mon, 1 "
                  "Jan 2024 08:00:00 +0000\",\"date_iso\":\"2024-01-01T08:00:00Z\",\"size\":" +
                  std::to_string(WireSize(m_first)) + ",\"new\":true},{\"index\":2,\"uid\":\"" +
                  uids[1] +
                  "\",\"from\":\"Bob <bob@example.org>\",\"subject\":\"two\",\"date\":\"Tue, 2 "
                  "Jan 2024 09:00:00 +0000\",\"date_iso\":\"2024-01-02T09:00:00Z\",\"size\":" +
                  std::to_string(WireSize(m_second)) + ",\"new\":true}]}\n");
}

TEST_F(LarkbellDovecotTest, ALaterRunAnnouncesOnlyWhatNoRunAnnouncedBefore) {
    // This first check is there to leave a record of both messages in the state folder. The runs
    // after it still count two messages but call neither of them new.
    ASSERT_EQ(Run({"--check"}), 0) << Err();
    EXPECT_EQ(Run({"--check", "--json"}), 0) << Err();
    EXPECT_THAT(Out(), StartsWith("{\"count\":2,\"new_mail\":false,"));
    EXPECT_THAT(Out(), Not(HasSubstr("\"new\":true")));
    EXPECT_EQ(Run({"--check", "--new"}), 0) << Err();
    EXPECT_EQ(Out(), "");

    const std::string third =
        Message("Cy <cy@example.org>", "three", "Thu, 4 Jan 2024 11:00:00 +0000", "third\n");
    m_pServer->AddMessage(third);
    EXPECT_EQ(Run({"--check", "--new"}), 0) << Err();
    // The new message keeps its number in the mailbox, 3, although it is the only one listed:
    // --new leaves rows out and does not number them again.
    EXPECT_EQ(Out(),
              Row(3, "Cy <cy@example.org>", "three", "Thu, 4 Jan 2024 11:00:00 +0000", third));
    EXPECT_EQ(Run({"--check"}), 0) << Err();
    EXPECT_EQ(Out(), Rows() + Row(3, "Cy <cy@example.org>", "three",
                                  "Thu, 4 Jan 2024 11:00:00 +0000", third));
}

TEST_F(LarkbellDovecotTest, AStoreOnAReadOnlyDiskLetsTheCheckRun) {
    // A normal check comes first, so that the run on the read-only folder finds a store that
    // already exists.
    ASSERT_EQ(Run({"--check"}), 0) << Err();
    // The state folder read-only for this run alone, in a mount namespace of its own.
    const std::string folder = m_state.Path().string();
    // The folder becomes $0 of the shell and the program $1. The folder is bound onto itself
    // because only a mount point can be remounted read-only. If either mount fails the shell ends
    // with 99; otherwise exec puts the program in its place, so the status is the program's own.
    // The mounts disappear with the namespace.
    m_pRun = Start({"-m", "sh", "-c",
                    "mount --bind \"$0\" \"$0\" && mount -o remount,bind,ro \"$0\" || exit 99; "
                    "exec \"$1\" --check",
                    folder, LARKBELL_BINARY},
                   "", "/usr/bin/unshare");
    const int status = m_pRun->Wait();
    // 99 means that a mount failed, and the word unshare in the errors that the namespace itself
    // could not be made. Both depend on the machine and not on the program, so the test is
    // skipped.
    if (status == 99 || Err().find("unshare") != std::string::npos) {
        GTEST_SKIP() << "no private read-only mount here: " << Err();
    }
    EXPECT_EQ(status, 0) << Err();
    EXPECT_EQ(Out(), Rows());
    EXPECT_THAT(Err(), HasSubstr("cannot remember this mailbox"));
    EXPECT_THAT(Err(), HasSubstr("read-only"));
}

TEST_F(LarkbellDovecotTest, ASpawnedProgramWritesToStandardErrorNotIntoTheJson) {
    const std::filesystem::path done = m_files / "spawned.done";
    Set("0", "Notify", "Spawn Program", "1");
    // %n becomes $0 of the shell, which is 2 here, and the path becomes $1. The shell echoes a
    // line it can read from standard input, so a "read [" in the output would mean that it got
    // what was typed for larkbell. The file is touched last: once it exists, everything has been
    // written.
    Set("0", "Notify", "Spawn Program Filename",
        "sh -c 'echo spawned for $0; read -r typed && echo \"read [$typed]\"; touch \"$1\"' %n " +
            done.string());
    EXPECT_EQ(Run({"--check", "--json"}, "typed for larkbell\n"), 0) << Err();
    // The program runs on after ours has ended.
    for (int i = 0; i < 2000 && !std::filesystem::exists(done); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(std::filesystem::exists(done)) << Err();
    const std::string json = Out();
    // The JSON is a single line, so a second newline would mean that the spawned program had
    // written to the same standard output.
    EXPECT_EQ(std::count(json.begin(), json.end(), '\n'), 1) << json;
    EXPECT_THAT(json, StartsWith("{\"count\":2,"));
    EXPECT_THAT(Err(), HasSubstr("spawned for 2\n"));
    EXPECT_THAT(Err(), Not(HasSubstr("read [")));
}

TEST_F(LarkbellDovecotTest, AnUntrustedCertificateIsReportedOnceWithItsReasonAndAHint) {
    Set("0", "POP", "CA File", "");
    EXPECT_EQ(Run({"--check"}), 1);
    EXPECT_EQ(Out(), "");
    EXPECT_THAT(Err(), StartsWith("Error: secure connection (TLS) to POP3 server failed: "
                                  "certificate verify failed: "));
    EXPECT_THAT(Err(), HasSubstr("(127.0.0.1 port " + std::to_string(m_pServer->TlsPort()) + ")"));
    EXPECT_THAT(Err(), HasSubstr("larkbell --config set POP \"CA File\" FILE"));
    // The begin and end iterators must come from one string, and Err() returns a new one at each
    // call, hence the copy. A single newline shows that reason, address and hint are all in one
    // message.
    const std::string errors = Err();
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
}

TEST_F(LarkbellDovecotTest, AWrongPasswordFails) {
    // Only the password stored by the program changes. The server still expects its own, so
    // connection and TLS succeed and the refusal comes at the sign-in.
    ASSERT_EQ(Run({"--set-password"}, "not-the-password\n"), 0);
    EXPECT_EQ(Run({"--check"}), 1);
    EXPECT_EQ(Out(), "");
    // Once, not again as a message box.
    EXPECT_EQ(Err(),
              "Error: POP3 Server refused Username/Password: -ERR [AUTH] Authentication "
              "failed.\n");
}

TEST_F(LarkbellDovecotTest, AServerThatDoesNotAnswerIsStoppedBySigterm) {
    // The test plays the server itself. With the port left at zero the system picks a free one,
    // which getsockname reads back for the settings. SOCK_CLOEXEC keeps the started program from
    // inheriting the listening socket.
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    Set("0", "POP", "Port", std::to_string(ntohs(address.sin_port)));

    std::unique_ptr<CProgramRun> run = Start({"--check"});
    int client = -1;
    while (client < 0 && !run->HasEnded()) {
        // Waits at most 100 ms at a time, so that the loop can notice a program that ended without
        // connecting. A plain accept would then block for good.
        pollfd fd{listener, POLLIN, 0};
        if (poll(&fd, 1, 100) == 1) {
            client = accept(listener, nullptr, nullptr);
        }
    }
    ASSERT_GE(client, 0) << run->Errors();
    // Connected and waiting for a greeting that never comes.
    run->Signal(SIGTERM);
    EXPECT_EQ(run->Wait(), 1);
    EXPECT_EQ(run->Output(), "");
    EXPECT_EQ(run->Errors(), "Mail transfer cancelled by user's request\n");
    close(client);
    close(listener);
}

TEST_F(LarkbellDovecotTest, ViewPrintsTheMessage) {
    EXPECT_EQ(Run({"--view", "2"}), 0) << Err();
    // The message, not the protocol: no "+OK" line, no final ".".
    EXPECT_THAT(Out(), Not(HasSubstr("+OK")));
    EXPECT_THAT(Out(), HasSubstr("\nSubject: two\n"));
    EXPECT_THAT(Out(), EndsWith("\n\nsecond body\n.a dotted line\nline two\n"));
    // Reading a message must not remove it: both files are still on the server.
    EXPECT_EQ(m_pServer->MessageFileCount(), 2u);
}

// A message as a mail program sends it: --view reads it as a person would, --source prints
// exactly what the server holds, its dotted line included, and no line more.
TEST_F(LarkbellDovecotTest, ViewReadsTheMessageAndSourcePrintsItAsSent) {
    // The subject is two encoded words side by side. The space between them is not part of the
    // text, so --view has to show one unbroken word.
    const std::string message =
        "From: =?UTF-8?Q?J=C3=B6rg?= <j@example.org>\nTo: Ann <ann@example.org>\n"
        "Subject: =?UTF-8?B?R3LDvMOf?= =?UTF-8?B?ZQ==?=\nDate: Thu, 4 Jan 2024 11:00:00 +0000\n"
        "Message-ID: <3@example.org>\nMIME-Version: 1.0\n"
        "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: quoted-printable\n"
        "\nGr=C3=BC=C3=9Fe aus K=C3=B6ln\n.dot\n";
    m_pServer->AddMessage(message);
    EXPECT_EQ(Run({"--view", "3"}), 0) << Err();
    // --view prints four header fields in its own order, Date before Subject, and leaves out
    // Message-ID and the MIME fields. The literals are split before the letter e because it would
    // otherwise be read as another digit of the hexadecimal escape.
    EXPECT_EQ(Out(),
              "From: J\xC3\xB6rg <j@example.org>\nTo: Ann <ann@example.org>\n"
              "Date: Thu, 4 Jan 2024 11:00:00 +0000\nSubject: Gr\xC3\xBC\xC3\x9F"
              "e\n\n"
              "Gr\xC3\xBC\xC3\x9F"
              "e aus K\xC3\xB6ln\n.dot\n");
    EXPECT_EQ(Run({"--view", "3", "--source"}), 0) << Err();
    EXPECT_EQ(Out(), message);
    // --source does not go with --check. The status is 2, unlike the 1 of a check that fails.
    EXPECT_EQ(Run({"--check", "--source"}), 2);
}

TEST_F(LarkbellDovecotTest, DeleteWithYesRemovesTheMessageOnTheServer) {
    // Without --yes and without a terminal the answer is No.
    EXPECT_EQ(Run({"--delete", "1"}), 1);
    EXPECT_THAT(Err(), HasSubstr("  Subject: one\n"));
    EXPECT_EQ(m_pServer->MessageFileCount(), 2u);

    EXPECT_EQ(Run({"--delete", "1", "--yes"}), 0) << Err();
    // The client does not wait for the answer to QUIT, so the server may still be removing
    // the file when the program has ended.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (m_pServer->MessageFileCount() != 1u && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(m_pServer->MessageFileCount(), 1u);
    EXPECT_EQ(Run({"--check"}), 0);
    // POP3 numbers messages anew in each session, so with the first one gone the second is listed
    // as 1.
    EXPECT_EQ(Out(),
              Row(1, "Bob <bob@example.org>", "two", "Tue, 2 Jan 2024 09:00:00 +0000", m_second));
}

TEST_F(LarkbellDovecotTest, ProfilesAreKeptApart) {
    ConfigureForServer(3);
    Set("0", "POP", "Port", "1");  // profile 0 now points where nobody listens
    // --profile 3 and /S3 are two ways to choose the same profile. Profile 0 has a port that
    // cannot work, so a run that fell back to it would fail, as the last run without a choice
    // does.
    EXPECT_EQ(Run({"--check", "--profile", "3"}), 0) << Err();
    EXPECT_EQ(Out(), Rows());
    EXPECT_EQ(Run({"/S3", "--check"}), 0) << Err();
    EXPECT_EQ(Out(), Rows());
    EXPECT_EQ(Run({"--check"}), 1);
    EXPECT_THAT(Err(), HasSubstr("Error: connection to POP3 server impossible"));
}

TEST_F(LarkbellDovecotTest, AnEscapeSequenceInAHeaderIsPrintedHarmlessly) {
    const std::string text = Message("Eve <eve@example.org>", "\x1B]0;owned\x07\x1B[31mred\x1B[0m",
                                     "Wed, 3 Jan 2024 10:00:00 +0000", "body\n");
    m_pServer->AddMessage(text);
    EXPECT_EQ(Run({"--check"}), 0) << Err();
    // Each control character is expected as a backslash, an x and two lower-case digits, with the
    // printable text around it unchanged. The search after this covers the whole output for a raw
    // escape byte.
    EXPECT_THAT(Out(), HasSubstr("\n3\tEve <eve@example.org>\t\\x1b]0;owned\\x07\\x1b[31mred"
                                 "\\x1b[0m\tWed, 3 Jan 2024 10:00:00 +0000\t"));
    EXPECT_EQ(Out().find('\x1B'), std::string::npos);
}

TEST_F(LarkbellDovecotTest, WatchPrintsNewMailAndEndsCleanlyOnSigint) {
    Set("0", "Checking", "Update Interval", "0");
    Set("0", "Checking", "Check On Startup", "1");
    // Stored as off, yet the watch must report the message added later. It switches automatic
    // checking on for itself, and the end of the test reads the setting back to see that it is
    // still 0.
    Set("0", "Checking", "Auto Notify", "0");
    std::unique_ptr<CProgramRun> run = Start({"--watch"});
    ASSERT_TRUE(run->WaitForOutput("\n2\t")) << run->Errors();
    const std::string third =
        Message("Cy <cy@example.org>", "three", "Thu, 4 Jan 2024 11:00:00 +0000", "third\n");
    m_pServer->AddMessage(third);
    ASSERT_TRUE(run->WaitForOutput("\n3\t")) << run->Errors();
    run->Signal(SIGINT);
    EXPECT_EQ(run->Wait(), 0);
    // The complete output is compared, so each message must appear exactly once: the later check
    // adds the third row without listing the first two again.
    EXPECT_EQ(run->Output(), Rows() + Row(3, "Cy <cy@example.org>", "three",
                                          "Thu, 4 Jan 2024 11:00:00 +0000", third));
    // Automatic checking was on for that run only.
    EXPECT_EQ(Run({"--config", "get", "Checking", "Auto Notify"}), 0);
    EXPECT_EQ(Out(), "0\n");
}

// The file names of what is mapped into the running process `pid`: its libraries and modules.
std::set<std::string> MappedFiles(pid_t pid) {
    // Each line of the maps file ends in a path if a file is mapped there. The part after the last
    // slash is kept, lines without a slash are passed over, and the set merges the several
    // mappings of one file. If the process is gone the result is empty.
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::set<std::string> files;
    std::string line;
    while (std::getline(maps, line)) {
        const std::size_t slash = line.rfind('/');
        if (slash != std::string::npos) {
            files.insert(line.substr(slash + 1));
        }
    }
    return files;
}

// Whether one of `files` starts with `prefix`.
bool HasFile(const std::set<std::string>& files, const std::string& prefix) {
    // Compares beginnings because library names usually carry a version: "libssl.so" also finds
    // libssl.so.3.
    return std::any_of(files.begin(), files.end(),
                       [&prefix](const std::string& file) { return file.starts_with(prefix); });
}

// What a check loads: a watch, which checks as --check does, looked at once its listing is
// out. With the key file and plain ASCII headers nothing but Qt Core and SQLite is needed;
// TLS brings OpenSSL through its module, and nothing else.
TEST_F(LarkbellDovecotTest, ACheckLoadsOnlyWhatItUses) {
    Set("0", "Checking", "Update Interval", "0");
    Set("0", "Checking", "Check On Startup", "1");
    const struct {
        const char* name;
        bool bTls;
    } cases[] = {{"plain", false}, {"tls", true}};
    for (const auto& c : cases) {
        // SetUp has configured TLS, so the plain case changes port and security, and the TLS case
        // puts them back with ConfigureForServer.
        if (!c.bTls) {
            Set("0", "POP", "Port", std::to_string(m_pServer->PlainPort()));
            Set("0", "POP", "Security", "0");
        } else {
            ConfigureForServer(0);
        }
        std::unique_ptr<CProgramRun> run = Start({"--watch"});
        ASSERT_TRUE(run->WaitForOutput("\n2\t")) << c.name << ": " << run->Errors();
        const std::set<std::string> files = MappedFiles(run->Pid());
        // These two must be present in both cases. They also show that the list was really read,
        // since an empty one would pass all the checks for absence below.
        EXPECT_TRUE(HasFile(files, "libQt6Core.so")) << c.name;
        EXPECT_TRUE(HasFile(files, "libsqlite3.so")) << c.name;
        for (const char* absent :
             {"libgmime-3.0.so", "larkbell-mime.so", "libQt6DBus.so", "libqt6keychain.so",
              "larkbell-keyring.so", "larkbell-nm.so", "larkbell-notify.so"}) {
            EXPECT_FALSE(HasFile(files, absent)) << c.name << ": " << absent;
        }
        // Compared with bTls and not just expected, so the test fails both when TLS lacks its
        // module and when a plain check loads it needlessly.
        EXPECT_EQ(HasFile(files, "larkbell-tls.so"), c.bTls) << c.name;
        EXPECT_EQ(HasFile(files, "libssl.so"), c.bTls) << c.name;
        run->Signal(SIGINT);
        EXPECT_EQ(run->Wait(), 0) << c.name;
    }
}

// A program without its modules (copied away from them): the plain ASCII mailbox is checked
// all the same, an encoded subject is listed as it came with a note why; TLS fails, saying
// which module is missing and what to do. A damaged module is reported the same way.
TEST_F(LarkbellDovecotTest, WithoutTheSaslModuleAutoSignsInAnotherWay) {
    // SetUp has already started the server, so the mechanisms are set and it is started again.
    // Profile 0 is then configured once more for the new start.
    m_pServer->SetAuthMechanisms("scram-sha-256 plain");
    std::string error;
    ASSERT_TRUE(m_pServer->Start(error)) << error;
    ConfigureForServer(0);
    // A folder that holds only a copy of the program. Modules are looked for relative to the
    // program, so the copy finds none, while both programs share the same settings and state.
    CTempDir alone;
    const std::filesystem::path binary = alone / "larkbell";
    std::filesystem::copy_file(LARKBELL_BINARY, binary);
    Set("0", "POP", "Port", std::to_string(m_pServer->PlainPort()));
    Set("0", "POP", "Security", "0");
    // With the module SCRAM is taken; without it USER and PASS, as the server offers them.
    m_pRun = Start({"--check", "--verbose"});
    EXPECT_EQ(m_pRun->Wait(), 0) << Err();
    EXPECT_NE(Err().find("Signing in: AUTH SCRAM-SHA-256 ********\n"), std::string::npos) << Err();
    m_pRun = Start({"--check", "--verbose"}, "", binary.string());
    EXPECT_EQ(m_pRun->Wait(), 0) << Err();
    EXPECT_EQ(Out(), Rows());
    EXPECT_NE(Err().find("Signing in: USER larkbell, PASS ********\n"), std::string::npos) << Err();
}

TEST_F(LarkbellDovecotTest, AMissingOrBrokenModuleIsReportedWithWhatToDo) {
    CTempDir alone;
    const std::filesystem::path binary = alone / "larkbell";
    std::filesystem::copy_file(LARKBELL_BINARY, binary);
    Set("0", "POP", "Port", std::to_string(m_pServer->PlainPort()));
    Set("0", "POP", "Security", "0");
    m_pRun = Start({"--check"}, "", binary.string());
    EXPECT_EQ(m_pRun->Wait(), 0) << Err();
    EXPECT_EQ(Out(), Rows());
    EXPECT_EQ(Err(), "2 Messages in Box\n");

    const std::string encoded =
        Message("Cy <cy@example.org>", "=?UTF-8?Q?caf=C3=A9?=", "Thu, 4 Jan 2024 11:00:00 +0000",
                "third\n");
    m_pServer->AddMessage(encoded);
    m_pRun = Start({"--check"}, "", binary.string());
    EXPECT_EQ(m_pRun->Wait(), 0) << Err();
    // Without the module for decoding, the subject appears just as the server sent it, and the run
    // still succeeds; only the note on standard error tells of it.
    EXPECT_EQ(Out(), Rows() + Row(3, "Cy <cy@example.org>", "=?UTF-8?Q?caf=C3=A9?=",
                                  "Thu, 4 Jan 2024 11:00:00 +0000", encoded));
    // Looked for beside the program and where an installation puts it, from there.
    const std::string looked = "(looked in " + alone.Path().string() + " and " +
                               (alone.Path().parent_path() / "libexec").string() + ")";
    EXPECT_NE(Err().find("larkbell: encoded or 8-bit header fields are shown undecoded: the "
                         "module larkbell-mime.so is not installed " +
                         looked + "; install larkbell again (make install) to have it\n"),
              std::string::npos)
        << Err();
    // With its modules the program reads the remembered row again, without the server.
    m_pRun = Start({"--check"});
    EXPECT_EQ(m_pRun->Wait(), 0) << Err();
    EXPECT_EQ(Out(), Rows() + Row(3, "Cy <cy@example.org>", "caf\xC3\xA9",
                                  "Thu, 4 Jan 2024 11:00:00 +0000", encoded));

    ConfigureForServer(0);
    m_pRun = Start({"--check"}, "", binary.string());
    EXPECT_NE(m_pRun->Wait(), 0);
    EXPECT_NE(Err().find("the module larkbell-tls.so is not installed " + looked +
                         "; install larkbell again (make install) to have it"),
              std::string::npos)
        << Err();

    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the next run. It lies beside the program and is therefore found, but it cannot be loaded:
    // the message names its path and speaks of repair instead of a missing module.
    std::ofstream(alone / "larkbell-tls.so") << "not a shared object\n";
    m_pRun = Start({"--check"}, "", binary.string());
    EXPECT_NE(m_pRun->Wait(), 0);
    EXPECT_NE(
        Err().find("the module " + (alone / "larkbell-tls.so").string() + " cannot be loaded ("),
        std::string::npos)
        << Err();
    EXPECT_NE(Err().find("); install larkbell again (make install) to repair it"),
              std::string::npos)
        << Err();
}

TEST_F(LarkbellDovecotTest, ChangesMadeWhileAWatchRunsSurviveItsEnd) {
    Set("0", "Checking", "Update Interval", "600");
    Set("0", "Checking", "Check On Startup", "1");
    // Kept in a local variable, because each Set below starts another run and replaces m_pRun
    // while the watch goes on.
    std::unique_ptr<CProgramRun> watch = Start({"--watch"});
    // The watch has read its settings once it has listed the mailbox.
    ASSERT_TRUE(watch->WaitForOutput("\n2\t")) << watch->Errors();
    Set("0", "Notify", "Speaker Beep", "1");
    Set("0", "POP", "User Name", "someone-else");
    ASSERT_EQ(Run({"--set-password"}, "changed meanwhile\n"), 0) << Err();
    // Taken after the last change and before the signal, so any difference found later was written
    // by the ending watch. Had it saved the settings it read at its start, the three changes would
    // be lost.
    const std::string stored = ReadSettingsFile();
    watch->Signal(SIGINT);
    EXPECT_EQ(watch->Wait(), 0) << watch->Errors();
    // The watch changed nothing, so it wrote nothing.
    EXPECT_EQ(ReadSettingsFile(), stored);
    EXPECT_EQ(Run({"--config", "get", "Notify", "Speaker Beep"}), 0);
    EXPECT_EQ(Out(), "1\n");
    EXPECT_EQ(Run({"--config", "get", "POP", "User Name"}), 0);
    EXPECT_EQ(Out(), "someone-else\n");
}

TEST_F(LarkbellDovecotTest, ACheckWithAPasswordTheKeyCannotReadSaysWhy) {
    const auto key = m_config / "Rorivivaviz/Larkbell.key";
    // Moved away and not deleted, so that the same key can be put back at the end.
    std::filesystem::rename(key, m_config / "moved.key");
    const std::string stored = ReadSettingsFile();
    EXPECT_EQ(Run({"--check"}), 1);
    EXPECT_THAT(Err(), HasSubstr("cannot be read with the key file " + key.string()));
    EXPECT_THAT(Err(), HasSubstr("Config Error"));
    // The failed check must leave the stored password alone and must not make a new key, which
    // could not read that password. The key is looked for before the old one is moved back, as the
    // move would replace a new file unnoticed.
    EXPECT_EQ(ReadSettingsFile(), stored);
    EXPECT_FALSE(std::filesystem::exists(key));
    std::filesystem::rename(m_config / "moved.key", key);
    EXPECT_EQ(Run({"--check"}), 0) << Err();
    EXPECT_EQ(Run({"--view", "1"}), 0) << Err();
    EXPECT_EQ(ReadSettingsFile(), stored);
}

}  // namespace
