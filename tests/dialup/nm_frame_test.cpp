// SPDX-License-Identifier: GPL-3.0-or-later
// The frame's checks over the dial-up binding against a NetworkManager stand-in: testing the
// connection, dialling, following the dial and hanging up only what the program dialled,
// with the real worker talking to the scripted POP3 server.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "dialup/nm_stand_in.h"
#include "dialup/scripted_ras_link.h"
#include "res/command_ids.h"
#include "shell/frame_fixture.h"
#include "shell/state_icons.h"
#include "support/unresolvable_host.h"

namespace {

using testing::Contains;
using testing::IsEmpty;

const char* const DIAL_ERROR =
    "Error: dial in has failed (your provider could be busy or your settings incorrect)";

class NetworkManagerFrameTest : public testing::Test {
protected:
    NetworkManagerFrameTest() {
        CSettings& settings = *m_settings;
        UseScriptedPeerSettings(settings, m_dir.Path());
        settings.m_bMonitor = true;
        settings.m_bDialIn = true;
        settings.m_bAskDisconnect = true;
        settings.m_strServiceName = "Provider";
    }

    // m_doc is declared after m_frame and so is destroyed before it. Destroying the window here
    // ends the frame's work while the document it was created with still exists.
    ~NetworkManagerFrameTest() override { m_frame.Destroy(); }

    void SetUp() override {
        ASSERT_TRUE(m_nm.Start());
        ASSERT_EQ(m_ras.Load(), RASLINK_OK);
        m_strProfile = m_nm.AddProfile("Provider", "802-3-ethernet");
        m_frame.Create(m_doc);
        Advance(STARTUP_TIMER_MS);
    }

    // Dispatches what is due at the new time and does not wait for the bus or a socket;
    // PumpUntil() is for those.
    void Advance(std::uint32_t ms) {
        m_clock.Advance(ms);
        m_loop.DispatchPending();
    }

    void Command(UINT id) { m_loop.SendMessage(m_frame.Window(), WM_COMMAND, id, 0); }

    void PumpUntil(const std::function<bool()>& done) { m_loop.PumpUntil(done); }

    // A check through a dial that comes up; the peer's failures fail the test.
    void CheckThroughDial(const std::vector<STestMail>& mails) {
        CScriptedPopPeer peer(CheckScript(mails));
        m_settings->m_nPort = peer.Port();
        // m_ends keeps the entries of earlier checks, so the end of this one is recognised by the
        // list growing, not by its being non-empty.
        const std::size_t ends = m_window.m_ends.size();
        Command(ID_MAIL_CHECK);
        // SendMessage() has run the command's handler by the time it returns, so the state can be
        // checked at once.
        EXPECT_EQ(m_frame.GetState(), STATE_DIALLING);
        PumpUntil([&] { return m_frame.GetState() == STATE_RESOLVING; });
        // Pumping does not move the fake clock, so the settle time after the dial has to be added
        // by hand.
        Advance(DIAL_SETTLE_MS);
        PumpUntil([&] { return m_window.m_ends.size() > ends; });
        EXPECT_EQ(peer.Finish(), std::vector<std::string>{});
    }

    // A check on the line that is up, without a dial.
    void CheckOnTheLine(const std::vector<SPeerStep>& script) {
        CScriptedPopPeer peer(script);
        m_settings->m_nPort = peer.Port();
        const std::size_t ends = m_window.m_ends.size();
        Command(ID_MAIL_CHECK);
        EXPECT_NE(m_frame.GetState(), STATE_DIALLING);
        PumpUntil([&] { return m_window.m_ends.size() > ends; });
        EXPECT_EQ(peer.Finish(), std::vector<std::string>{});
    }

    std::size_t Calls(const char* method) const {
        return m_nm.ManagerCalls(QString::fromLatin1(method)).size();
    }

