// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/headless_loop.h"

#include <algorithm>
#include <chrono>

#include "platform/messages.h"

// Runs messages and timers of windows on one thread while other threads may post or send to them.
// Sent messages, posted messages and timers wait in containers of their own under m_mutex, and
// m_cvLoop wakes the loop when one is added. Run repeats WaitAndDispatchOne, which takes one item
// under the lock and calls its handler with the lock free, so that a handler may call back into
// the loop. Quit stops the taking of items and releases the senders still waiting.
CHeadlessLoop::CHeadlessLoop(const ITickClock& clock)
    : m_clock(clock), m_loopThread(std::this_thread::get_id()) {}

CHeadlessLoop::~CHeadlessLoop() {
    CMutexLock lock(m_mutex);
    m_bQuit = true;
    m_sent.Release(HWND_NONE);
}

HWND CHeadlessLoop::CreateWindow(IWindowProc& proc) {
    CMutexLock lock(m_mutex);
    // Handles count up and are not given back, so a late message to a destroyed window does not
    // reach a newer one.
    const HWND hwnd = m_nextHandle++;
    m_windows.emplace(hwnd, &proc);
    return hwnd;
}

void CHeadlessLoop::DestroyWindow(HWND hwnd) {
    IWindowProc* proc = nullptr;
    {
        CMutexLock lock(m_mutex);
        const auto it = m_windows.find(hwnd);
        if (it == m_windows.end()) {
            return;
        }
        proc = it->second;
    }
    // The handler runs without the lock and while its window is still registered, so it can still
    // use its handle, for example to kill timers.
    proc->WindowProc(WM_DESTROY, 0, 0);

    CMutexLock lock(m_mutex);
    // Erasing comes after WM_DESTROY, so that whatever the handler still posted or started for
    // this window goes too.
    m_windows.erase(hwnd);
    std::erase_if(m_posted, [hwnd](const SMessage& m) { return m.hwnd == hwnd; });
    std::erase_if(m_timers, [hwnd](const auto& entry) { return entry.first.first == hwnd; });
    m_sent.Release(hwnd);
}

LRESULT CHeadlessLoop::SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // On the loop thread the handler is called directly, since waiting for the loop here would
    // mean waiting for itself.
    if (IsLoopThread()) {
        IWindowProc* proc = nullptr;
        {
            CMutexLock lock(m_mutex);
            const auto it = m_windows.find(hwnd);
            if (it == m_windows.end()) {
                return 0;
            }
            proc = it->second;
        }
        return proc->WindowProc(message, wParam, lParam);
    }

    CMutexLock lock(m_mutex);
    // Quit sets m_bQuit and releases the senders under this same lock, so no sender can begin to
    // wait after that release.
    if (m_bQuit || !WindowExistsLocked(hwnd)) {
        return 0;
    }
    return m_sent.SendAndWait(m_mutex, {hwnd, message, wParam, lParam},
                              [this](const auto&) { m_cvLoop.notify_all(); });
}

bool CHeadlessLoop::PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CMutexLock lock(m_mutex);
    if (!WindowExistsLocked(hwnd)) {
        return false;
    }
    m_posted.push_back({hwnd, message, wParam, lParam});
    m_cvLoop.notify_all();
    return true;
}

bool CHeadlessLoop::SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs) {
    CMutexLock lock(m_mutex);
    if (!WindowExistsLocked(hwnd)) {
        return false;
    }
    // An id already in use gets the new interval and starts over. An interval of 0 becomes 1,
    // because a timer of 0 ms would be due again at once and DispatchPending would not end.
    m_timers[{hwnd, id}] = STimer{std::max<UINT>(elapseMs, 1), m_clock.GetTickCount()};
    m_cvLoop.notify_all();
    return true;
}

bool CHeadlessLoop::KillTimer(HWND hwnd, UINT_PTR id) {
    CMutexLock lock(m_mutex);
    return m_timers.erase({hwnd, id}) != 0;
}

bool CHeadlessLoop::DispatchOne() {
    SItem item;
    {
        CMutexLock lock(m_mutex);
        item = TakeNextItemLocked();
    }
    if (item.kind == EItem::None) {
        return false;
    }
    Deliver(item);
    return true;
}

std::size_t CHeadlessLoop::DispatchPending() {
    // Timers re-arm from the tick they fired at, so with a clock that stands still each
    // fires once here and the loop ends.
    std::size_t handled = 0;
    while (DispatchOne()) {
        ++handled;
    }
    return handled;
}

