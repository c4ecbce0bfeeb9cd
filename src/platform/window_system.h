// SPDX-License-Identifier: GPL-3.0-or-later
// Windows, messages and timers. Two implementations exist: the headless loop (terminal front
// end and tests) and the Qt one (desktop front end). Core code sees only this interface.
#pragma once

#include "platform/tick_clock.h"
#include "platform/window_types.h"

// What a window does with a message. Called only on the thread that runs the window's loop.
class IWindowProc {
public:
    virtual ~IWindowProc() = default;
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) = 0;
};

class IWindowSystem {
public:
    virtual ~IWindowSystem() = default;

    // The clock that the timers run on; whoever measures time between messages uses it too.
    virtual const ITickClock& Clock() const = 0;

    // Registers `proc` as a window and returns its handle (never HWND_NONE). Loop thread only.
    // The window system does not own `proc`; it must outlive the window (DestroyWindow).
    virtual HWND CreateWindow(IWindowProc& proc) = 0;

    // Delivers WM_DESTROY, then forgets the window: its timers stop, its queued messages are
    // dropped and senders still waiting for it get 0. Loop thread only.
    virtual void DestroyWindow(HWND hwnd) = 0;

    // Runs the window's handler on the loop thread and returns its result. From the loop
    // thread the handler runs at once; from any other thread the caller waits until the loop
    // has handled it. 0 when the window does not exist or goes away before handling it.
    virtual LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) = 0;

    // Queues the message and returns at once; safe from any thread. false when the window
    // does not exist.
    virtual bool PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) = 0;

    // Starts or restarts timer `id` of the window: WM_TIMER(id, 0) arrives every `elapseMs`
    // (at least 1 ms) until KillTimer. Ticks that fall due while the loop is busy are merged
    // into one. Safe from any thread; false when the window does not exist.
    virtual bool SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs) = 0;

    // Stops the timer; false when there was no such timer. Safe from any thread.
    virtual bool KillTimer(HWND hwnd, UINT_PTR id) = 0;

    // Delivers waiting sent messages, posted messages and due timers until `done` returns true
    // or the loop is asked to quit. For waits that must keep the program responsive (closing
    // while the worker finishes). Loop thread only; returns `done`'s last answer.
    template <typename Predicate>
    bool PumpUntil(Predicate done) {
        while (!done()) {
            if (!WaitAndDispatchOne()) {
                return done();
            }
        }
        return true;
    }

protected:
    // Waits for the next message or due timer and handles it; false once the loop quits.
    virtual bool WaitAndDispatchOne() = 0;
};