    CNetworkManagerStandIn m_nm;
    QString m_strProfile;
    CTempDir m_dir;
    CTestSettings m_settings;
    CRasAvailable m_available;
    CFakeTickClock m_clock{500000};
    CHeadlessLoop m_loop{m_clock};
    CRecordingFrameWindow m_window;
    CScriptedUiServices m_ui;
    CRecordingProgramStarter m_starter;
    CRasLink m_ras{m_nm.Address(), m_starter};
    CMainFrame m_frame{m_loop, m_window, m_ui, m_starter, m_ras};
    CEmailDoc m_doc{m_loop, m_frame.Window(), m_ui, m_starter, m_frame.Session()};
};

TEST_F(NetworkManagerFrameTest, ADialThatComesUpCarriesTheCheckAndYesHangsItUp) {
    // Queued before the check, because the question comes up while the check is being pumped to
    // its end.
    m_ui.QueueMessageBoxAnswer(IDYES);
    CheckThroughDial(NumberedMails(3));

    EXPECT_EQ(m_window.Status(), "3 Messages in Box");
    EXPECT_EQ(Calls("ActivateConnection"), 1u);
    ASSERT_EQ(m_ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(m_ui.MessageBoxes()[0].strText,
              "You have 3 mail in your box !\nShould I disconnect Dial-Up Networking ?");
    EXPECT_EQ(Calls("DeactivateConnection"), 1u);
    EXPECT_THAT(m_nm.ActiveConnections(), IsEmpty());
    EXPECT_EQ(m_frame.DialUp().m_hRasConn, 0u);
}

TEST_F(NetworkManagerFrameTest, ADialThatFailsShowsTheServicesTextAndTheDialError) {
    // Keeps the activation pending, so the test itself decides how the dial ends.
    ASSERT_TRUE(m_nm.HoldActivations());
    Command(ID_MAIL_CHECK);
    ASSERT_EQ(m_frame.GetState(), STATE_DIALLING);
    const QString active = m_nm.ActiveConnections().value(0);
    ASSERT_TRUE(m_nm.SetActiveState(active, NM_ACTIVE_DEACTIVATED, NM_REASON_LOGIN_FAILED));
    PumpUntil([&] { return !m_window.m_ends.empty(); });

    EXPECT_EQ(m_frame.GetState(), STATE_IDLE);
    ASSERT_EQ(m_ui.MessageBoxes().size(), 1u);
    // The reason given by the service goes into the message box, while the status line shows the
    // general dial error.
    EXPECT_EQ(m_ui.MessageBoxes()[0].strText,
              "The login to the network failed: the user name or the password may be wrong.");
    EXPECT_EQ(m_window.Status(), DIAL_ERROR);
    EXPECT_EQ(m_frame.GetIcon(), IDI_ERROR_STATE);
    // It went down by itself: there is nothing to hang up.
    EXPECT_EQ(Calls("DeactivateConnection"), 0u);
}

TEST_F(NetworkManagerFrameTest, AnEntryThatIsGoneIsADialThatCannotStart) {
    // SetUp() added a profile only for "Provider", so the dial fails before any activation is
    // requested. The frame is idle again without pumping.
    m_settings->m_strServiceName = "Gone";
    Command(ID_MAIL_CHECK);
    EXPECT_EQ(m_frame.GetState(), STATE_IDLE);
    EXPECT_EQ(m_window.Status(), DIAL_ERROR);
    EXPECT_EQ(Calls("ActivateConnection"), 0u);
}

TEST_F(NetworkManagerFrameTest, WithoutAskDisconnectEveryCheckHangsUpWithoutAQuestion) {
    m_settings->m_bAskDisconnect = false;
    CheckThroughDial(NumberedMails(1));
    CheckThroughDial(NumberedMails(2));
    // The first check hung up its line, so the second had to dial again: two activations and two
    // deactivations.
    EXPECT_EQ(Calls("ActivateConnection"), 2u);
    EXPECT_EQ(Calls("DeactivateConnection"), 2u);
    EXPECT_THAT(m_ui.MessageBoxes(), IsEmpty());
    EXPECT_THAT(m_nm.ActiveConnections(), IsEmpty());
}

TEST_F(NetworkManagerFrameTest, NoKeepsTheLineAndTheNextCheckNeitherDialsNorAsks) {
    m_ui.QueueMessageBoxAnswer(IDNO);
    CheckThroughDial(NumberedMails(1));
    EXPECT_EQ(m_ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(m_nm.ActiveConnections().size(), 1);

    // The line kept by the answer "no" is still up, so this check uses it. The program has given
    // up its claim, so no second question comes, and the counts below stay at one dial and one
    // box.
    CheckOnTheLine(CheckScript(NumberedMails(2)));
    EXPECT_EQ(m_window.Status(), "2 Messages in Box");
    EXPECT_EQ(Calls("ActivateConnection"), 1u);
    EXPECT_EQ(m_ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(Calls("DeactivateConnection"), 0u);
}

TEST_F(NetworkManagerFrameTest, SixConnectionsOfOtherProgramsAreUpAndNeverTakenDown) {
    // With asking off, a line the program had claimed would be taken down without a message box,
    // so the connections staying up shows that there was no claim.
    m_settings->m_bAskDisconnect = false;
    for (int i = 0; i < 6; ++i) {
        m_nm.AddActiveConnection(m_strProfile);
    }
    CheckOnTheLine(CheckScript(NumberedMails(1)));
    // Nor after an error.
    CheckOnTheLine({ServerSays("+OK ready\r\n"), ClientSends("CAPA"),
                    ServerSays("-ERR unknown command\r\n"),
                    ClientSends(std::string("USER ") + TEST_USER), ServerSays("+OK\r\n"),
                    ClientSends(std::string("PASS ") + TEST_PASSWORD), ServerSays("-ERR wrong\r\n"),
                    ClientSends("QUIT"), ClientCloses()});
    EXPECT_EQ(m_window.m_ends.back(), (std::pair{EFrameOperation::Check, false}));
    EXPECT_EQ(Calls("ActivateConnection"), 0u);
    EXPECT_EQ(Calls("DeactivateConnection"), 0u);
    EXPECT_EQ(m_nm.ActiveConnections().size(), 6);
}

TEST_F(NetworkManagerFrameTest, OfflineTheAutomaticChecksComeAtTheDialUpPace) {
    m_settings->m_bDialIn = false;
    m_settings->m_dwUpdateInterval = 60;
    m_settings->m_dwDialUpInterval = 2;
    Command(ID_MAIL_NOTIFY);  // automatic checking on, armed now
    // The dial-up interval of 2 counts minutes and the update interval of 60 counts seconds.
    // Twenty ticks of 6 s make exactly 120 s, which is not yet enough; the check comes with the
    // next tick, at 126 s.
    for (int tick = 1; tick <= 20; ++tick) {
        Advance(6000);
        ASSERT_EQ(m_window.Status(), "Mail not checked yet") << "tick " << tick;
    }
    Advance(6000);
    EXPECT_EQ(m_window.Status(), "Network is not connnected");

    // Online again: the update interval counts.
    m_nm.AddActiveConnection(m_strProfile);
    // A name that cannot be resolved lets the check start and fail without a scripted server.
    m_settings->m_strServerName = UNRESOLVABLE_HOST;
    // Ten ticks make 60 s, the update interval itself, and the frame is still idle; the tick at 66
    // s starts the check.
    for (int tick = 1; tick <= 10; ++tick) {
        Advance(6000);
        ASSERT_EQ(m_frame.GetState(), STATE_IDLE) << "tick " << tick;
    }
    // Marks where the new status texts begin, so an earlier one cannot satisfy the search below.
    const std::size_t shown = m_window.m_status.size();
    Advance(6000);
    // The check began with its lookup, which may already have failed and said so.
    const std::vector<std::string> since(m_window.m_status.begin() + static_cast<long>(shown),
                                         m_window.m_status.end());
    EXPECT_THAT(since, Contains("Updating mail: Host name lookup (DNS) launched"));
    // Lets the lookup finish before the fixture is taken down.
    PumpUntil([&] { return m_frame.GetState() == STATE_IDLE; });
}

}  // namespace
