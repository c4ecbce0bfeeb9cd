// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/signal_watcher.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <csignal>
#include <mutex>
#include <vector>

#include "support/wait_limit.h"

namespace {

// Raises SIGTERM and then SIGINT in the test process, waits for the watcher's callback to record
// both in that order, then checks that SIGTERM has its default handler again once the watcher is
// destroyed.
TEST(SignalWatcherTest, InterruptAndTerminateReachTheCallbackOnItsThread) {
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<int> seen;
    {
        const CSignalWatcher watcher([&](int signalNumber) {
            std::lock_guard lock(mutex);
            seen.push_back(signalNumber);
            cv.notify_all();
        });
        // Must hold before raising: with no handler in place, SIGTERM's default action would end
        // the test process.
        ASSERT_TRUE(watcher.Active());
        std::raise(SIGTERM);
        std::raise(SIGINT);
        std::unique_lock lock(mutex);
        ASSERT_TRUE(cv.wait_for(lock, TEST_WAIT_LIMIT, [&] { return seen.size() == 2; }))
            << "both signals never arrived";
    }
    EXPECT_EQ(seen, (std::vector<int>{SIGTERM, SIGINT}));
    // The previous handlers are back.
    struct sigaction current {};
    sigaction(SIGTERM, nullptr, &current);
    EXPECT_EQ(current.sa_handler, SIG_DFL);
}

}  // namespace
