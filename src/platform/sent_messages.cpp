// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sent_messages.h"

#include <algorithm>

// Keeps the loop thread's side of a send: TakeOldest or Take removes a message from the queue, and
// Complete or Release sets its result and wakes the sender.
std::shared_ptr<SSentMessage> CSentMessages::TakeOldest() {
    if (m_queue.empty()) {
        return nullptr;
    }
    std::shared_ptr<SSentMessage> sent = std::move(m_queue.front());
    m_queue.pop_front();
    return sent;
}

bool CSentMessages::Take(const std::shared_ptr<SSentMessage>& sent) {
    if (sent->done) {
        return false;
    }
    std::erase(m_queue, sent);
    return true;
}

void CSentMessages::Complete(SSentMessage& sent, LRESULT result) {
    sent.result = result;
    sent.done = true;
    // Senders share one condition variable, so all wake and each checks its own `done`.
    m_cvDone.notify_all();
}

void CSentMessages::Release(HWND hwnd) {
    const auto release = [hwnd](const std::shared_ptr<SSentMessage>& sent) {
        if (hwnd != HWND_NONE && sent->msg.hwnd != hwnd) {
            return false;
        }
        sent->result = 0;
        sent->done = true;
        return true;
    };
    // A message already taken is not in the queue, so its sender waits on for Complete.
    std::erase_if(m_queue, release);
    m_cvDone.notify_all();
}
