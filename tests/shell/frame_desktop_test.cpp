// SPDX-License-Identifier: GPL-3.0-or-later
// The main frame as a notifier that lives in the desktop: errors told once and kept on
// display, the back-off of failing automatic checks, the check when the network returns, and
// the first run without a mailbox. On the headless loop with the fake clock.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "res/command_ids.h"
#include "shell/frame_fixture.h"
#include "shell/state_icons.h"
#include "support/unresolvable_host.h"

namespace {

using testing::Each;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;

constexpr const char* LOOKUP_ERROR = "Error: Host name lookup (DNS) failed";

class FrameErrorTest : public FrameTest {
protected:
    FrameErrorTest() {
        m_settings->m_bMessageBoxOnErrors = true;
        // A name that never resolves, without a name server: every check fails the same way.
        m_settings->m_strServerName = UNRESOLVABLE_HOST;
        m_settings->m_dwUpdateInterval = 60;
    }

    // Moves the clock one timer period at a time until a check starts and lets it end; the
    // number of periods it took.
    int TicksUntilNextCheckEnds() {
        const std::size_t ends = m_window.m_ends.size();
        for (int tick = 1; tick <= 1000; ++tick) {
            Advance(AutoCheckPeriod(m_settings->m_dwUpdateInterval));
            if (State() != STATE_IDLE || m_window.m_ends.size() > ends) {
                PumpUntilEnds(ends + 1);
                return tick;
            }
        }
        return -1;
    }

    // A check that the scripted server answers with `count` messages, started automatically.
    int TicksUntilAGoodCheckEnds(int count) {
        m_settings->m_strServerName = "127.0.0.1";
        CScriptedPopPeer peer(CheckScript(NumberedMails(count)));
        UsePeer(peer);
        const int ticks = TicksUntilNextCheckEnds();
        EXPECT_THAT(peer.Finish(), IsEmpty());
        m_settings->m_strServerName = UNRESOLVABLE_HOST;
        return ticks;
    }

    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const SMessageBoxCall& box : m_ui.MessageBoxes()) {
            texts.push_back(box.strText);
        }
        return texts;
    }
};

TEST_F(FrameErrorTest, TheSameFailureTwiceGivesOneBoxAndASuccessClearsTheError) {
    m_settings->m_bAutoNotify = true;
    Start();
    ASSERT_EQ(TicksUntilNextCheckEnds(), 11);
    EXPECT_THAT(BoxTexts(), ElementsAre(LOOKUP_ERROR));
    ASSERT_GT(TicksUntilNextCheckEnds(), 0);
    EXPECT_THAT(BoxTexts(), ElementsAre(LOOKUP_ERROR));
    // The error stays where it is seen, after the box is gone.
    EXPECT_EQ(m_window.Status(), LOOKUP_ERROR);
    EXPECT_EQ(m_window.m_strCaption, std::string("Larkbell - ") + LOOKUP_ERROR);
    EXPECT_EQ(m_frame.GetIcon(), IDI_ERROR_STATE);

    // Asked for, it always shows.
    Command(ID_MAIL_CHECK);
    PumpUntilEnds(3);
    EXPECT_THAT(BoxTexts(), ElementsAre(LOOKUP_ERROR, LOOKUP_ERROR));

    m_settings->m_strServerName = "127.0.0.1";
    CheckServer(NumberedMails(2));
    EXPECT_EQ(m_frame.LastError(), "");
    EXPECT_EQ(m_window.m_strCaption, "Larkbell - 2 Messages in Box");

    // After a success a failure is news again (the server has gone away now), and it tells
    // when mail was last seen.
    ASSERT_GT(TicksUntilNextCheckEnds(), 0);
    const std::vector<std::string> boxes = BoxTexts();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_THAT(m_window.Status(), StartsWith(boxes.back() + " (last successful check at "));
    EXPECT_THAT(m_window.m_strCaption, HasSubstr("(last successful check at "));
}

