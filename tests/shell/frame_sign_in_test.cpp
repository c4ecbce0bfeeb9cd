// SPDX-License-Identifier: GPL-3.0-or-later
// The frame after a refused sign-in, on the headless loop with the fake clock: a refused
// password is never sent again by an automatic check (the terminal says so once, the window
// asks for a new one with "Save Password"), a busy server is tried again later, a change of
// the sign-in settings lifts the wait, and a missing password is asked for at the first check.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "mail/sign_in_choice.h"
#include "res/command_ids.h"
#include "res/string_ids.h"
#include "res/string_table.h"
#include "shell/frame_fixture.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// The greeting, CAPA refused, USER accepted and PASS (of `password`) answered with `reply`;
// then the goodbye.
std::vector<SPeerStep> RefusedLogin(const std::string& password, const std::string& reply) {
    return {ServerSays("+OK ready\r\n"),
            ClientSends("CAPA"),
            ServerSays("-ERR unknown command\r\n"),
            ClientSends(std::string("USER ") + TEST_USER),
            ServerSays("+OK\r\n"),
            ClientSends("PASS " + password),
            ServerSays(reply + "\r\n"),
            ClientSends("QUIT"),
            ClientCloses()};
}

class FrameSignInTest : public FrameTest {
protected:
    FrameSignInTest() {
        m_settings->m_dwUpdateInterval = 60;
        m_settings->m_bAutoNotify = true;
    }

    // Moves the clock a timer period at a time, at most `ticks` times, until a check starts;
    // lets it end. Whether one started.
    bool CheckWithin(int ticks) {
        const std::size_t ends = m_window.m_ends.size();
        for (int tick = 0; tick < ticks; ++tick) {
            Advance(AutoCheckPeriod(m_settings->m_dwUpdateInterval));
            if (State() != STATE_IDLE || m_window.m_ends.size() > ends) {
                PumpUntilEnds(ends + 1);
                return true;
            }
        }
        return false;
    }

    // The first check, started at once, by the peer on m_port.
    void FirstCheckRefused(const std::string& reply) {
        m_pPeer = std::make_unique<CScriptedPopPeer>(RefusedLogin(TEST_PASSWORD, reply), m_port);
        UsePeer(*m_pPeer);
        Start();
        Command(ID_MAIL_CHECK);
        PumpUntilEnds(1);
        EXPECT_THAT(m_pPeer->Finish(), IsEmpty());
    }

    // Every conversation of a test comes to this port, one peer after the other.
    CPeerPort m_port;
    std::unique_ptr<CScriptedPopPeer> m_pPeer;
};

TEST_F(FrameSignInTest, ARefusedPasswordIsNeverSentAgainByAnAutomaticCheck) {
    FirstCheckRefused("-ERR [AUTH] Invalid credentials");
    EXPECT_EQ(m_window.Status(),
              "Error: POP3 Server refused Username/Password: -ERR [AUTH] Invalid credentials");
    EXPECT_TRUE(m_frame.IsSignInRefused());
    EXPECT_EQ(m_window.m_nSignInWaits, 1);
    // Ten intervals and more: no check starts (a second connection would find no peer).
    EXPECT_FALSE(CheckWithin(120));
    EXPECT_EQ(m_window.m_nSignInWaits, 1);
    EXPECT_EQ(m_ui.PasswordPrompts(), 0);
}

TEST_F(FrameSignInTest, ANewPasswordFromTheStoreLiftsTheWait) {
    FirstCheckRefused("-ERR [AUTH] Invalid credentials");
    int rereads = 0;
    m_window.m_onReread = [&] {
        ++rereads;
        return true;
    };
    EXPECT_FALSE(CheckWithin(30));
    EXPECT_GT(rereads, 0);
    // Another process stored a new password: the next reading finds it.
    m_pPeer =
        std::make_unique<CScriptedPopPeer>(RefusedLogin("n3w-pass", "-ERR still wrong"), m_port);
    m_window.m_onReread = [this] {
        m_settings->m_strPassword = "n3w-pass";
        return true;
    };
    EXPECT_TRUE(CheckWithin(30));
    EXPECT_THAT(m_pPeer->Finish(), IsEmpty());
    // Refused again: waiting again, told once more.
    EXPECT_TRUE(m_frame.IsSignInRefused());
    EXPECT_EQ(m_window.m_nSignInWaits, 2);
}

TEST_F(FrameSignInTest, TheWindowAsksForTheAccountsPasswordWithSavePassword) {
    m_window.m_bAsksForPassword = true;
    m_settings->m_bSavePassword = true;
    m_ui.QueuePasswordAnswer({true, "n3w-pass", false});
    FirstCheckRefused("-ERR [AUTH] Invalid credentials");
    // The check that the new password brings.
    std::vector<SPeerStep> login = LoginScript("+OK 0 0\r\n", CapaRefused());
    for (SPeerStep& step : login) {
        if (step.strText == std::string("PASS ") + TEST_PASSWORD) {
            step.strText = "PASS n3w-pass";
        }
    }
    CScriptedPopPeer second(std::vector{ServerSays("+OK ready\r\n")} + login + QuitScript(),
                            m_port);
    PumpUntilEnds(2);
    EXPECT_THAT(second.Finish(), IsEmpty());
    EXPECT_THAT(m_ui.SavePrompts(), ElementsAre(std::string(TEST_USER) + "@127.0.0.1 save=1"));
    EXPECT_EQ(m_settings->m_strPassword, "n3w-pass");
    EXPECT_FALSE(m_settings->m_bSavePassword);
    EXPECT_FALSE(m_frame.IsSignInRefused());
    EXPECT_EQ(m_window.m_nSignInWaits, 0);
}