int CHeadlessLoop::Run() {
    while (WaitAndDispatchOne()) {
    }
    CMutexLock lock(m_mutex);
    return m_nExitCode;
}

void CHeadlessLoop::Quit(int exitCode) {
    CMutexLock lock(m_mutex);
    // The first call decides the code: Quit(1) followed by Quit(0) makes Run return 1.
    if (!m_bQuit) {
        m_nExitCode = exitCode;
    }
    m_bQuit = true;
    m_sent.Release(HWND_NONE);
    m_cvLoop.notify_all();
}

bool CHeadlessLoop::IsQuitting() const {
    CMutexLock lock(m_mutex);
    return m_bQuit;
}

std::optional<std::uint32_t> CHeadlessLoop::NextTimerDue() const {
    CMutexLock lock(m_mutex);
    const std::uint32_t now = m_clock.GetTickCount();
    std::optional<std::uint32_t> next;
    for (const auto& [key, timer] : m_timers) {
        // Unsigned subtraction stays right when the tick count wraps: a start of 0xFFFFFFF0 and a
        // now of 0x10 give 32 ms.
        const std::uint32_t elapsed = now - timer.startTick;
        const std::uint32_t left = elapsed >= timer.elapseMs ? 0 : timer.elapseMs - elapsed;
        if (!next || left < *next) {
            next = left;
        }
    }
    return next;
}

bool CHeadlessLoop::WaitAndDispatchOne() {
    for (;;) {
        if (IsQuitting()) {
            return false;
        }
        if (DispatchOne()) {
            return true;
        }
        const std::optional<std::uint32_t> due = NextTimerDue();
        CMutexLock lock(m_mutex);
        // The wait tests this before it sleeps, so a message that came in between DispatchOne and
        // taking the lock is not slept through.
        const auto ready = [this]() REQUIRES(m_mutex) {
            return m_bQuit || !m_sent.Empty() || !m_posted.empty();
        };
        if (due) {
            m_mutex.WaitFor(m_cvLoop, std::chrono::milliseconds(*due), ready);
        } else {
            m_mutex.Wait(m_cvLoop, ready);
        }
    }
}

CHeadlessLoop::SItem CHeadlessLoop::TakeNextItemLocked() {
    SItem item;
    if (m_bQuit) {
        return item;
    }
    item.sent = m_sent.TakeOldest();
    if (item.sent) {
        item.kind = EItem::Sent;
        item.msg = item.sent->msg;
    } else if (!m_posted.empty()) {
        item.kind = EItem::Posted;
        item.msg = m_posted.front();
        m_posted.pop_front();
    } else if (const auto key = MostOverdueTimerLocked()) {
        item.kind = EItem::Timer;
        item.msg = {key->first, WM_TIMER, key->second, 0};
        // The new period begins now and not when the old one ended, so a 100 ms timer reached
        // after 350 ms fires once instead of catching up three times.
        m_timers[*key].startTick = m_clock.GetTickCount();
    } else {
        return item;
    }
    const auto it = m_windows.find(item.msg.hwnd);
    item.proc = it == m_windows.end() ? nullptr : it->second;
    return item;
}

std::optional<CHeadlessLoop::TimerKey> CHeadlessLoop::MostOverdueTimerLocked() const {
    const std::uint32_t now = m_clock.GetTickCount();
    std::optional<TimerKey> best;
    std::uint32_t bestOverdue = 0;
    for (const auto& [key, timer] : m_timers) {
        const std::uint32_t elapsed = now - timer.startTick;
        if (elapsed < timer.elapseMs) {
            continue;
        }
        const std::uint32_t overdue = elapsed - timer.elapseMs;
        // A 10 ms timer after 30 ms is 20 over and goes before a 100 ms timer after 105 ms, which
        // is 5 over. On a tie the first in key order stays.
        if (!best || overdue > bestOverdue) {
            best = key;
            bestOverdue = overdue;
        }
    }
    return best;
}

void CHeadlessLoop::Deliver(SItem& item) {
    const LRESULT result =
        item.proc != nullptr
            ? item.proc->WindowProc(item.msg.message, item.msg.wParam, item.msg.lParam)
            : 0;
    // Only a sent message has a thread waiting for `result`; the lock was free during the handler
    // and is taken again for m_sent.
    if (item.kind == EItem::Sent) {
        CMutexLock lock(m_mutex);
        m_sent.Complete(*item.sent, result);
    }
}
