// SPDX-License-Identifier: GPL-3.0-or-later
// The main frame on the headless loop with the fake clock: its timers, its states, what it
// shows, its commands and closing, with the real worker talking to a scripted POP3 server.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "mail/host_lookup.h"
#include "mail/pop_session.h"
#include "res/command_ids.h"
#include "res/string_ids.h"
#include "res/string_table.h"
#include "shell/frame_fixture.h"
#include "shell/state_icons.h"
#include "support/case_names.h"
#include "support/unresolvable_host.h"

namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Not;

// ---- Automatic checking ----

struct SIntervalCase {
    const char* name;
    std::uint32_t dwInterval;
    // In milliseconds: a tenth of the interval, but at least 1000 and at most 60000. 9 seconds
    // would give 900 and are raised to 1000; 601 seconds would give 60100 and are cut to 60000.
    UINT nPeriod;  // of TIMER_AUTOCHECK
    // The elapsed time must exceed the interval, not merely reach it. With 10 seconds and ticks of
    // one second, tick 10 stands at exactly 10000 ms and does nothing, and tick 11 starts the
    // check.
    int nTicks;    // the tick at which the check starts
};

class AutoCheckTest : public FrameTest, public testing::WithParamInterface<SIntervalCase> {
protected:
    AutoCheckTest() { UsePeer(m_silentServer); }
    // A test may end with its check still running against the silent server. The check is stopped
    // and its end awaited here, while the peer and the frame still exist; members and base are
    // destroyed after this body.
    ~AutoCheckTest() override {
        if (State() != STATE_IDLE) {
            Command(ID_MAIL_STOP);
            PumpUntil([this] { return State() == STATE_IDLE; });
        }
    }

    // A server that never gets past its greeting: a check, once begun, cannot end before the
    // test has looked at it.
    CScriptedPopPeer m_silentServer{{ServerSays("+OK ready\r\n"), PauseUntilReleased()}};
};

TEST_P(AutoCheckTest, TicksAtATenthAndChecksAtTheFirstTickAfterTheInterval) {
    m_settings->m_bAutoNotify = true;
    m_settings->m_dwUpdateInterval = GetParam().dwInterval;
    Start();
    // Once the start-up timer is over, the automatic check's timer is the only one left, so the
    // time to the next timer is its period.
    ASSERT_EQ(m_loop.NextTimerDue(), GetParam().nPeriod);

    for (int tick = 1; tick < GetParam().nTicks; ++tick) {
        Advance(GetParam().nPeriod);
        // An assertion, not an expectation: after a check that began too early the remaining ticks
        // would prove nothing.
        ASSERT_EQ(State(), STATE_IDLE) << "tick " << tick;
    }
    Advance(GetParam().nPeriod);
    EXPECT_NE(State(), STATE_IDLE);
    // Entry 0 is the text shown before the check began.
    EXPECT_EQ(m_window.m_status.at(1), "Updating Mail");
    EXPECT_EQ(m_window.m_strCaption, "Larkbell - Updating Mail");
    // 0 means that no automatic check is armed; the running check has used up the start time.
    EXPECT_EQ(m_frame.GetCheckStart(), 0u);
}

// From 600 seconds on the period stays at 60000 ms and the number of ticks grows instead. 601
// seconds are passed at tick 11, at 660 seconds; 3600 seconds are reached at tick 60 and passed at
// tick 61.
INSTANTIATE_TEST_SUITE_P(Intervals, AutoCheckTest,
                         testing::Values(SIntervalCase{"Zero", 0, 1000, 1},
                                         SIntervalCase{"NineSeconds", 9, 1000, 10},
                                         SIntervalCase{"TenSeconds", 10, 1000, 11},
                                         SIntervalCase{"OneMinute", 60, 6000, 11},
                                         SIntervalCase{"TenMinutes", 600, 60000, 11},
                                         SIntervalCase{"JustOverTenMinutes", 601, 60000, 11},
                                         SIntervalCase{"OneHour", 3600, 60000, 61}),
                         CaseName());

TEST_F(AutoCheckTest, AWrapOfTheTickCounterKeepsTheSchedule) {
    // The elapsed time has to be an unsigned difference, which stays right when the counter wraps:
    // from 0xFFFFFF00 to 0x00000100 it is 0x200, or 512 ms. Comparing the two counts directly
    // would take the later one for the earlier.
    m_clock.Set(0xFFFFFFFFu - 2500u);
    m_settings->m_bAutoNotify = true;
    m_settings->m_dwUpdateInterval = 10;
    Start();
    for (int tick = 1; tick <= 10; ++tick) {
        Advance(1000);  // the counter wraps at the third tick
        ASSERT_EQ(State(), STATE_IDLE) << "tick " << tick;
    }
    Advance(1000);
    EXPECT_NE(State(), STATE_IDLE);
}

TEST_F(AutoCheckTest, ArmingAtTickZeroStillArms) {
    // The subtraction wraps on purpose: the counter stands at exactly 0 when the start-up timer
    // fires inside Start and the automatic check is armed. As a start time of 0 means "not armed",
    // that moment must be recorded as something else, or the check would never come.
    m_clock.Set(0u - STARTUP_TIMER_MS);
    m_settings->m_bAutoNotify = true;
    m_settings->m_dwUpdateInterval = 0;
    Start();
    EXPECT_NE(m_frame.GetCheckStart(), 0u);
    Advance(1000);
    EXPECT_NE(State(), STATE_IDLE);
}