TEST_F(FrameSignInTest, ABusyMailboxIsTriedAgainLaterAndIsNoWrongPassword) {
    FirstCheckRefused("-ERR [IN-USE] Mailbox locked");
    EXPECT_EQ(m_window.Status(),
              LoadString(IDS_ERR_SIGN_IN_LATER) + ": -ERR [IN-USE] Mailbox locked");
    EXPECT_FALSE(m_frame.IsSignInRefused());
    CScriptedPopPeer again(RefusedLogin(TEST_PASSWORD, "-ERR [SYS/TEMP] Try later"), m_port);
    EXPECT_TRUE(CheckWithin(30));
    EXPECT_THAT(again.Finish(), IsEmpty());
    EXPECT_FALSE(m_frame.IsSignInRefused());
    EXPECT_EQ(m_window.m_nSignInWaits, 0);
}

TEST_F(FrameSignInTest, WithoutAStoredPasswordTheWindowAsksAtTheFirstCheck) {
    m_window.m_bAsksForPassword = true;
    m_settings->m_strPassword.clear();
    m_ui.QueuePasswordAnswer({true, TEST_PASSWORD, true});
    CScriptedPopPeer peer(std::vector{ServerSays("+OK ready\r\n")} +
                          LoginScript("+OK 0 0\r\n", CapaRefused()) + QuitScript());
    UsePeer(peer);
    Start();
    Command(ID_MAIL_CHECK);
    PumpUntilEnds(1);
    EXPECT_THAT(peer.Finish(), IsEmpty());
    EXPECT_EQ(m_ui.PasswordPrompts(), 1);
    EXPECT_THAT(m_window.m_ends, ElementsAre(std::pair{EFrameOperation::Check, true}));
    EXPECT_NE(m_window.Status(), LoadString(IDS_ERR_CONFIG_EMPTY));
}

TEST_F(FrameSignInTest, ADeclinedPromptIsNotRepeatedByAutomaticChecks) {
    m_window.m_bAsksForPassword = true;
    m_settings->m_strPassword.clear();
    Start();
    Command(ID_MAIL_CHECK);  // no answer queued: Cancel
    PumpUntilEnds(1);
    EXPECT_EQ(m_ui.PasswordPrompts(), 1);
    EXPECT_TRUE(CheckWithin(30));
    EXPECT_TRUE(CheckWithin(60));
    EXPECT_EQ(m_ui.PasswordPrompts(), 1);
    EXPECT_EQ(m_window.Status(), LoadString(IDS_ERR_CONFIG_EMPTY));
}

class FrameTokenRefusedTest : public FrameSignInTest, public testing::WithParamInterface<bool> {};

// A refused token: the window offers a new sign-in in the options; only a new sign-in (or
// other sign-in settings) lifts the wait.
TEST_P(FrameTokenRefusedTest, TheWindowOffersANewSignIn) {
    const bool bSignsInAgain = GetParam();
    m_window.m_bAsksForPassword = true;
    m_settings->m_strAuthentication = "xoauth2";
    m_settings->m_strPasswordCommand = "echo tok-1";
    m_ui.QueueMessageBoxAnswer(bSignsInAgain ? IDYES : IDNO);
    m_window.m_onOptions = [this] { m_settings->m_strPasswordCommand = "echo tok-2"; };
    m_pPeer = std::make_unique<CScriptedPopPeer>(
        std::vector{
            ServerSays("+OK ready\r\n"), ClientSends("CAPA"),
            ServerSays("-ERR unknown command\r\n"),
            ClientSends("AUTH XOAUTH2 " + Base64Encode(Xoauth2Response(TEST_USER, "tok-1"))),
            ServerSays("-ERR [AUTH] invalid token\r\n"), ClientSends("QUIT"), ClientCloses()},
        m_port);
    UsePeer(*m_pPeer);
    Start();
    Command(ID_MAIL_CHECK);
    PumpUntilEnds(1);
    EXPECT_THAT(m_pPeer->Finish(), IsEmpty());
    PumpUntil([this] { return m_ui.MessageBoxes().size() == 1; }, "the sign-in question");
    EXPECT_EQ(m_ui.MessageBoxes()[0].strText, LoadString(IDS_ASK_SIGN_IN_AGAIN));
    EXPECT_EQ(m_window.m_nOptionSheets, bSignsInAgain ? 1 : 0);
    EXPECT_EQ(m_frame.IsSignInRefused(), !bSignsInAgain);
    EXPECT_EQ(m_ui.PasswordPrompts(), 0);
}

INSTANTIATE_TEST_SUITE_P(Answers, FrameTokenRefusedTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& yes) {
                             return yes.param ? "SignsInAgain" : "Declines";
                         });

}  // namespace
