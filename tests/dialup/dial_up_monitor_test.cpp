// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialup/dial_up_monitor.h"

#include <gtest/gtest.h>

#include "dialup/scripted_ras_link.h"
#include "mail/transfer_frame.h"
#include "platform/headless_loop.h"
#include "shell/test_settings.h"
#include "support/recording_program_starter.h"
#include "support/scripted_ui_services.h"
#include "support/temp_dir.h"

namespace {

// Tests when the monitor counts a line as up, what it hands over when it dials, and when it asks
// about a line or hangs it up. A scripted link records the dials and hang-ups, and message box
// answers are queued in advance. The hang-up tests skip dialling and set the monitor's fields
// directly: m_bDialled, the claim that the program dialled the line, and m_hRasConn, its handle.
// One test uses a real CRasLink that finds no bus.
class DialUpMonitorTest : public testing::Test {
protected:
    CTestSettings m_settings;
    CScriptedRasLink m_link;
    CScriptedUiServices m_ui;
    CFakeTickClock m_clock{1000};
    CHeadlessLoop m_loop{m_clock};
    // Declared last because it is constructed with the link, the services and the loop above.
    CDialUpMonitor m_monitor{m_link, m_ui, m_loop};
};

TEST_F(DialUpMonitorTest, WithoutTheServiceTheLineIsAlwaysUpAndNeverHungUp) {
    const CTempDir dir;
    CRecordingProgramStarter starter;
    CRasLink unbound("unix:path=" + (dir / "no-bus").string(), starter);
    EXPECT_EQ(unbound.Load(), RASLINK_NO_LIBRARY);
    CDialUpMonitor monitor(unbound, m_ui, m_loop);
    // A claim and a handle together would normally lead to a question or a hang-up. Here neither
    // happens, and the handle is still 5 afterwards.
    monitor.m_bDialled = true;
    monitor.m_hRasConn = 5;
    EXPECT_TRUE(monitor.IsConnected());
    EXPECT_NE(monitor.DialIn(1), 0u);
    EXPECT_EQ(monitor.AskDisconnect(OUTCOME_DONE, 3), 0);
    EXPECT_TRUE(m_ui.MessageBoxes().empty());
    EXPECT_EQ(monitor.m_hRasConn, 5u);
}

TEST_F(DialUpMonitorTest, AnyActiveConnectionCountsAndErrorsCountAsNone) {
    const CRasAvailable available;
    m_link.m_dwConnections = 0;
    EXPECT_FALSE(m_monitor.IsConnected());
    m_link.m_dwConnections = 2;
    EXPECT_TRUE(m_monitor.IsConnected());
    // The count is still 2 from the step before, so this shows that a failed enumeration outweighs
    // the number.
    m_link.m_dwEnumResult = 603;  // more connections than there is room for
    EXPECT_FALSE(m_monitor.IsConnected());
}

TEST_F(DialUpMonitorTest, DialsTheEntryWithTheLoginOfTheSettings) {
    m_settings->m_strServiceName = "Provider";
    m_settings->m_strLogin = "joe";
    m_settings->m_strDialUpPassword = "dial secret";
    EXPECT_EQ(m_monitor.DialIn(9), 0u);
    ASSERT_EQ(m_link.m_dials.size(), 1u);
    const SRasDialParams& params = m_link.m_dials[0];
    EXPECT_EQ(params.strEntryName, "Provider");
    EXPECT_EQ(params.strPhoneNumber, "");
    EXPECT_EQ(params.strCallbackNumber, "*");
    EXPECT_EQ(params.strUserName, "joe");
    EXPECT_EQ(params.strPassword, "dial secret");
    EXPECT_EQ(params.strDomain, "*");
    EXPECT_EQ(m_link.m_pNotifyWindows, &m_loop);
    // The window given to DialIn() is passed on to the link as the one to notify; the handle 77
    // checked next comes from the scripted link.
    EXPECT_EQ(m_link.m_hNotifyWindow, 9u);
    EXPECT_EQ(m_monitor.m_hRasConn, 77u);
}

TEST_F(DialUpMonitorTest, QuestionsNameTheOutcome) {
    // Only the text for a finished check uses the count: the error question below is also given 3
    // and does not show it.
    EXPECT_EQ(HangUpQuestion(OUTCOME_DONE, 3),
              "You have 3 mail in your box !\nShould I disconnect Dial-Up Networking ?");
    EXPECT_EQ(HangUpQuestion(OUTCOME_ERROR, 3),
              "An error occured!\nShould I disconnect Dial-Up Networking ?");
    EXPECT_EQ(HangUpQuestion(OUTCOME_CANCELLED, 0),
              "Transfer has been canceled !\nShould I disconnect Dial-Up Networking ?");
    // An outcome outside the known ones gives an empty text.
    EXPECT_EQ(HangUpQuestion(7, 1), "");
}

TEST_F(DialUpMonitorTest, YesHangsUpTheProgramsLine) {
    const CRasAvailable available;
    m_settings->m_bAskDisconnect = true;
    m_monitor.m_bDialled = true;
    m_monitor.m_hRasConn = 77;
    m_ui.QueueMessageBoxAnswer(IDYES);
    EXPECT_EQ(m_monitor.AskDisconnect(OUTCOME_DONE, 3), 0);
    ASSERT_EQ(m_ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(m_ui.MessageBoxes()[0].nStyle, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(m_link.m_hangUps, std::vector<HRASCONN>{77});
    EXPECT_EQ(m_monitor.m_hRasConn, 0u);
    // Asked at most once: the handle is gone.
    EXPECT_EQ(m_monitor.AskDisconnect(OUTCOME_DONE, 3), 0);
    EXPECT_EQ(m_ui.MessageBoxes().size(), 1u);
}

TEST_F(DialUpMonitorTest, NoKeepsTheLineAndGivesUpTheClaim) {
    const CRasAvailable available;
    m_settings->m_bAskDisconnect = true;
    m_monitor.m_bDialled = true;
    m_monitor.m_hRasConn = 77;
    // Only one answer is queued, for the first call. That call clears m_bDialled, so the second
    // one neither asks nor hangs up.
    m_ui.QueueMessageBoxAnswer(IDNO);
    EXPECT_EQ(m_monitor.AskDisconnect(OUTCOME_ERROR, 0), 0);
    EXPECT_TRUE(m_link.m_hangUps.empty());
    EXPECT_FALSE(m_monitor.m_bDialled);
    EXPECT_EQ(m_monitor.AskDisconnect(OUTCOME_ERROR, 0), 0);
    EXPECT_EQ(m_ui.MessageBoxes().size(), 1u);
}

TEST_F(DialUpMonitorTest, WithoutAskDisconnectTheLineIsHungUpSilently) {
    const CRasAvailable available;
    m_settings->m_bAskDisconnect = false;
    m_monitor.m_bDialled = true;
    m_monitor.m_hRasConn = 77;
    m_monitor.AskDisconnect(OUTCOME_CANCELLED, 0);
    EXPECT_TRUE(m_ui.MessageBoxes().empty());
    EXPECT_EQ(m_link.m_hangUps, std::vector<HRASCONN>{77});
}

TEST_F(DialUpMonitorTest, ALineThatIsNotTheProgramsIsNeverTouched) {
    const CRasAvailable available;
    // With asking switched off, a claimed line would be hung up silently. The handle alone,
    // without m_bDialled, must not be enough for that.
    m_settings->m_bAskDisconnect = false;
    m_monitor.m_bDialled = false;
    m_monitor.m_hRasConn = 77;
    m_monitor.AskDisconnect(OUTCOME_DONE, 1);
    EXPECT_TRUE(m_link.m_hangUps.empty());
}

}  // namespace
