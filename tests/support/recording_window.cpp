// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/recording_window.h"

#include <algorithm>

#include "platform/messages.h"

// Appends each message with its calling thread to a list under a mutex, and the queries work on
// copies of that list, so messages may keep arriving meanwhile.
LRESULT CRecordingWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    std::lock_guard lock(m_mutex);
    m_received.push_back({message, wParam, lParam, std::this_thread::get_id()});
    return m_answer;
}

std::vector<SReceived> CRecordingWindow::Received() const {
    std::lock_guard lock(m_mutex);
    return m_received;
}

std::vector<WPARAM> CRecordingWindow::Timers() const {
    std::vector<WPARAM> ids;
    for (const SReceived& r : Received()) {
        if (r.message == WM_TIMER) {
            ids.push_back(r.wParam);
        }
    }
    return ids;
}

std::size_t CRecordingWindow::TimerTicks(WPARAM id) const {
    // One snapshot for both iterators: two calls would give iterators into different vectors.
    const std::vector<WPARAM> ids = Timers();
    return static_cast<std::size_t>(std::count(ids.begin(), ids.end(), id));
}
