// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/headless_loop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/messages.h"
#include "support/recording_window.h"

namespace {

// Drives a message loop without a display, using a window that records what it receives and a tick
// clock that the tests move by hand. Posted messages and due timers wait until the loop is told to
// dispatch, while a send on the loop's own thread reaches the window at once. A send from another
// thread blocks until the loop's thread handles it, or until the window or the loop ends. The
// tests of Run and PumpUntil build their own loop on the system clock, with a worker thread beside
// it.
class HeadlessLoopTest : public ::testing::Test {
protected:
    // The order of these members matters: the loop is built on the clock, and the handle comes
    // from the loop and the window, so each must exist before the next is initialized.
    CFakeTickClock m_clock{1000};
    CHeadlessLoop m_loop{m_clock};
    CRecordingWindow m_window;
    HWND m_hwnd = m_loop.CreateWindow(m_window);
};

TEST_F(HeadlessLoopTest, PostedMessagesArriveInOrderOnlyWhenDispatched) {
    EXPECT_TRUE(m_loop.PostMessage(m_hwnd, WM_USER + 1, 1, 10));
    EXPECT_TRUE(m_loop.PostMessage(m_hwnd, WM_USER + 2, 2, 20));
    EXPECT_TRUE(m_window.Received().empty());

    // The return value counts what was handled, so a second call with nothing new gives 0.
    EXPECT_EQ(m_loop.DispatchPending(), 2u);
    const auto got = m_window.Received();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].message, WM_USER + 1);
    EXPECT_EQ(got[1].message, WM_USER + 2);
    EXPECT_EQ(got[1].lParam, 20);
    EXPECT_EQ(m_loop.DispatchPending(), 0u);
}

TEST_F(HeadlessLoopTest, TimerFiresEachPeriodOnTheFakeClock) {
    ASSERT_TRUE(m_loop.SetTimer(m_hwnd, TIMER_PROGRESS, 1000));
    // The timer is set at tick 1000 and due at 2000: nothing fires at 1999, and one tick fires at
    // 2000.
    m_clock.Advance(999);
    EXPECT_EQ(m_loop.DispatchPending(), 0u);
    m_clock.Advance(1);
    EXPECT_EQ(m_loop.DispatchPending(), 1u);
    EXPECT_EQ(m_loop.DispatchPending(), 0u);
    m_clock.Advance(1000);
    m_loop.DispatchPending();
    EXPECT_EQ(m_window.Timers(), (std::vector<WPARAM>{TIMER_PROGRESS, TIMER_PROGRESS}));
}

TEST_F(HeadlessLoopTest, MissedTicksAreMergedIntoOne) {
    m_loop.SetTimer(m_hwnd, TIMER_AUTOCHECK, 100);
    // Ten periods of 100 pass unseen but give one tick. The next period counts from the dispatch
    // at tick 2050, so it is due at 2150; on the original grid it would have come at 2100, and the
    // check at 2149 would fail.
    m_clock.Advance(1050);
    EXPECT_EQ(m_loop.DispatchPending(), 1u);
    m_clock.Advance(99);
    EXPECT_EQ(m_loop.DispatchPending(), 0u);
    m_clock.Advance(1);
    EXPECT_EQ(m_loop.DispatchPending(), 1u);
}

TEST_F(HeadlessLoopTest, TimerKeepsItsPeriodAcrossTheWrapOfTheTickCount) {
    // This is 256 ticks before the wrap, so the due tick is 0x00001288, a smaller number than the
    // start. A plain comparison of the two would fire the timer at once.
    m_clock.Set(0xFFFFFF00u);
    m_loop.SetTimer(m_hwnd, TIMER_WATCHDOG, 5000);
    m_clock.Advance(4999);  // now past the wrap: 0x00001287
    EXPECT_EQ(m_loop.NextTimerDue(), 1u);
    EXPECT_EQ(m_loop.DispatchPending(), 0u);
    m_clock.Advance(1);
    EXPECT_EQ(m_loop.DispatchPending(), 1u);
    EXPECT_EQ(m_window.Timers(), std::vector<WPARAM>{TIMER_WATCHDOG});
}