TEST_F(FrameErrorTest, OutOfViewAnErrorIsOneDesktopNotificationInsteadOfABox) {
    m_settings->m_bAutoNotify = true;
    m_window.m_bInView = false;
    Start();
    ASSERT_GT(TicksUntilNextCheckEnds(), 0);
    ASSERT_GT(TicksUntilNextCheckEnds(), 0);
    EXPECT_THAT(m_ui.MessageBoxes(), IsEmpty());
    EXPECT_THAT(m_ui.DesktopNotifications(), ElementsAre(std::string("Larkbell: ") + LOOKUP_ERROR));
}

TEST_F(FrameErrorTest, FailedAutomaticChecksWaitTwiceAsLongUpToHalfAnHour) {
    m_settings->m_bAutoNotify = true;
    Start();
    // Ticks of 6 s: the interval is 60 s, then 120, 240, 480, 960 and 1800 s at most.
    std::vector<int> ticks;
    for (int i = 0; i < 7; ++i) {
        ticks.push_back(TicksUntilNextCheckEnds());
    }
    EXPECT_THAT(ticks, ElementsAre(11, 21, 41, 81, 161, 301, 301));
    EXPECT_EQ(m_frame.FailedAutoChecks(), 7);
    // The options sheet may have mended it: the interval again.
    Command(ID_MAIL_OPTIONS);
    EXPECT_EQ(TicksUntilNextCheckEnds(), 11);
    EXPECT_EQ(TicksUntilNextCheckEnds(), 21);

    // A success brings the interval back.
    EXPECT_EQ(TicksUntilAGoodCheckEnds(1), 41);
    EXPECT_EQ(m_frame.FailedAutoChecks(), 0);
    EXPECT_EQ(TicksUntilNextCheckEnds(), 11);
}

TEST(BackedOffIntervalTest, DoublesFromTheIntervalAndStopsAtTheLimit) {
    EXPECT_EQ(BackedOffInterval(60000, 0), 60000u);
    EXPECT_EQ(BackedOffInterval(60000, 1), 120000u);
    EXPECT_EQ(BackedOffInterval(60000, 5), 1800000u);
    EXPECT_EQ(BackedOffInterval(60000, 32), 1800000u);
    // An interval of 0 backs off from a second.
    EXPECT_EQ(BackedOffInterval(0, 0), 0u);
    EXPECT_EQ(BackedOffInterval(0, 3), 8000u);
    // An interval longer than the limit is never shortened.
    EXPECT_EQ(BackedOffInterval(7200000, 2), 7200000u);
}

// ---- When the network returns ----

class DesktopFrameTest : public FrameTest {};

TEST_F(DesktopFrameTest, TheNetworkReturningChecksOnceAfterAPauseUnlessACheckIsRecent) {
    m_settings->m_bAutoNotify = true;
    m_settings->m_dwUpdateInterval = 3600;
    Start();
    CheckServer(NumberedMails(1));

    // Thirty seconds after a check: nothing.
    Advance(30000);
    m_frame.OnNetworkReturned();
    Advance(WAKE_SETTLE_MS);
    EXPECT_EQ(State(), STATE_IDLE);

    // Later, twice in a row: one check, after the pause.
    Advance(31000);
    m_frame.OnNetworkReturned();
    Advance(1000);
    m_frame.OnNetworkReturned();
    Advance(WAKE_SETTLE_MS - 1);
    EXPECT_EQ(State(), STATE_IDLE);
    // The peer holds the check at its start, so the check is seen running however fast the
    // worker would otherwise finish it.
    std::vector<SPeerStep> script{PauseUntilReleased()};
    const std::vector<SPeerStep> check = CheckScript(NumberedMails(2));
    script.insert(script.end(), check.begin(), check.end());
    CScriptedPopPeer peer(script);
    UsePeer(peer);
    Advance(1);
    PumpUntilPaused(peer);
    EXPECT_NE(State(), STATE_IDLE);
    peer.Release();
    PumpUntilEnds(2);
    EXPECT_THAT(peer.Finish(), IsEmpty());
    Advance(2 * WAKE_SETTLE_MS);
    EXPECT_EQ(State(), STATE_IDLE);
    EXPECT_EQ(m_window.m_ends.size(), 2u);
}

