// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/qt_window_system.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <atomic>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/messages.h"
#include "support/recording_window.h"
#include "support/ui/qt_test_app.h"

namespace {

// Drives the window system on a real Qt event loop, with a recording window that notes each
// message, its thread and its parameters. The fixture's thread plays the GUI thread: a test posts,
// sends or sets timers from it or from a worker, then pumps events until the window has seen
// enough. Posted messages wait for that pumping, while a send runs at once on the GUI thread and
// blocks on any other thread until the GUI thread has answered. A test that waits for a worker's
// send must therefore pump first and collect the result afterwards.
class QtWindowSystemTest : public ::testing::Test {
protected:
    QtWindowSystemTest() { TestApplication(); }

    // Members initialise in declaration order, and the order matters: m_system takes m_clock, and
    // m_hwnd is made by calling m_system with m_window.
    CSystemTickClock m_clock;
    CQtWindowSystem m_system{m_clock};
    CRecordingWindow m_window;
    HWND m_hwnd = m_system.CreateWindow(m_window);
    const std::thread::id m_guiThread = std::this_thread::get_id();
};

TEST_F(QtWindowSystemTest, PostedMessagesArriveInOrderFromTheEventLoop) {
    EXPECT_TRUE(m_system.PostMessage(m_hwnd, WM_USER + 1, 1, 10));
    // Joining at once puts this post between the other two, so the expected order 1, 2, 3 does not
    // depend on thread timing.
    std::thread([&] { EXPECT_TRUE(m_system.PostMessage(m_hwnd, WM_USER + 2, 2, 20)); }).join();
    EXPECT_TRUE(m_system.PostMessage(m_hwnd, WM_USER + 3, 3, 30));
    EXPECT_EQ(m_window.Count(), 0u);  // queued, not called

    // An ASSERT, because the indexing below needs three entries to exist.
    ASSERT_TRUE(PumpEventsUntil([&] { return m_window.Count() == 3; }));
    const auto got = m_window.Received();
    EXPECT_EQ(got[0].message, WM_USER + 1);
    EXPECT_EQ(got[1].message, WM_USER + 2);
    EXPECT_EQ(got[1].lParam, 20);
    EXPECT_EQ(got[2].message, WM_USER + 3);
    for (const auto& r : got) {
        EXPECT_EQ(r.thread, m_guiThread);
    }
}

TEST_F(QtWindowSystemTest, SendFromAnotherThreadRunsOnTheGuiThreadAndReturnsTheResult) {
    m_window.m_answer = 42;
    // The async policy is needed: a deferred call would run inside get() on the GUI thread and
    // never cross threads.
    auto result = std::async(
        std::launch::async, [&] { return m_system.SendMessage(m_hwnd, WM_SHOW_STATUS, 20008, 2); });
    // Pumping must come before get(). The sender blocks until this thread handles the message, so
    // waiting for the result first would hang both.
    ASSERT_TRUE(PumpEventsUntil([&] { return m_window.Count() == 1; }));
    EXPECT_EQ(result.get(), 42);
    const auto got = m_window.Received();
    EXPECT_EQ(got[0].thread, m_guiThread);
    EXPECT_EQ(got[0].wParam, 20008u);
    EXPECT_EQ(got[0].lParam, 2);
}

TEST_F(QtWindowSystemTest, SendOnTheGuiThreadRunsAtOnce) {
    m_window.m_answer = 7;
    m_system.PostMessage(m_hwnd, WM_USER + 9, 0, 0);
    // The message posted above is still queued and nothing pumps here, so the direct call
    // overtakes it and the window sees the ping alone.
    EXPECT_EQ(m_system.SendMessage(m_hwnd, WM_WORKER_PING, 0, 0), 7);
    ASSERT_EQ(m_window.Count(), 1u);
    EXPECT_EQ(m_window.Received()[0].message, WM_WORKER_PING);
}

TEST_F(QtWindowSystemTest, ManySendersFromSeveralThreadsAllGetTheirAnswer) {
    m_window.m_answer = 1;
    std::vector<std::future<LRESULT>> senders;
    for (int t = 0; t < 4; ++t) {
        senders.push_back(std::async(std::launch::async, [&] {
            // Each answer is 1, so 25 sends add up to 25 for each thread, and four threads make
            // the 100 messages awaited below. A lost or mixed-up answer would change a sum.
            LRESULT sum = 0;
            for (int i = 0; i < 25; ++i) {
                sum += m_system.SendMessage(m_hwnd, WM_SHOW_PROGRESS, 20032, i);
            }
            return sum;
        }));
    }
    ASSERT_TRUE(PumpEventsUntil([&] { return m_window.Count() == 100; }));
    for (auto& sender : senders) {
        EXPECT_EQ(sender.get(), 25);
    }
}

TEST_F(QtWindowSystemTest, TimersSetAndKilledFromAnotherThread) {
    std::thread([&] { EXPECT_TRUE(m_system.SetTimer(m_hwnd, TIMER_PROGRESS, 5)); }).join();
    ASSERT_TRUE(PumpEventsUntil([&] { return m_window.TimerTicks(TIMER_PROGRESS) >= 2; }));
    EXPECT_EQ(m_window.Received()[0].thread, m_guiThread);

    std::thread([&] { EXPECT_TRUE(m_system.KillTimer(m_hwnd, TIMER_PROGRESS)); }).join();
    // The timer is already gone, so a second kill reports false.
    EXPECT_FALSE(m_system.KillTimer(m_hwnd, TIMER_PROGRESS));
    const std::size_t ticks = m_window.TimerTicks(TIMER_PROGRESS);
    // A second timer as witness: while it ticks three times the stopped one stays silent.
    ASSERT_TRUE(m_system.SetTimer(m_hwnd, TIMER_WATCHDOG, 20));
    // Three ticks of 20 ms span about twelve periods of the 5 ms timer, enough for a surviving one
    // to show.
    ASSERT_TRUE(PumpEventsUntil([&] { return m_window.TimerTicks(TIMER_WATCHDOG) >= 3; }));
    EXPECT_EQ(m_window.TimerTicks(TIMER_PROGRESS), ticks);
    m_system.KillTimer(m_hwnd, TIMER_WATCHDOG);
}

TEST_F(QtWindowSystemTest, TimerIdsOfOneWindowAreIndependent) {
    ASSERT_TRUE(m_system.SetTimer(m_hwnd, TIMER_AUTOCHECK, 3));
    ASSERT_TRUE(m_system.SetTimer(m_hwnd, TIMER_STARTUP, 3));
    ASSERT_TRUE(PumpEventsUntil([&] {
        return m_window.TimerTicks(TIMER_AUTOCHECK) > 0 && m_window.TimerTicks(TIMER_STARTUP) > 0;
    }));
    EXPECT_TRUE(m_system.KillTimer(m_hwnd, TIMER_STARTUP));
    // Still true after the other timer was killed, which shows that the first kill left this one
    // alone.
    EXPECT_TRUE(m_system.KillTimer(m_hwnd, TIMER_AUTOCHECK));
    for (const auto& r : m_window.Received()) {
        EXPECT_EQ(r.message, WM_TIMER);
        EXPECT_EQ(r.lParam, 0);
    }
}

TEST_F(QtWindowSystemTest, MessagesToAMissingWindowAreRefused) {
    const HWND gone = m_hwnd + 100;
    EXPECT_FALSE(m_system.PostMessage(gone, WM_USER, 0, 0));
    EXPECT_FALSE(m_system.SetTimer(gone, TIMER_PROGRESS, 10));
    EXPECT_FALSE(m_system.KillTimer(gone, TIMER_PROGRESS));
    EXPECT_EQ(m_system.SendMessage(gone, WM_USER, 0, 0), 0);
    // Nothing pumps while get() waits, so a refused send must return 0 at once, without queueing
    // for the GUI thread.
    EXPECT_EQ(
        std::async(std::launch::async, [&] { return m_system.SendMessage(gone, WM_USER, 0, 0); })
            .get(),
        0);
}

TEST_F(QtWindowSystemTest, DestroyWindowSaysGoodbyeAndDropsEverythingPending) {
    // A handled send would answer 5, which tells it apart from the 0 of a released sender.
    m_window.m_answer = 5;
    CRecordingWindow other;
    const HWND otherHwnd = m_system.CreateWindow(other);
    m_system.PostMessage(m_hwnd, WM_USER + 1, 0, 0);
    m_system.SetTimer(m_hwnd, TIMER_PROGRESS, 1);
    auto sender = std::async(std::launch::async,
                             [&] { return m_system.SendMessage(m_hwnd, WM_CHECK_DONE, 3, 0); });
    // Wait until the send is really pending. Otherwise the window could be destroyed first, and
    // the send would merely be refused for a missing window.
    while (m_system.WaitingSenders() == 0) {
        std::this_thread::yield();
    }
    m_system.DestroyWindow(m_hwnd);
    EXPECT_EQ(sender.get(), 0);  // a waiting sender is released, never stuck

    // Everything queued before the destruction has been delivered once this arrives.
    m_system.PostMessage(otherHwnd, WM_USER + 2, 0, 0);
    m_system.SetTimer(otherHwnd, TIMER_WATCHDOG, 10);
    ASSERT_TRUE(PumpEventsUntil([&] { return other.TimerTicks(TIMER_WATCHDOG) >= 2; }));
    const auto got = m_window.Received();
    // The posted message, the pending send and the 1 ms timer have all left no trace.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, WM_DESTROY);
    EXPECT_FALSE(m_system.PostMessage(m_hwnd, WM_USER, 0, 0));
    // The local window dies before the fixture's m_system, so it is taken out of the system first.
    m_system.DestroyWindow(otherHwnd);
}

TEST_F(QtWindowSystemTest, PumpUntilHandlesMessagesUntilTheConditionHolds) {
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        for (WPARAM i = 0; i < 5; ++i) {
            m_system.SendMessage(m_hwnd, WM_SHOW_PROGRESS, i, 0);
        }
        finished = true;
        // Posted after the flag is set, so the loop has an event to wake for and can check the
        // condition again.
        m_system.PostMessage(m_hwnd, WM_CHECK_DONE, 0, 0);
    });
    EXPECT_TRUE(m_system.PumpUntil([&] { return finished.load(); }));
    worker.join();
    // The sixth, posted message may still be queued when the condition is found true, hence at
    // least five.
    EXPECT_GE(m_window.Count(), 5u);
}

TEST_F(QtWindowSystemTest, QuitEndsTheApplicationLoopAndReleasesSenders) {
    m_system.SetTimer(m_hwnd, TIMER_PROGRESS, 5);
    std::thread worker([&] {
        // Report until a timer tick has been seen, then end the loop.
        while (m_window.TimerTicks(TIMER_PROGRESS) == 0) {
            m_system.SendMessage(m_hwnd, WM_SHOW_PROGRESS, 20032, 0);
        }
        m_system.Quit(3);
        EXPECT_EQ(m_system.SendMessage(m_hwnd, WM_CHECK_DONE, 0, 0), 0);  // no hang
    });
    EXPECT_EQ(QCoreApplication::exec(), 3);
    worker.join();
    EXPECT_TRUE(m_system.IsQuitting());
    // The condition can never hold, so the return itself shows that quitting ends the pump.
    EXPECT_FALSE(m_system.PumpUntil([] { return false; }));
}

}  // namespace
