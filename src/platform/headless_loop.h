// SPDX-License-Identifier: GPL-3.0-or-later
// The window system without a screen: windows are handler objects, and the loop runs on the
// thread that created it. The terminal front end runs it for real; tests drive it one step at
// a time and move time with a fake clock.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <thread>

#include "platform/mutex.h"
#include "platform/sent_messages.h"
#include "platform/window_system.h"

class CHeadlessLoop final : public IWindowSystem {
public:
    // The constructing thread becomes the loop thread. `clock` must outlive the loop.
    explicit CHeadlessLoop(const ITickClock& clock);
    // Releases every sender still waiting (they get 0).
    ~CHeadlessLoop() override;
    CHeadlessLoop(const CHeadlessLoop&) = delete;
    CHeadlessLoop& operator=(const CHeadlessLoop&) = delete;

    const ITickClock& Clock() const override { return m_clock; }
    HWND CreateWindow(IWindowProc& proc) override;
    void DestroyWindow(HWND hwnd) override;
    LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    bool PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    bool SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs) override;
    bool KillTimer(HWND hwnd, UINT_PTR id) override;

    // Handles one waiting item without waiting: a message sent from another thread first,
    // then a posted message, then the timer most overdue. false when nothing was waiting.
    bool DispatchOne();

    // Handles everything that is waiting or due now, including what the handlers add on the
    // way; returns how many items were handled. Timers fire at most once per call unless the
    // clock moves.
    std::size_t DispatchPending();

    // Handles messages and timers, sleeping in between, until Quit; returns Quit's code.
    int Run();

    // Ends Run and every PumpUntil. From then on senders on other threads get 0 at once, so
    // a worker that reports after the end never hangs. Safe from any thread.
    void Quit(int exitCode);
    bool IsQuitting() const;

    // Milliseconds until the next timer falls due (0 when one is due), nullopt without timers.
    std::optional<std::uint32_t> NextTimerDue() const;

    // True when the caller is the loop's own thread.
    bool IsLoopThread() const { return std::this_thread::get_id() == m_loopThread; }

protected:
    bool WaitAndDispatchOne() override;

private:
    using SMessage = SWindowMessage;
    struct STimer {
        UINT elapseMs = 1;
        std::uint32_t startTick = 0;  // the tick the current period began at
    };
    using TimerKey = std::pair<HWND, UINT_PTR>;

    enum class EItem { None, Sent, Posted, Timer };
    struct SItem {
        EItem kind = EItem::None;
        SMessage msg;
        std::shared_ptr<SSentMessage> sent;
        IWindowProc* proc = nullptr;
    };

    SItem TakeNextItemLocked() REQUIRES(m_mutex);
    std::optional<TimerKey> MostOverdueTimerLocked() const REQUIRES(m_mutex);
    void Deliver(SItem& item);
    bool WindowExistsLocked(HWND hwnd) const REQUIRES(m_mutex) {
        return m_windows.count(hwnd) != 0;
    }

    const ITickClock& m_clock;
    const std::thread::id m_loopThread;

    mutable CMutex m_mutex;
    std::condition_variable m_cvLoop;  // something arrived for the loop
    std::map<HWND, IWindowProc*> m_windows GUARDED_BY(m_mutex);
    CSentMessages m_sent GUARDED_BY(m_mutex);
    std::deque<SMessage> m_posted GUARDED_BY(m_mutex);
    std::map<TimerKey, STimer> m_timers GUARDED_BY(m_mutex);
    HWND m_nextHandle GUARDED_BY(m_mutex) = 1;
    bool m_bQuit GUARDED_BY(m_mutex) = false;
    int m_nExitCode GUARDED_BY(m_mutex) = 0;
};