TEST_F(AutoCheckTest, CheckOnStartupChecksAtTheFirstTickOfTheStartupTimer) {
    m_settings->m_bCheckOnStartup = true;
    // Created directly, because Start would already run the clock past the start-up timer, and the
    // millisecond before it is what matters here.
    m_frame.Create(m_doc);
    Advance(STARTUP_TIMER_MS - 1);
    EXPECT_EQ(State(), STATE_IDLE);
    Advance(1);
    EXPECT_NE(State(), STATE_IDLE);
}

TEST_F(AutoCheckTest, NotifyTogglesMenuToolBarAndTheSetting) {
    Start();
    EXPECT_EQ(m_window.m_menuTexts[ID_MAIL_NOTIFY], "&Enable Notify");
    EXPECT_EQ(m_window.m_toolBarImages[NOTIFY_TOOLBAR_SLOT], NOTIFY_IMAGE_OFF);
    // Neither the start-up timer nor an automatic check is pending, so the frame is not woken at
    // all while notification is off.
    EXPECT_EQ(m_loop.NextTimerDue(), std::nullopt);

    Command(ID_MAIL_NOTIFY);
    EXPECT_TRUE(m_settings->m_bAutoNotify);
    EXPECT_EQ(m_window.m_menuTexts[ID_MAIL_NOTIFY], "&Disable Notify");
    EXPECT_EQ(m_window.m_toolBarImages[NOTIFY_TOOLBAR_SLOT], NOTIFY_IMAGE_ON);
    // A tenth of the interval, so 60 seconds are in force here.
    EXPECT_EQ(m_loop.NextTimerDue(), 6000u);

    Command(ID_MAIL_NOTIFY);
    EXPECT_FALSE(m_settings->m_bAutoNotify);
    EXPECT_EQ(m_window.m_menuTexts[ID_MAIL_NOTIFY], "&Enable Notify");
    EXPECT_EQ(m_loop.NextTimerDue(), std::nullopt);
}

// ---- A check and what it shows ----

struct SCountCase {
    const char* name;
    int nMessages;
    const char* text;
    UINT nIcon;
};

class CountTest : public FrameTest, public testing::WithParamInterface<SCountCase> {};

TEST_P(CountTest, ShowsTheCountInTitleStatusAndIcon) {
    Start();
    CheckServer(NumberedMails(GetParam().nMessages));

    EXPECT_EQ(State(), STATE_IDLE);
    EXPECT_EQ(m_window.Status(), GetParam().text);
    EXPECT_EQ(m_window.m_strCaption, std::string("Larkbell - ") + GetParam().text);
    EXPECT_EQ(m_frame.GetIcon(), GetParam().nIcon);
    EXPECT_EQ(m_doc.GetMailCount(), GetParam().nMessages);
    // GetSelectedNumber counts from 1 and gives 0 for no selection. SetSelection counts rows from
    // 0, so row 0 is number 1.
    EXPECT_EQ(m_doc.GetSelectedNumber(), GetParam().nMessages > 0 ? 1 : 0);
    EXPECT_THAT(m_window.m_ends, ElementsAre(std::pair{EFrameOperation::Check, true}));
    EXPECT_EQ(m_window.m_nSlotCommand, ID_MAIL_CHECK);
    // -1 means that the watchdog is not running. It is set to 0 when an operation begins and
    // counts up with its ticks.
    EXPECT_EQ(m_frame.GetWatchdog(), -1);
}

// The icon is 200 plus the number of messages up to 8; with 12 it is 209, whatever the exact
// number.
INSTANTIATE_TEST_SUITE_P(Counts, CountTest,
                         testing::Values(SCountCase{"None", 0, "No Messages in Box", 200},
                                         SCountCase{"One", 1, "1 Message in Box", 201},
                                         SCountCase{"Three", 3, "3 Messages in Box", 203},
                                         SCountCase{"Eight", 8, "8 Messages in Box", 208},
                                         SCountCase{"Twelve", 12, "12 Messages in Box", 209}),
                         CaseName());

