// SPDX-License-Identifier: GPL-3.0-or-later
// A window for tests: writes down every message it is given and on which thread, and answers
// with a value the test chooses. Safe to call from any thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/window_system.h"
#include "platform/window_types.h"

struct SReceived {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::thread::id thread;
};

class CRecordingWindow : public IWindowProc {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    std::vector<SReceived> Received() const;
    std::size_t Count() const { return Received().size(); }
    // The ids of the WM_TIMER messages, in order, and how often timer `id` ticked.
    std::vector<WPARAM> Timers() const;
    std::size_t TimerTicks(WPARAM id) const;

    std::atomic<LRESULT> m_answer{0};

private:
    mutable std::mutex m_mutex;
    std::vector<SReceived> m_received;
};