TEST_F(HeadlessLoopTest, KillTimerStopsAndSetTimerRestartsThePeriod) {
    m_loop.SetTimer(m_hwnd, TIMER_STARTUP, 50);
    m_clock.Advance(40);
    m_loop.SetTimer(m_hwnd, TIMER_STARTUP, 50);  // restarted: due 50 ms from now
    m_clock.Advance(40);
    // It is 80 ms since the first SetTimer, past its due time of 50. Zero shows that the second
    // call replaced the timer instead of adding another under the same id.
    EXPECT_EQ(m_loop.DispatchPending(), 0u);
    m_clock.Advance(10);
    EXPECT_EQ(m_loop.DispatchPending(), 1u);

    // The result tells whether there was a timer to stop, so the repeated call gives false.
    EXPECT_TRUE(m_loop.KillTimer(m_hwnd, TIMER_STARTUP));
    EXPECT_FALSE(m_loop.KillTimer(m_hwnd, TIMER_STARTUP));
    m_clock.Advance(500);
    EXPECT_EQ(m_loop.DispatchPending(), 0u);
    EXPECT_EQ(m_loop.NextTimerDue(), std::nullopt);
}

TEST_F(HeadlessLoopTest, TheMostOverdueTimerComesFirst) {
    m_loop.SetTimer(m_hwnd, TIMER_AUTOCHECK, 300);
    m_loop.SetTimer(m_hwnd, TIMER_PROGRESS, 100);
    // TIMER_PROGRESS is now 200 ticks late and TIMER_AUTOCHECK just due, so lateness decides the
    // order and not which was set first.
    m_clock.Advance(300);
    m_loop.DispatchPending();
    EXPECT_EQ(m_window.Timers(), (std::vector<WPARAM>{TIMER_PROGRESS, TIMER_AUTOCHECK}));
}

TEST_F(HeadlessLoopTest, TimersSetFromAnotherThreadFire) {
    // Joining before the clock moves makes sure the period starts at tick 1000.
    std::thread([&] { m_loop.SetTimer(m_hwnd, TIMER_PROGRESS, 1000); }).join();
    m_clock.Advance(1000);
    EXPECT_EQ(m_loop.DispatchPending(), 1u);
    std::thread([&] { m_loop.KillTimer(m_hwnd, TIMER_PROGRESS); }).join();
    m_clock.Advance(1000);
    EXPECT_EQ(m_loop.DispatchPending(), 0u);
}

TEST_F(HeadlessLoopTest, SendFromAnotherThreadRunsOnTheLoopThreadAndReturnsTheResult) {
    m_window.m_answer = 42;
    // The send needs its own thread: it blocks until this thread dispatches, which the loop below
    // does.
    auto result = std::async(std::launch::async,
                             [&] { return m_loop.SendMessage(m_hwnd, WM_SHOW_STATUS, 20008, 2); });
    // The sender waits until the loop hands the message to the window.
    while (m_window.Received().empty()) {
        m_loop.DispatchPending();
        std::this_thread::yield();
    }
    EXPECT_EQ(result.get(), 42);
    const auto got = m_window.Received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].thread, std::this_thread::get_id());
    EXPECT_EQ(got[0].wParam, 20008u);
}

TEST_F(HeadlessLoopTest, SendOnTheLoopThreadRunsAtOnce) {
    m_window.m_answer = 7;
    // This message stays queued: the send below overtakes it, and the window sees only
    // WM_WORKER_PING.
    m_loop.PostMessage(m_hwnd, WM_USER + 9, 0, 0);
    EXPECT_EQ(m_loop.SendMessage(m_hwnd, WM_WORKER_PING, 0, 0), 7);
    ASSERT_EQ(m_window.Received().size(), 1u);
    EXPECT_EQ(m_window.Received()[0].message, WM_WORKER_PING);
}