TEST_F(FrameTest, ACheckWalksThroughLookupAndTransfer) {
    Start();
    CScriptedPopPeer peer(CheckScript(NumberedMails(2)));
    UsePeer(peer);
    Command(ID_MAIL_CHECK);
    // Still visible here because the lookup answers through a posted message, which the frame does
    // not see before the loop is pumped.
    EXPECT_EQ(State(), STATE_RESOLVING);
    EXPECT_EQ(m_window.m_nSlotCommand, ID_MAIL_STOP);
    EXPECT_EQ(m_window.m_strSlotText, "&Stop Mail Transfer");
    EXPECT_EQ(m_frame.GetWatchdog(), 0);
    EXPECT_FALSE(m_frame.IsCommandEnabled(ID_MAIL_CHECK));
    EXPECT_TRUE(m_frame.IsCommandEnabled(ID_MAIL_STOP));
    // The argument is the total of operations ended since the start of the test, not a number of
    // further ones. Tests that have already let a check finish therefore pass 2.
    PumpUntilEnds(1);
    EXPECT_THAT(peer.Finish(), IsEmpty());

    EXPECT_TRUE(m_frame.IsHostResolved());
    EXPECT_EQ(m_window.m_status.at(1), "Updating Mail");
    EXPECT_EQ(m_window.m_status.at(2), "Updating mail: Host name lookup (DNS) launched");
    EXPECT_EQ(m_window.m_status.at(3), "Updating Mail: Host name lookup (DNS) succesfull");
    EXPECT_EQ(m_window.m_status.at(4), "Updating Mail");
    EXPECT_EQ(m_window.Status(), "2 Messages in Box");
    EXPECT_EQ(m_window.m_progress.front(), "Establishing connection to POP3 Server..0%");
    EXPECT_EQ(m_window.m_strSlotText, "&Check Mail");
    EXPECT_GE(m_window.m_nRefreshes, 2);

    // The address is kept: the next check needs no lookup.
    const std::size_t before = m_window.m_status.size();
    CheckServer(NumberedMails(3));
    // The size taken before the check is the index of its first new text, "Updating Mail". The
    // success text follows directly, without the "launched" one between them that a real lookup
    // shows.
    EXPECT_EQ(m_window.m_status.at(before + 1), "Updating Mail: Host name lookup (DNS) succesfull");
    EXPECT_EQ(m_window.Status(), "3 Messages in Box");
}

