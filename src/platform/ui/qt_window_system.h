// SPDX-License-Identifier: GPL-3.0-or-later
// The window system on the Qt event loop, for the desktop front end. Windows are handler
// objects named by handle, as in the headless loop; messages and timers travel as Qt events
// to one receiver on the GUI thread, so handlers always run there.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <thread>

#include "platform/mutex.h"
#include "platform/sent_messages.h"
#include "platform/window_system.h"

class CQtWindowSystem final : public IWindowSystem {
public:
    // The constructing thread must be the thread of the QCoreApplication, which must exist
    // for the life of this object; it becomes the loop thread. `clock` must outlive this.
    explicit CQtWindowSystem(const ITickClock& clock);
    // Stops every timer and releases every sender still waiting (they get 0).
    ~CQtWindowSystem() override;
    CQtWindowSystem(const CQtWindowSystem&) = delete;
    CQtWindowSystem& operator=(const CQtWindowSystem&) = delete;

    const ITickClock& Clock() const override { return m_clock; }
    HWND CreateWindow(IWindowProc& proc) override;
    void DestroyWindow(HWND hwnd) override;
    // From another thread this is a blocking queued call: sent messages are handled before
    // posted ones.
    LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    bool PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    // The Qt timer itself is started or stopped on the GUI thread; a call from another
    // thread takes effect there as soon as the loop runs. Timers run on real time.
    bool SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs) override;
    bool KillTimer(HWND hwnd, UINT_PTR id) override;

    // Ends the Qt event loop with `exitCode` and every PumpUntil. From then on senders on
    // other threads get 0 at once, so a worker that reports after the end never hangs. The
    // application's quitting by other means (aboutToQuit) has the same effect. Any thread.
    void Quit(int exitCode);
    bool IsQuitting() const;

    // True when the caller is the loop's own thread.
    bool IsLoopThread() const { return std::this_thread::get_id() == m_loopThread; }

    // How many messages sent from other threads wait to be handled, for diagnostics.
    std::size_t WaitingSenders() const;

protected:
    bool WaitAndDispatchOne() override;

private:
    class CReceiver;
    friend class CReceiver;

    using SMessage = SWindowMessage;
    using TimerKey = std::pair<HWND, UINT_PTR>;
    // What a timer should be; each SetTimer makes a new generation, which restarts it.
    struct STimerWish {
        UINT elapseMs = 1;
        unsigned long long generation = 0;
    };
    // The Qt timer that carries a timer now (GUI thread only).
    struct SQtTimer {
        int qtId = 0;
        unsigned long long generation = 0;
    };

    IWindowProc* FindProc(HWND hwnd) const;
    void DeliverPosted(const SMessage& msg);
    void DeliverSent(const std::shared_ptr<SSentMessage>& sent);
    void ApplyTimer(const TimerKey& key);  // GUI thread: makes the Qt timer match the wish
    void DeliverTimer(int qtId);
    void StopQtTimersOf(HWND hwnd);  // HWND_NONE: all
    void MarkQuitting();
    // HWND_NONE: every sender

    const ITickClock& m_clock;
    const std::thread::id m_loopThread;
    std::unique_ptr<CReceiver> m_pReceiver;

    mutable CMutex m_mutex;
    std::map<HWND, IWindowProc*> m_windows GUARDED_BY(m_mutex);
    CSentMessages m_sent GUARDED_BY(m_mutex);  // waiting to be handled
    std::map<TimerKey, STimerWish> m_timers GUARDED_BY(m_mutex);
    unsigned long long m_nextGeneration GUARDED_BY(m_mutex) = 1;
    HWND m_nextHandle GUARDED_BY(m_mutex) = 1;
    bool m_bQuit GUARDED_BY(m_mutex) = false;

    // GUI thread only.
    std::map<TimerKey, SQtTimer> m_qtTimers;
    std::map<int, TimerKey> m_qtTimerKeys;
};