TEST_F(HeadlessLoopTest, MessagesToAMissingWindowAreRefused) {
    const HWND gone = m_hwnd + 100;
    EXPECT_FALSE(m_loop.PostMessage(gone, WM_USER, 0, 0));
    EXPECT_FALSE(m_loop.SetTimer(gone, TIMER_PROGRESS, 10));
    EXPECT_EQ(m_loop.SendMessage(gone, WM_USER, 0, 0), 0);
    // From another thread too the send must return 0 at once, as no dispatch follows that could
    // release it.
    EXPECT_EQ(
        std::async(std::launch::async, [&] { return m_loop.SendMessage(gone, WM_USER, 0, 0); })
            .get(),
        0);
}

TEST_F(HeadlessLoopTest, DestroyWindowSaysGoodbyeAndDropsEverythingPending) {
    // A nonzero answer separates the outcomes: a handled message would return 5, a released sender
    // gets 0.
    m_window.m_answer = 5;
    m_loop.PostMessage(m_hwnd, WM_USER + 1, 0, 0);
    m_loop.SetTimer(m_hwnd, TIMER_PROGRESS, 10);
    std::atomic<bool> queued{false};
    auto sender = std::async(std::launch::async, [&] {
        // The flag goes up just before the send, so it shows only that the thread has started; the
        // short sleep below gives the send time to join the queue.
        queued = true;
        return m_loop.SendMessage(m_hwnd, WM_CHECK_DONE, 3, 0);
    });
    while (!queued) {
        std::this_thread::yield();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // let the send queue up
    m_loop.DestroyWindow(m_hwnd);

    EXPECT_EQ(sender.get(), 0);  // a waiting sender is released, never stuck
    m_clock.Advance(100);
    EXPECT_EQ(m_loop.DispatchPending(), 0u);
    const auto got = m_window.Received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, WM_DESTROY);
}

TEST_F(HeadlessLoopTest, QuitEndsRunAndReleasesSenders) {
    CSystemTickClock realClock;
    CHeadlessLoop loop(realClock);
    CRecordingWindow window;
    const HWND hwnd = loop.CreateWindow(window);
    loop.SetTimer(hwnd, TIMER_PROGRESS, 5);

    std::thread worker([&] {
        // Report until a timer tick has been seen, then end the loop.
        while (window.Timers().empty()) {
            // Each send blocks until the loop's thread has handled it, so this cannot flood the
            // queue while waiting for the tick.
            loop.SendMessage(hwnd, WM_SHOW_PROGRESS, 20032, 0);
        }
        // The value given here is the one Run returns on the main thread.
        loop.Quit(3);
        EXPECT_EQ(loop.SendMessage(hwnd, WM_CHECK_DONE, 0, 0), 0);  // after the end: no hang
    });
    EXPECT_EQ(loop.Run(), 3);
    worker.join();
    EXPECT_TRUE(loop.IsQuitting());
    EXPECT_FALSE(window.Timers().empty());
}

TEST_F(HeadlessLoopTest, PumpUntilHandlesMessagesUntilTheConditionHolds) {
    CSystemTickClock realClock;
    CHeadlessLoop loop(realClock);
    CRecordingWindow window;
    const HWND hwnd = loop.CreateWindow(window);
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        for (WPARAM i = 0; i < 5; ++i) {
            loop.SendMessage(hwnd, WM_SHOW_PROGRESS, i, 0);
        }
        // The flag is set before the message is posted, so by the time the loop handles that
        // message the condition already holds.
        finished = true;
        loop.PostMessage(hwnd, WM_CHECK_DONE, 0, 0);
    });
    EXPECT_TRUE(loop.PumpUntil([&] { return finished.load(); }));
    worker.join();
    // The five sends have surely been handled, but PumpUntil may return before or after
    // WM_CHECK_DONE, so the count can be 5 or 6.
    EXPECT_GE(window.Received().size(), 5u);
}

}  // namespace