TEST_F(FrameTest, AnErrorReportLeavesItsTextAndTheErrorIcon) {
    m_settings->m_bMessageBoxOnErrors = true;
    Start();
    // The server refuses CAPA, so the client goes on with plain USER and PASS, and after the
    // refused password it still takes its leave with QUIT. The server's own line ends up in the
    // status text unchanged.
    CScriptedPopPeer peer({ServerSays("+OK ready\r\n"), ClientSends("CAPA"),
                           ServerSays("-ERR unknown command\r\n"),
                           ClientSends(std::string("USER ") + TEST_USER), ServerSays("+OK\r\n"),
                           ClientSends(std::string("PASS ") + TEST_PASSWORD),
                           ServerSays("-ERR wrong\r\n"), ClientSends("QUIT"), ClientCloses()});
    UsePeer(peer);
    Command(ID_MAIL_CHECK);
    PumpUntilEnds(1);
    EXPECT_THAT(peer.Finish(), IsEmpty());

    EXPECT_EQ(m_window.Status(), "Error: POP3 Server refused Username/Password: -ERR wrong");
    EXPECT_EQ(m_frame.GetIcon(), IDI_ERROR_STATE);
    // The title keeps the error too, so that it is seen after the box is gone.
    EXPECT_EQ(m_window.m_strCaption,
              "Larkbell - Error: POP3 Server refused Username/Password: -ERR wrong");
    ASSERT_EQ(m_ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(m_ui.MessageBoxes()[0].strText,
              "Error: POP3 Server refused Username/Password: -ERR wrong");
    EXPECT_EQ(State(), STATE_IDLE);
    EXPECT_THAT(m_window.m_ends, ElementsAre(std::pair{EFrameOperation::Check, false}));
}

TEST_F(FrameTest, AFailedLookupIsShownAndForgetsTheAddress) {
    m_settings->m_strServerName = UNRESOLVABLE_HOST;
    Start();
    Command(ID_MAIL_CHECK);
    PumpUntilEnds(1);
    EXPECT_EQ(m_window.Status(), "Error: Host name lookup (DNS) failed");
    EXPECT_EQ(m_frame.GetIcon(), IDI_ERROR_STATE);
    // A failed lookup leaves no address behind, so the next check has to look the name up again. A
    // failed connection does not do that.
    EXPECT_FALSE(m_frame.IsHostResolved());
    EXPECT_EQ(State(), STATE_IDLE);
}

TEST_F(FrameTest, ProgressAnimatesTheIconWhileBusy) {
    Start();
    CScriptedPopPeer peer({ServerSays("+OK ready\r\n"), PauseUntilReleased()});
    UsePeer(peer);
    Command(ID_MAIL_CHECK);
    PumpUntilPaused(peer);
    // Drops the icons shown while the check was starting, so that the three ticks below account
    // for the whole list.
    m_window.m_icons.clear();
    Advance(1000);
    Advance(1000);
    Advance(1000);
    EXPECT_THAT(m_window.m_icons, ElementsAre(IDI_TRANSFER, IDI_NO_MAIL, IDI_TRANSFER));
    // The peer is a local of this test, so the worker's end is awaited before the peer goes.
    Command(ID_MAIL_STOP);
    PumpUntilEnds(1);
}

// ---- Check while busy, Stop in each state ----

TEST_F(FrameTest, CheckWhileBusyAndStopWhileIdleDoNothing) {
    Start();
    const std::vector<std::string> before = m_window.m_status;
    Command(ID_MAIL_STOP);
    EXPECT_EQ(m_window.m_status, before);
    EXPECT_EQ(State(), STATE_IDLE);

    Command(ID_MAIL_CHECK);
    // Taken right after the first command and compared with the state after the second, which must
    // change neither the state nor the texts shown.
    const int state = State();
    const std::size_t shown = m_window.m_status.size();
    Command(ID_MAIL_CHECK);
    EXPECT_EQ(State(), state);
    EXPECT_EQ(m_window.m_status.size(), shown);
    Command(ID_MAIL_STOP);
}

TEST_F(FrameTest, StopWhileResolvingEndsTheCheck) {
    Start();
    Command(ID_MAIL_CHECK);
    ASSERT_EQ(State(), STATE_RESOLVING);
    Command(ID_MAIL_STOP);
    // Idle as soon as the command returns, without pumping. A stop during the transfer goes
    // through STATE_CANCELLING instead, as the worker has to report first.
    EXPECT_EQ(State(), STATE_IDLE);
    // Whether the lookup's answer had already been posted decides which of the two it is.
    EXPECT_THAT(m_window.Status(), testing::AnyOf("Mail update cancelled by user's request",
                                                  "Error: Host name lookup (DNS) cancel failed"));
    EXPECT_EQ(m_frame.GetIcon(), IDI_ERROR_STATE);
    EXPECT_EQ(m_window.m_nSlotCommand, ID_MAIL_CHECK);
    EXPECT_EQ(m_frame.GetWatchdog(), -1);
    EXPECT_THAT(m_window.m_ends, ElementsAre(std::pair{EFrameOperation::Check, false}));
}

TEST_F(FrameTest, ALateLookupAnswerAfterAFailedCancelStillStartsTheTransfer) {
    // Make sure the record changes when this test's lookup is done.
    {
        // A loop and a window apart from the frame's, so that the answer to this lookup never
        // reaches the frame.
        CHeadlessLoop loop(m_clock);
        struct SSink : IWindowProc {
            LRESULT WindowProc(UINT, WPARAM, LPARAM) override { return 0; }
        } sink;
        const HWND window = loop.CreateWindow(sink);
        // The record of the last lookup outlives a test. An IPv6 literal puts a different address
        // family into it without needing a name server, so an IPv4 address seen there later must
        // come from the check below.
        ASSERT_NE(StartHostLookup(loop, window, "::1"), 0u);
        while (!ResolvedHostAddress() || ResolvedHostAddress()->family != AF_INET6) {
            std::this_thread::yield();
        }
    }
    Start();
    CScriptedPopPeer peer(CheckScript(NumberedMails(4)));
    UsePeer(peer);
    Command(ID_MAIL_CHECK);
    // The answer is posted together with the record, so once the record is there the
    // cancellation comes too late.
    while (!ResolvedHostAddress() || ResolvedHostAddress()->family != AF_INET) {
        // Yields without pumping: the answer has to stay in the queue, undelivered, until Stop has
        // tried to cancel the lookup.
        std::this_thread::yield();
    }
    Command(ID_MAIL_STOP);
    EXPECT_EQ(State(), STATE_IDLE);
    EXPECT_EQ(m_window.Status(), "Error: Host name lookup (DNS) cancel failed");

    // Two ends: the check that Stop gave up, and the transfer that the late answer started when it
    // was finally delivered.
    PumpUntilEnds(2);
    EXPECT_THAT(peer.Finish(), IsEmpty());
    EXPECT_EQ(m_window.Status(), "4 Messages in Box");
    EXPECT_EQ(m_doc.GetMailCount(), 4);
    EXPECT_EQ(State(), STATE_IDLE);
}

TEST_F(FrameTest, StopDuringTheTransferWaitsForTheWorker) {
    Start();
    CScriptedPopPeer peer({ServerSays("+OK ready\r\n"), PauseUntilReleased()});
    UsePeer(peer);
    Command(ID_MAIL_CHECK);
    PumpUntilPaused(peer);

    Command(ID_MAIL_STOP);
    // The frame has only asked the worker to stop. It stays in this state until the worker's own
    // report arrives, which is what PumpUntilEnds waits for.
    EXPECT_EQ(State(), STATE_CANCELLING);
    EXPECT_EQ(m_window.Status(), "Cancel update in progress");
    EXPECT_EQ(m_frame.GetWatchdog(), -1);
    EXPECT_TRUE(m_frame.Session().IsCancelled());

    PumpUntilEnds(1);
    EXPECT_EQ(State(), STATE_IDLE);
    EXPECT_EQ(m_window.Status(), "Mail transfer cancelled by user's request");
    EXPECT_EQ(m_frame.GetIcon(), IDI_ERROR_STATE);
    // The status shows the cancellation, while the title goes back to what is known about the
    // mailbox: no check has succeeded yet.
    EXPECT_EQ(m_window.m_strCaption, "Larkbell - Mail not checked yet");
    EXPECT_EQ(m_window.m_nSlotCommand, ID_MAIL_CHECK);
    EXPECT_THAT(m_window.m_ends, ElementsAre(std::pair{EFrameOperation::Check, false}));
}

TEST_F(FrameTest, TheWatchdogStopsAnOperationAtItsHundredAndFirstTick) {
    Start();
    CScriptedPopPeer peer({ServerSays("+OK ready\r\n"), PauseUntilReleased()});
    UsePeer(peer);
    Command(ID_MAIL_CHECK);
    PumpUntilPaused(peer);

    // Reaching the limit is not enough. After WATCHDOG_LIMIT ticks the counter equals the limit
    // and the transfer goes on; the one tick after the loop exceeds it and stops the operation.
    for (int tick = 1; tick <= WATCHDOG_LIMIT; ++tick) {
        Advance(WATCHDOG_TIMER_MS);
    }
    EXPECT_EQ(State(), STATE_TRANSFER);
    EXPECT_EQ(m_frame.GetWatchdog(), WATCHDOG_LIMIT);
    EXPECT_THAT(m_window.m_status, Not(Contains("Cancel update in progress")));
    Advance(WATCHDOG_TIMER_MS);
    // The stop is under way; the worker, woken by it, may already have reported it within
    // the same dispatch.
    EXPECT_TRUE(m_frame.Session().IsCancelled());
    EXPECT_THAT(m_window.m_status, Contains("Cancel update in progress"));
    PumpUntilEnds(1);
    EXPECT_EQ(State(), STATE_IDLE);
    // Nobody asked for the stop: the text says why it came.
    EXPECT_EQ(m_window.Status(), "Error: POP3 server did not answer in time");
    EXPECT_THAT(m_window.m_ends, ElementsAre(std::pair{EFrameOperation::Check, false}));
}

// ---- Dial-up ----

class DialUpFrameTest : public FrameTest {
protected:
    DialUpFrameTest() {
        m_settings->m_bMonitor = true;
        m_settings->m_bDialIn = true;
        m_settings->m_bAskDisconnect = true;
        m_settings->m_strServiceName = "Provider";
    }
    // The dial-up service's notification of `state` (and `error`) for dial `connection`.
    void DialEvent(DWORD state, HRASCONN connection, DWORD error = 0) {
        // Sent, not posted, so the frame has handled the event when this returns and the test can
        // look at the state at once. State and connection share one parameter, which lets the
        // frame tell an event of an earlier dial from one of the current dial.
        m_loop.SendMessage(m_frame.Window(), WM_RASDIALEVENT, DialEventParam(state, connection),
                           static_cast<LPARAM>(error));
    }

    CRasAvailable m_available;
};

TEST_F(DialUpFrameTest, AStaleDialsFailureLeavesTheCurrentDialAlone) {
    Start();
    Command(ID_MAIL_CHECK);
    ASSERT_EQ(State(), STATE_DIALLING);
    // Stopped, and the line that is still coming up is kept.
    m_ui.QueueMessageBoxAnswer(IDNO);
    Command(ID_MAIL_STOP);
    ASSERT_EQ(State(), STATE_IDLE);
    // The first dial got connection 77. Giving the second one 78 makes the events of the two
    // distinguishable.
    m_ras.m_hNextConnection = 78;
    Command(ID_MAIL_CHECK);
    ASSERT_EQ(State(), STATE_DIALLING);

    // The first activation fails after all, and later comes up.
    DialEvent(RASCS_DISCONNECTED, 77, 651);
    DialEvent(RASCS_CONNECTED, 77);
    // Both events name 77 while the frame waits for 78. Had the failure been taken for the current
    // dial, the frame would be idle; had the connection been, it would be resolving.
    EXPECT_EQ(State(), STATE_DIALLING);
    EXPECT_THAT(m_ras.m_hangUps, IsEmpty());
    EXPECT_THAT(m_window.m_ends, ElementsAre(std::pair{EFrameOperation::Check, false}));

    DialEvent(RASCS_CONNECTED, 78);
    EXPECT_EQ(State(), STATE_RESOLVING);
    Command(ID_MAIL_STOP);
}

TEST_F(DialUpFrameTest, ADialsEventsEndWithTheOperation) {
    Start();
    Command(ID_MAIL_CHECK);
    m_ui.QueueMessageBoxAnswer(IDNO);
    Command(ID_MAIL_STOP);
    // The kept line comes up while nothing waits for it.
    DialEvent(RASCS_CONNECTED, 77);
    EXPECT_EQ(State(), STATE_IDLE);
    // The wait that follows a connected line was not started either, so nothing can begin a lookup
    // later.
    EXPECT_EQ(m_loop.NextTimerDue(), std::nullopt);
}

TEST_F(DialUpFrameTest, StopWhileDiallingEndsTheOperationAndAsksNothing) {
    Start();
    Command(ID_MAIL_CHECK);
    EXPECT_EQ(State(), STATE_DIALLING);
    EXPECT_EQ(m_window.Status(), "Connecting to your Internet Provider");
    EXPECT_TRUE(m_frame.DialUp().m_bDialled);
    Command(ID_MAIL_STOP);
    EXPECT_EQ(State(), STATE_IDLE);
    EXPECT_EQ(m_window.m_nSlotCommand, ID_MAIL_CHECK);
    // The line is not up yet: the hang-up question names the cancelled transfer.
    ASSERT_EQ(m_ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(m_ui.MessageBoxes()[0].strText,
              "Transfer has been canceled !\nShould I disconnect Dial-Up Networking ?");
}

TEST_F(DialUpFrameTest, ADialThatCannotStartIsAnError) {
    // The dial call itself fails and hands out no connection, so no event will ever come; the
    // operation has to end within the command, and it does without pumping.
    m_ras.m_dwDialResult = 623;
    m_ras.m_hNextConnection = 0;
    Start();
    Command(ID_MAIL_CHECK);
    EXPECT_EQ(State(), STATE_IDLE);
    EXPECT_EQ(m_window.Status(),
              "Error: dial in has failed (your provider could be busy or your settings "
              "incorrect)");
    EXPECT_EQ(m_frame.GetIcon(), IDI_ERROR_STATE);
}

TEST_F(DialUpFrameTest, WithoutDialInTheNetworkIsReportedDown) {
    m_settings->m_bDialIn = false;
    Start();
    Command(ID_MAIL_CHECK);
    EXPECT_EQ(State(), STATE_IDLE);
    EXPECT_EQ(m_window.Status(), "Network is not connnected");
    // With dialling in switched off the frame does not even try, and reports the missing network
    // instead.
    EXPECT_TRUE(m_ras.m_dials.empty());
}

TEST_F(DialUpFrameTest, AConnectedLineGoesOnToTheLookupAfterASecond) {
    m_settings->m_strServerName = UNRESOLVABLE_HOST;
    Start();
    Command(ID_MAIL_CHECK);
    DialEvent(3, 77);  // an intermediate step
    EXPECT_EQ(State(), STATE_DIALLING);
    DialEvent(RASCS_CONNECTED, 77);
    EXPECT_EQ(State(), STATE_RESOLVING);
    // The state changes as soon as the line is up, but the lookup is held back for DIAL_SETTLE_MS.
    // One millisecond earlier the old text must still be there.
    Advance(DIAL_SETTLE_MS - 1);
    EXPECT_EQ(m_window.Status(), "Connecting to your Internet Provider");
    // The number of texts so far is also the index of the next one, which is checked below even if
    // more have followed by then.
    const std::size_t shown = m_window.m_status.size();
    Advance(1);
    // The lookup may already have failed and said so after this text.
    ASSERT_GT(m_window.m_status.size(), shown);
    EXPECT_EQ(m_window.m_status[shown], "Updating mail: Host name lookup (DNS) launched");
    // The lookup fails: the question says so and Yes hangs the dialled line up.
    m_ui.QueueMessageBoxAnswer(IDYES);
    PumpUntilEnds(1);
    EXPECT_EQ(m_ui.MessageBoxes().back().strText,
              "An error occured!\nShould I disconnect Dial-Up Networking ?");
    EXPECT_THAT(m_ras.m_hangUps, ElementsAre(77u));
}

TEST_F(DialUpFrameTest, APausedDialIsHungUpAndReportedAsFailed) {
    Start();
    Command(ID_MAIL_CHECK);
    DialEvent(RASCS_PAUSED, 77);
    // A paused dial waits for input that nobody will give, so it is treated as a failure: the
    // frame hangs 77 up itself and goes idle, without waiting for a disconnect event.
    EXPECT_EQ(State(), STATE_IDLE);
    EXPECT_THAT(m_ras.m_hangUps, ElementsAre(77u));
    EXPECT_THAT(m_ui.MessageBoxes(), IsEmpty());  // no text for error 0, nothing to ask
    EXPECT_EQ(m_window.Status(),
              "Error: dial in has failed (your provider could be busy or your settings "
              "incorrect)");
}

// ---- Options, view, delete, reader, clearing ----

TEST_F(FrameTest, AServerNameChangedOnlyInCaseIsLookedUpAgain) {
    // An address with letters: it changes in case, and needs neither hosts file nor name server.
    m_settings->m_strServerName = "::ffff:7f00:1";
    m_settings->m_nPort = 1;  // nobody listens: the check fails after the lookup
    Start();
    Command(ID_MAIL_CHECK);
    PumpUntilEnds(1);
    // The connection failed but the lookup had succeeded, so the address is still held. Without
    // this the checks below would prove nothing.
    ASSERT_TRUE(m_frame.IsHostResolved());

    Command(ID_MAIL_OPTIONS);
    EXPECT_EQ(m_window.m_nOptionSheets, 1);
    // An options sheet closed without a change keeps the address, so it is the changed name that
    // drops it further down, not the opening of the sheet.
    EXPECT_TRUE(m_frame.IsHostResolved());

    m_window.m_onOptions = [&] { m_settings->m_strServerName = "::FFFF:7F00:1"; };
    Command(ID_MAIL_OPTIONS);
    EXPECT_FALSE(m_frame.IsHostResolved());
    Command(ID_MAIL_CHECK);
    // The "launched" text proves a real lookup; with a kept address the success text would stand
    // here.
    EXPECT_EQ(m_window.Status(), "Updating mail: Host name lookup (DNS) launched");
    PumpUntilEnds(2);
}

TEST_F(FrameTest, TheOptionsSheetReappliesAutoNotify) {
    Start();
    m_window.m_onOptions = [&] { m_settings->m_bAutoNotify = true; };
    Command(ID_MAIL_OPTIONS);
    EXPECT_EQ(m_window.m_menuTexts[ID_MAIL_NOTIFY], "&Disable Notify");
    // Not 0, so the automatic check is armed at once and needs no restart of the program.
    EXPECT_NE(m_frame.GetCheckStart(), 0u);
}

TEST_F(FrameTest, ViewAsksThePasswordWhenToldAndShowsTheMessage) {
    Start();
    CheckServer(NumberedMails(2));
    // Row 1, which is message 2 for the server; the script below therefore expects TOP 2.
    m_doc.SetSelection(1);
    m_settings->m_bAlwaysAskPassword = true;
    // Queued beforehand, since the prompt is answered inside the command and the test has no
    // chance to step in.
    m_ui.QueuePasswordAnswer({true, TEST_PASSWORD});
    const STestMail mail = NumberedMails(2)[1];
    const std::string top = "+OK\r\nFrom: " + mail.strFrom + "\r\nSubject: " + mail.strSubject +
                            "\r\nDate: " + mail.strDate + "\r\n\r\nbody\r\n.\r\n";
    // The view opens a session of its own and signs in again. It asks for the top of message 2
    // twice, first with 5 lines and then with 200, and both replies carry the headers that the
    // list already holds for it.
    CScriptedPopPeer peer(OpeningScript(2) + std::vector{ClientSends("TOP 2 5"), ServerSays(top),
                                                         ClientSends("TOP 2 200"), ServerSays(top),
                                                         ClientSends("QUIT"), ClientCloses()});
    UsePeer(peer);

    EXPECT_TRUE(m_frame.IsCommandEnabled(ID_MAIL_VIEW_SELECTED));
    Command(ID_MAIL_VIEW_SELECTED);
    // Straight to the transfer: the address found by the check before is kept, so there is no
    // lookup state in between.
    EXPECT_EQ(State(), STATE_TRANSFER);
    EXPECT_EQ(m_ui.PasswordPrompts(), 1);
    PumpUntilEnds(2);
    EXPECT_THAT(peer.Finish(), IsEmpty());
    EXPECT_EQ(m_window.m_ends.back(), std::pair(EFrameOperation::View, true));
    ASSERT_EQ(m_ui.QuickViews().size(), 1u);
    EXPECT_EQ(m_ui.QuickViews()[0].strSubject, "Subject 2");
    EXPECT_EQ(m_window.Status(), "2 Messages in Box");
}

TEST_F(FrameTest, ARefusedDeleteIsShownInABox) {
    Start();
    CheckServer(NumberedMails(1));
    m_ui.QueueDeleteDialogAnswer(IDYES);
    // The headers in the reply are those the list holds for message 1, so the session gets as far
    // as DELE, where the server refuses.
    const STestMail mail = NumberedMails(1)[0];
    CScriptedPopPeer peer(
        OpeningScript(1) +
        std::vector{ClientSends("TOP 1 5"),
                    ServerSays("+OK\r\nFrom: " + mail.strFrom + "\r\nSubject: " + mail.strSubject +
                               "\r\nDate: " + mail.strDate + "\r\n\r\n.\r\n"),
                    ClientSends("DELE 1"), ServerSays("-ERR locked\r\n"), ClientSends("QUIT"),
                    ClientCloses()});
    UsePeer(peer);
    Command(ID_MAIL_DELETE_SELECTED);
    PumpUntilEnds(2);
    EXPECT_THAT(peer.Finish(), IsEmpty());
    EXPECT_EQ(m_window.m_ends.back(), std::pair(EFrameOperation::Delete, false));
    ASSERT_FALSE(m_ui.MessageBoxes().empty());
    EXPECT_EQ(m_ui.MessageBoxes().back().strText, "Error: mail delete failed");
    // The refused message stays in the list, which must not claim a deletion that the server did
    // not make.
    EXPECT_EQ(m_doc.GetMailCount(), 1);
}

TEST_F(FrameTest, ViewAndDeleteNeedIdleAndASelectedRow) {
    Start();
    EXPECT_FALSE(m_frame.IsCommandEnabled(ID_MAIL_VIEW_SELECTED));
    // Sent although the command is disabled, to show that the frame itself ignores it and does not
    // rely on a greyed menu entry.
    Command(ID_MAIL_DELETE_SELECTED);
    EXPECT_EQ(State(), STATE_IDLE);
    EXPECT_TRUE(m_frame.IsCommandEnabled(ID_VIEW_LIST_FONT));
    EXPECT_TRUE(m_frame.IsCommandEnabled(ID_MAIL_NOTIFY));
}

// The user keeps their place: after a check the message selected before is selected again,
// wherever the check put it; without one, or when it went, row 0 is.
TEST_F(FrameTest, ACheckKeepsTheSelectedMessageWhereverItMoved) {
    Start();
    const std::vector<STestMail> mails = NumberedMails(7);
    CheckServer({mails[0], mails[1], mails[2], mails[3]});
    EXPECT_EQ(m_doc.GetSelectedNumber(), 1) << "nothing was selected";
    m_doc.SetSelection(3);

    // Two new messages before it, one gone before it.
    CheckServer({mails[4], mails[5], mails[0], mails[2], mails[3]});
    // The selection was on row 3, mails[3]. In the new list it stands in row 4, behind two new
    // messages and two of the old ones, which makes it number 5.
    EXPECT_EQ(m_doc.GetSelectedNumber(), 5);

    // Equal messages are told apart by their order among each other.
    const STestMail same = mails[6];
    CheckServer({same, same, same});
    m_doc.SetSelection(1);
    // The second of three equal messages was selected. In the new list the second of them stands
    // in row 2, so it is number 3; going by the content alone would find the first one, number 2.
    CheckServer({mails[0], same, same, same, mails[1]});
    EXPECT_EQ(m_doc.GetSelectedNumber(), 3);

    // Gone.
    CheckServer({mails[0], mails[1]});
    EXPECT_EQ(m_doc.GetSelectedNumber(), 1);

    // Cleared: nothing to keep.
    m_doc.SetSelection(1);
    Command(ID_FILE_CLEAR_MAIL);
    CheckServer({mails[0], mails[1]});
    // mails[1] was selected before the clearing and is back in the list. Had the selection been
    // remembered, this would be 2.
    EXPECT_EQ(m_doc.GetSelectedNumber(), 1);
}

TEST_F(FrameTest, ClearingEmptiesTheListAndRunningTheReaderClearsToo) {
    Start();
    CheckServer(NumberedMails(3));
    Command(ID_FILE_CLEAR_MAIL);
    EXPECT_EQ(m_doc.GetMailCount(), 0);
    EXPECT_EQ(m_window.Status(), "Mailbox cleared");
    EXPECT_EQ(m_window.m_strCaption, "Larkbell - Mail not checked yet");
    EXPECT_EQ(m_frame.GetIcon(), IDI_NO_MAIL);

    CheckServer(NumberedMails(2));
    m_settings->m_strExternalMailReader = "mail-reader --inbox";
    Command(ID_MAIL_RUN_READER);
    EXPECT_THAT(m_starter.CommandLines(), ElementsAre("mail-reader --inbox"));
    // Once the reader has been started the list is emptied, because the reader may change the
    // mailbox and make it out of date.
    EXPECT_EQ(m_doc.GetMailCount(), 0);

    CheckServer(NumberedMails(2));
    // Makes the next start fail. The list must then stay as it is, since no reader has touched the
    // mailbox.
    m_starter.SetResult(2);
    Command(ID_MAIL_RUN_READER);
    EXPECT_EQ(m_ui.MessageBoxes().back().strText, "Error: I could not run external mail reader");
    EXPECT_EQ(m_doc.GetMailCount(), 2);
}

// ---- Closing ----

TEST_F(FrameTest, ClosingWhileIdleAsksNothingAndWritesTheProfile) {
    Start();
    m_settings->m_strWindowPosition = "1,2,3,4";
    m_loop.SendMessage(m_frame.Window(), WM_CLOSE, 0, 0);
    EXPECT_THAT(m_ui.MessageBoxes(), IsEmpty());
    EXPECT_EQ(m_window.m_nCloses, 1);
    // Read from the store behind the settings and not from the record changed above, so the value
    // is found only if closing really wrote it.
    const auto stored = m_settings.Store().Find("Settings\\User Interface", "Window Position");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(std::get<std::string>(*stored), "1,2,3,4");
}

TEST_F(FrameTest, ClosingDuringATransferAsksAndNoKeepsItRunning) {
    Start();
    CScriptedPopPeer peer({ServerSays("+OK ready\r\n"), PauseUntilReleased()});
    UsePeer(peer);
    Command(ID_MAIL_CHECK);
    PumpUntilPaused(peer);

    m_ui.QueueMessageBoxAnswer(IDNO);
    m_loop.SendMessage(m_frame.Window(), WM_CLOSE, 0, 0);
    ASSERT_EQ(m_ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(m_ui.MessageBoxes()[0].strText,
              "Mail is being transfered, do you really want to exit ?");
    EXPECT_EQ(m_ui.MessageBoxes()[0].nStyle, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(State(), STATE_TRANSFER);
    EXPECT_EQ(m_window.m_nCloses, 0);

    // Yes: stopped, and the worker's report is awaited before the window goes.
    m_ui.QueueMessageBoxAnswer(IDYES);
    Command(ID_APP_EXIT);
    // Idle and closed when the command returns, with no pumping by the test: the frame itself
    // handles messages until the worker has reported. Closing first would leave the worker
    // reporting to a window that is gone.
    EXPECT_EQ(State(), STATE_IDLE);
    EXPECT_EQ(m_window.Status(), "Mail transfer cancelled by user's request");
    EXPECT_EQ(m_window.m_nCloses, 1);
}

}  // namespace

namespace {

// A new profile watches by itself, but not before there is a mailbox to watch: without a
// server or user name its automatic checks wait quietly, and begin once both are set.
TEST_F(FrameTest, ANewProfileWithoutAMailboxWaitsQuietlyUntilOneIsSetUp) {
    m_settings->m_bCheckOnStartup = true;
    m_settings->m_bAutoNotify = true;
    m_settings->m_dwUpdateInterval = 60;
    m_settings->m_strServerName.clear();
    Start();
    // Ten minutes with an interval of one, so the start-up check and several automatic ones have
    // fallen due. None of them may start, show an error or count as an ended operation.
    Advance(10 * 61000);
    EXPECT_EQ(State(), STATE_IDLE);
    EXPECT_EQ(m_window.Status(), "Mail not checked yet");
    EXPECT_TRUE(m_frame.LastError().empty());
    EXPECT_TRUE(m_ui.MessageBoxes().empty());
    EXPECT_TRUE(m_window.m_ends.empty());

    CScriptedPopPeer peer(CheckScript(NumberedMails(1)));
    UsePeer(peer);
    // Changed directly in the settings, without the options sheet or a restart: the automatic
    // check looks at them again when it is due, and the 61 seconds below are more than one
    // interval.
    m_settings->m_strServerName = "127.0.0.1";
    Advance(61000);
    PumpUntilEnds(1);
    EXPECT_EQ(peer.Finish(), std::vector<std::string>{});
    EXPECT_EQ(m_window.m_ends.back(), (std::pair{EFrameOperation::Check, true}));
}

}  // namespace
