// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/gui_thread_calls.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <atomic>
#include <future>
#include <thread>

#include "support/ui/qt_test_app.h"

namespace {

// Checks how CGuiThreadCalls hands work to the GUI thread, whose part is played by the thread
// running the test. Work given on that thread runs directly; work from another thread is queued
// for the event loop while its caller waits in Run. Run returns true if the work was done, and
// false if a shutdown or the end of the application came before it began.
class GuiThreadCallsTest : public ::testing::Test {
protected:
    GuiThreadCallsTest() { TestApplication(); }

    template <typename T>
    static bool Ready(std::future<T>& result) {
        // A wait of zero only polls, so the GUI thread can go on handling events between checks.
        return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }

    CGuiThreadCalls m_calls;
    const std::thread::id m_guiThread = std::this_thread::get_id();
};

TEST_F(GuiThreadCallsTest, OnTheGuiThreadWorkRunsAtOnce) {
    bool ran = false;
    EXPECT_TRUE(m_calls.Run([&] { ran = true; }));
    EXPECT_TRUE(ran);
}

TEST_F(GuiThreadCallsTest, WorkFromAnotherThreadRunsOnTheGuiThreadWhileTheCallerWaits) {
    std::thread::id ranOn;
    auto result = std::async(std::launch::async, [&] {
        const bool ran = m_calls.Run([&] { ranOn = std::this_thread::get_id(); });
        return std::pair{ran, ranOn};  // the work is done by the time Run returns
    });
    // The events must be pumped before get(): the caller waits for this thread, so blocking here
    // at once would leave both waiting for each other.
    ASSERT_TRUE(PumpEventsUntil([&] { return Ready(result); }));
    const auto [ran, seen] = result.get();
    EXPECT_TRUE(ran);
    EXPECT_EQ(seen, m_guiThread);
}

TEST_F(GuiThreadCallsTest, ShutdownReleasesCallersWhoseWorkHasNotBegun) {
    std::atomic<bool> calling{false};
    std::atomic<bool> ran{false};
    auto result = std::async(std::launch::async, [&] {
        calling = true;
        return m_calls.Run([&] { ran = true; });
    });
    while (!calling) {
        std::this_thread::yield();
    }
    m_calls.Shutdown();  // the event loop has not run: the work is still queued, or refused
    EXPECT_FALSE(result.get());
    // The condition never holds, so events are pumped for the full limit, giving work that was
    // left in the queue its chance to run.
    PumpEventsUntil([] { return false; }, 50);
    EXPECT_FALSE(ran);
    // Nothing pumps events here, so Run has to refuse the work at once for get() to return.
    EXPECT_FALSE(std::async(std::launch::async, [&] { return m_calls.Run([] {}); }).get());
}

TEST_F(GuiThreadCallsTest, WorkThatHasBegunIsWaitedFor) {
    auto result = std::async(std::launch::async, [&] {
        bool finished = false;
        const bool ran = m_calls.Run([&] {
            // The work refers to a local variable of the waiting caller, so Shutdown must not
            // release that caller before the work ends.
            m_calls.Shutdown();  // while the work runs
            finished = true;
        });
        return ran && finished;
    });
    ASSERT_TRUE(PumpEventsUntil([&] { return Ready(result); }));
    EXPECT_TRUE(result.get());
}

TEST_F(GuiThreadCallsTest, QuittingTheApplicationRefusesLaterWork) {
    // The exit is requested from inside the event loop, because a call made before exec() would
    // have no effect.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_FALSE(std::async(std::launch::async, [&] { return m_calls.Run([] {}); }).get());
    EXPECT_TRUE(m_calls.Run([] {}));  // the GUI thread itself still runs its own work
}

}  // namespace