TEST_F(DesktopFrameTest, NoCheckStartsWhileTheOptionsSheetIsOpenAndTheNetworkIsCaughtUpAfter) {
    m_settings->m_bAutoNotify = true;
    m_settings->m_dwUpdateInterval = 10;
    Start();
    std::vector<int> statesInTheSheet;
    m_window.m_onOptions = [&] {
        // Automatic checking is switched off and on again from the tray, its interval passes,
        // the network returns and settles, the tray's Check is chosen.
        m_frame.OnCommand(ID_MAIL_NOTIFY);
        m_frame.OnCommand(ID_MAIL_NOTIFY);
        for (int tick = 0; tick < 12; ++tick) {
            Advance(1000);
            statesInTheSheet.push_back(State());
        }
        m_frame.OnNetworkReturned();
        Advance(WAKE_SETTLE_MS);
        statesInTheSheet.push_back(State());
        EXPECT_FALSE(m_frame.IsCommandEnabled(ID_MAIL_CHECK));
        m_frame.OnCommand(ID_MAIL_CHECK);
        statesInTheSheet.push_back(State());
        m_frame.OnCommand(ID_MAIL_OPTIONS);
    };
    Command(ID_MAIL_OPTIONS);
    EXPECT_THAT(statesInTheSheet, Each(STATE_IDLE));
    EXPECT_EQ(m_window.m_nOptionSheets, 1);
    EXPECT_THAT(m_window.m_ends, IsEmpty());
    m_window.m_onOptions = nullptr;

    // Closed: the network's return brings its check after the pause.
    std::vector<SPeerStep> script{PauseUntilReleased()};
    const std::vector<SPeerStep> check = CheckScript(NumberedMails(1));
    script.insert(script.end(), check.begin(), check.end());
    CScriptedPopPeer peer(script);
    UsePeer(peer);
    Advance(WAKE_SETTLE_MS - 1);
    EXPECT_EQ(State(), STATE_IDLE);
    Advance(1);
    PumpUntilPaused(peer);
    EXPECT_NE(State(), STATE_IDLE);
    peer.Release();
    PumpUntilEnds(1);
    EXPECT_THAT(peer.Finish(), IsEmpty());
}

TEST_F(DesktopFrameTest, TheNetworkReturningDoesNothingWithoutAutomaticChecking) {
    Start();
    m_frame.OnNetworkReturned();
    Advance(2 * WAKE_SETTLE_MS);
    EXPECT_EQ(State(), STATE_IDLE);
    EXPECT_THAT(m_window.m_ends, IsEmpty());
}

// ---- A first run ----

TEST_F(DesktopFrameTest, CheckWithoutAMailboxOpensTheOptionsSheetWhereTheWindowGuides) {
    m_settings->m_strUserName.clear();
    m_window.m_bGuidesSetup = true;
    Start();
    Command(ID_MAIL_CHECK);
    EXPECT_EQ(m_window.m_nOptionSheets, 1);
    EXPECT_EQ(State(), STATE_IDLE);
    EXPECT_THAT(m_window.m_ends, IsEmpty());

    // A front end without the sheet (the terminal) still reports what is missing.
    m_window.m_bGuidesSetup = false;
    Command(ID_MAIL_CHECK);
    PumpUntilEnds(1);
    EXPECT_EQ(m_window.m_nOptionSheets, 1);
    EXPECT_THAT(m_window.m_ends, ElementsAre(std::pair{EFrameOperation::Check, false}));
}

}  // namespace
