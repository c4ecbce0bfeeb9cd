// SPDX-License-Identifier: GPL-3.0-or-later
// Messages that other threads send to the windows of a loop thread. Each sender blocks until
// its message has been handled, or dropped because its window or the loop went away (result
// 0). The owner's mutex guards the queue: the owner's member is GUARDED_BY that mutex.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>

#include "platform/mutex.h"
#include "platform/window_types.h"

struct SWindowMessage {
    HWND hwnd = HWND_NONE;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

struct SSentMessage {
    SWindowMessage msg;
    LRESULT result = 0;
    bool done = false;  // handled or released; the sender may return
};

class CSentMessages {
public:
    // Queues `msg` for the loop thread, calls `announce(sent)` (still under the lock) so the
    // owner can wake its loop, and waits on `mutex` (the owner's, held) until the message is
    // done; its result.
    template <typename Announce>
    LRESULT SendAndWait(CMutex& mutex, const SWindowMessage& msg, Announce announce)
        REQUIRES(mutex) {
        auto sent = std::make_shared<SSentMessage>();
        sent->msg = msg;
        m_queue.push_back(sent);
        announce(sent);
        mutex.Wait(m_cvDone, [&sent] { return sent->done; });
        return sent->result;
    }

    // The oldest waiting message, taken out of the queue; nullptr when none waits.
    std::shared_ptr<SSentMessage> TakeOldest();

    // Takes `sent` out of the queue; false when it was released meanwhile (nothing to do).
    bool Take(const std::shared_ptr<SSentMessage>& sent);

    // Hands `result` to the sender of `sent`.
    void Complete(SSentMessage& sent, LRESULT result);

    // Releases the senders of messages for `hwnd` (HWND_NONE: every sender) with 0.
    void Release(HWND hwnd);

    bool Empty() const { return m_queue.empty(); }
    std::size_t Size() const { return m_queue.size(); }

private:
    std::deque<std::shared_ptr<SSentMessage>> m_queue;
    std::condition_variable m_cvDone;
};
