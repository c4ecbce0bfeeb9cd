// SPDX-License-Identifier: GPL-3.0-or-later
// The password command run for real through /bin/sh: its first line, its failures with what
// it wrote to standard error, a command that never ends, and a stop from another thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "mail/password_command.h"
#include "settings/memory_profile_store.h"
#include "settings/password_cipher.h"
#include "settings/settings.h"
#include "support/case_names.h"

namespace {

// Runs real shell commands and checks what becomes of their output, exit status and running time,
// then how CPasswordCommandSource decides whether to run one at all. RunPasswordCommand takes the
// command, a limit in milliseconds and an optional flag that stops it from another thread. This
// limit is long enough that only the test with a limit of its own should ever reach one.
constexpr int GENEROUS_MS = 20000;

struct SCase {
    const char* name;
    const char* command;
    EAccessTokenStatus status;
    const char* secret;
    const char* problem;  // the start of the problem text
};

class PasswordCommandCase : public testing::TestWithParam<SCase> {};

TEST_P(PasswordCommandCase, GivesTheFirstLineOrSaysWhatWentWrong) {
    const SCase& c = GetParam();
    const SAccessToken answer = RunPasswordCommand(c.command, GENEROUS_MS, nullptr);
    EXPECT_EQ(answer.status, c.status);
    EXPECT_EQ(answer.strSecret, c.secret);
    // Only the start is compared, because what the shell says about a missing program differs from
    // shell to shell.
    EXPECT_TRUE(answer.strProblem.starts_with(c.problem)) << answer.strProblem;
}

// Only the line end is removed, LF or CR LF; the space in "pa ss" stays. In "NoInput" read fails
// at once, which shows that the command gets an empty standard input and can't wait for a
// terminal. Success without output is still a failure, and several error lines are joined with ";
// ".
INSTANTIATE_TEST_SUITE_P(
    Commands, PasswordCommandCase,
    testing::Values(
        SCase{"FirstLine", "printf 'pa ss\\nsecond line\\n'", EAccessTokenStatus::OK, "pa ss", ""},
        SCase{"CrLfEnd", "printf 'token\\r\\n'", EAccessTokenStatus::OK, "token", ""},
        SCase{"NoLineEnd", "printf 'last'", EAccessTokenStatus::OK, "last", ""},
        SCase{"NoInput", "read line || echo stdin-is-empty", EAccessTokenStatus::OK,
              "stdin-is-empty", ""},
        SCase{"FailsWithItsError", "echo 'gpg: decryption failed' >&2; exit 2",
              EAccessTokenStatus::FAILED, "",
              "the password command failed (exit status 2): gpg: decryption failed"},
        SCase{"ErrorOnOneLine", "printf 'one\\ntwo\\n' >&2; exit 1", EAccessTokenStatus::FAILED, "",
              "the password command failed (exit status 1): one; two"},
        SCase{"PrintsNothing", "true", EAccessTokenStatus::FAILED, "",
              "the password command printed no password"},
        SCase{"NotFound", "no-such-program-larkbell-test", EAccessTokenStatus::FAILED, "",
              "the password command failed (exit status 127): "}),
    CaseName());

TEST(PasswordCommandTest, ACommandThatHangsIsStoppedAtTheLimit) {
    const auto start = std::chrono::steady_clock::now();
    // The shell's child holds the pipe too: the whole group must go.
    const SAccessToken answer =
        RunPasswordCommand("echo waiting >&2; sleep 600; echo late", 200, nullptr);
    // Far above the 200 ms limit to allow for a slow machine, and far below the 600 s of the
    // sleep, so a child left holding the pipe would be noticed.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
    EXPECT_EQ(answer.status, EAccessTokenStatus::FAILED);
    // What was written to standard error before the stop is kept in the message.
    EXPECT_EQ(answer.strProblem,
              "the password command did not finish within 200 ms and was stopped: waiting");
}

TEST(PasswordCommandTest, AStopEndsTheCommand) {
    std::atomic<bool> cancel{false};
    std::thread stopper([&cancel] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        cancel.store(true);
    });
    const auto start = std::chrono::steady_clock::now();
    const SAccessToken answer = RunPasswordCommand("sleep 600", GENEROUS_MS, &cancel);
    // Joined before the flag it refers to goes out of scope.
    stopper.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
    // A stop is told apart from the time limit, which gives FAILED.
    EXPECT_EQ(answer.status, EAccessTokenStatus::CANCELLED);
}

TEST(PasswordCommandTest, TheSourceHasNothingWithoutACommandAndNeverOffersOAuth) {
    CMemoryProfileStore store;
    CPasswordCipher cipher("phrase");
    CSettings settings(store, cipher, 0);
    std::atomic<bool> cancel{false};
    SSignInRequest request;
    request.pCancel = &cancel;
    CPasswordCommandSource source(GENEROUS_MS);
    // With no command set there is nothing to run, which is NONE and not an error.
    EXPECT_EQ(source.Fetch(settings, request).status, EAccessTokenStatus::NONE);
    settings.m_strPasswordCommand = "echo from-the-command";
    const SAccessToken answer = source.Fetch(settings, request);
    EXPECT_EQ(answer.status, EAccessTokenStatus::OK);
    EXPECT_EQ(answer.strSecret, "from-the-command");
    request.bAccessToken = true;
    // Even with a command set the source reports no sign-in of its own.
    EXPECT_FALSE(source.HasSignIn(settings, request));
    // A token only for a mechanism set to OAuth.
    EXPECT_EQ(source.Fetch(settings, request).status, EAccessTokenStatus::NONE);
    // The same command now serves as the source of a token: its first line is handed on unchanged,
    // as a password would be.
    settings.m_strAuthentication = "oauthbearer";
    EXPECT_EQ(source.Fetch(settings, request).strSecret, "from-the-command");
}

}  // namespace
