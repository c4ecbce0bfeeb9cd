// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/qt_window_system.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimerEvent>
#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

#include "platform/handoff.h"
#include "platform/messages.h"

namespace {

// Every message, send and timer change reaches the GUI thread as one of these: a piece of
// work that runs when the receiver gets the event.
class CCallEvent final : public QEvent {
public:
    explicit CCallEvent(std::function<void()> call) : QEvent(Type()), m_call(std::move(call)) {}
    void Run() const { m_call(); }

    static QEvent::Type Type() {
        // Registered once, on first use, so events are created and recognised with the same
        // number.
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }

private:
    std::function<void()> m_call;
};

}  // namespace

// The one QObject of the window system: it lives on the GUI thread, runs the queued calls and
// owns the Qt timers.
class CQtWindowSystem::CReceiver final : public QObject {
public:
    explicit CReceiver(CQtWindowSystem& system) : m_system(system) {}

    // Queues `call` for the GUI thread; sent messages go before posted ones.
    void Queue(std::function<void()> call, int priority) {
        auto event = std::make_unique<CCallEvent>(std::move(call));
        HandOff(event.get());
        QCoreApplication::postEvent(this, event.release(), priority);
    }

protected:
    bool event(QEvent* e) override {
        TakeOver(e);
        if (e->type() == CCallEvent::Type()) {
            static_cast<CCallEvent*>(e)->Run();
            return true;
        }
        return QObject::event(e);
    }

    // Qt timer events reach this through QObject::event, since event() above handles only
    // CCallEvent itself.
    void timerEvent(QTimerEvent* e) override { m_system.DeliverTimer(e->timerId()); }

private:
    CQtWindowSystem& m_system;
};

CQtWindowSystem::CQtWindowSystem(const ITickClock& clock)
    : m_clock(clock),
      m_loopThread(std::this_thread::get_id()),
      m_pReceiver(std::make_unique<CReceiver>(*this)) {
    // With the receiver as context object, the connection ends when the receiver is destroyed, so
    // the lambda cannot run on a dead system.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                     m_pReceiver.get(), [this] { MarkQuitting(); });
}

CQtWindowSystem::~CQtWindowSystem() {
    {
        // Senders are released and the wishes cleared under the lock first. The Qt timers are
        // stopped after that, while the receiver that owns them still exists.
        CMutexLock lock(m_mutex);
        m_bQuit = true;
        m_sent.Release(HWND_NONE);
        m_timers.clear();
    }
    StopQtTimersOf(HWND_NONE);
    m_pReceiver.reset();  // drops the calls still queued for it
}

HWND CQtWindowSystem::CreateWindow(IWindowProc& proc) {
    CMutexLock lock(m_mutex);
    const HWND hwnd = m_nextHandle++;
    m_windows.emplace(hwnd, &proc);
    return hwnd;
}

void CQtWindowSystem::DestroyWindow(HWND hwnd) {
    IWindowProc* proc = FindProc(hwnd);
    if (proc == nullptr) {
        return;
    }
    // Sent while the window is still registered and with the mutex free, so the handler can still
    // use its handle and call back into this class.
    proc->WindowProc(WM_DESTROY, 0, 0);
    {
        // Posted messages still queued find no window and are dropped when they arrive;
        // handles are never reused, so they cannot reach a newer window.
        CMutexLock lock(m_mutex);
        m_windows.erase(hwnd);
        std::erase_if(m_timers, [hwnd](const auto& entry) { return entry.first.first == hwnd; });
        m_sent.Release(hwnd);
    }
    // Needs no lock, as the Qt timer maps belong to the GUI thread; this makes DestroyWindow a
    // call for that thread.
    StopQtTimersOf(hwnd);
}

LRESULT CQtWindowSystem::SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // On the loop thread the handler is called directly, ahead of everything queued. Queueing here
    // would wait for an event that this blocked thread has to deliver.
    if (IsLoopThread()) {
        IWindowProc* proc = FindProc(hwnd);
        return proc != nullptr ? proc->WindowProc(message, wParam, lParam) : 0;
    }

    // One lock covers the check and the queueing, so a quit or a DestroyWindow cannot slip in
    // between and leave this sender unreleased.
    CMutexLock lock(m_mutex);
    if (m_bQuit || m_windows.count(hwnd) == 0) {
        return 0;
    }
    return m_sent.SendAndWait(m_mutex, {hwnd, message, wParam, lParam},
                              [this](const std::shared_ptr<SSentMessage>& sent) {
                                  m_pReceiver->Queue([this, sent] { DeliverSent(sent); },
                                                     Qt::HighEventPriority);
                              });
}

bool CQtWindowSystem::PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CMutexLock lock(m_mutex);
    if (m_windows.count(hwnd) == 0) {
        return false;
    }
    const SMessage msg{hwnd, message, wParam, lParam};
    // The message is captured by value because the caller goes on before it is delivered.
    m_pReceiver->Queue([this, msg] { DeliverPosted(msg); }, Qt::NormalEventPriority);
    return true;
}

bool CQtWindowSystem::SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs) {
    const TimerKey key{hwnd, id};
    {
        CMutexLock lock(m_mutex);
        if (m_windows.count(hwnd) == 0) {
            return false;
        }
        // An interval of 0 becomes 1 ms. The new generation makes even an unchanged interval
        // restart: if the Qt timer runs with generation 5 and the wish now says 6, ApplyTimer
        // replaces it.
        m_timers[key] = STimerWish{std::max<UINT>(elapseMs, 1), m_nextGeneration++};
        if (!IsLoopThread()) {
            m_pReceiver->Queue([this, key] { ApplyTimer(key); }, Qt::HighEventPriority);
            return true;
        }
    }
    // Called after the lock's scope has ended, because ApplyTimer takes the same mutex.
    ApplyTimer(key);
    return true;
}

bool CQtWindowSystem::KillTimer(HWND hwnd, UINT_PTR id) {
    const TimerKey key{hwnd, id};
    {
        CMutexLock lock(m_mutex);
        // Erasing the wish stops delivery at once, even if the Qt timer runs on until ApplyTimer
        // reaches it.
        if (m_timers.erase(key) == 0) {
            return false;
        }
        if (!IsLoopThread()) {
            m_pReceiver->Queue([this, key] { ApplyTimer(key); }, Qt::HighEventPriority);
            return true;
        }
    }
    ApplyTimer(key);
    return true;
}

void CQtWindowSystem::Quit(int exitCode) {
    // Marked before the loop is told to exit, so waiting senders are released even if no further
    // event is handled.
    MarkQuitting();
    if (IsLoopThread()) {
        QCoreApplication::exit(exitCode);
    } else {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [exitCode] { QCoreApplication::exit(exitCode); },
            Qt::QueuedConnection);
    }
}

bool CQtWindowSystem::IsQuitting() const {
    CMutexLock lock(m_mutex);
    return m_bQuit;
}

std::size_t CQtWindowSystem::WaitingSenders() const {
    CMutexLock lock(m_mutex);
    return m_sent.Size();
}

bool CQtWindowSystem::WaitAndDispatchOne() {
    if (IsQuitting()) {
        return false;
    }
    // Blocks until there is something to do and may handle several events in one call. A handler
    // may quit meanwhile, hence the second check.
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return !IsQuitting();
}

// The lock covers only the lookup, so callers run the handler with the mutex free and it may send,
// post or set timers.
IWindowProc* CQtWindowSystem::FindProc(HWND hwnd) const {
    CMutexLock lock(m_mutex);
    const auto it = m_windows.find(hwnd);
    return it == m_windows.end() ? nullptr : it->second;
}

void CQtWindowSystem::DeliverPosted(const SMessage& msg) {
    if (IWindowProc* proc = FindProc(msg.hwnd)) {
        proc->WindowProc(msg.message, msg.wParam, msg.lParam);
    }
}

void CQtWindowSystem::DeliverSent(const std::shared_ptr<SSentMessage>& sent) {
    IWindowProc* proc = nullptr;
    {
        CMutexLock lock(m_mutex);
        // Take decides under the lock whether this message is still to be handled; after a release
        // the handler must not see it.
        if (!m_sent.Take(sent)) {
            return;  // released by DestroyWindow or Quit while it was queued
        }
        const auto it = m_windows.find(sent->msg.hwnd);
        proc = it == m_windows.end() ? nullptr : it->second;
    }
    const LRESULT result =
        proc != nullptr ? proc->WindowProc(sent->msg.message, sent->msg.wParam, sent->msg.lParam)
                        : 0;
    // Locked again only to store the result; the handler ran without the mutex, so other threads
    // could go on sending and posting.
    CMutexLock lock(m_mutex);
    m_sent.Complete(*sent, result);
}

// Works from the latest wish, not from the change that queued it. After two quick SetTimer calls
// from a worker, the first ApplyTimer may already start the newest generation; the second then
// finds it running and returns.
void CQtWindowSystem::ApplyTimer(const TimerKey& key) {
    std::optional<STimerWish> wish;
    {
        CMutexLock lock(m_mutex);
        const auto it = m_timers.find(key);
        if (it != m_timers.end()) {
            wish = it->second;
        }
    }
    const auto running = m_qtTimers.find(key);
    if (running != m_qtTimers.end()) {
        if (wish && wish->generation == running->second.generation) {
            return;
        }
        m_pReceiver->killTimer(running->second.qtId);
        // Both maps change together: one finds the Qt timer by key, the other finds the key when
        // Qt reports a timer id.
        m_qtTimerKeys.erase(running->second.qtId);
        m_qtTimers.erase(running);
    }
    if (wish) {
        const int qtId = m_pReceiver->startTimer(static_cast<int>(wish->elapseMs));
        // startTimer returns 0 on failure; nothing is recorded then, so no entry refers to a timer
        // that does not exist.
        if (qtId != 0) {
            m_qtTimers[key] = SQtTimer{qtId, wish->generation};
            m_qtTimerKeys[qtId] = key;
        }
    }
}

void CQtWindowSystem::DeliverTimer(int qtId) {
    const auto found = m_qtTimerKeys.find(qtId);
    if (found == m_qtTimerKeys.end()) {
        return;
    }
    // Copied, because the handler may kill or restart this timer and so erase the map entry.
    const TimerKey key = found->second;
    IWindowProc* proc = nullptr;
    {
        // A KillTimer from another thread may not have reached the Qt timer yet.
        CMutexLock lock(m_mutex);
        // The tick counts only if the wish still exists in the running generation. If a worker has
        // set generation 8 while the Qt timer still carries 7, this tick belongs to the old
        // interval and is dropped.
        const auto wish = m_timers.find(key);
        const auto running = m_qtTimers.find(key);
        if (wish == m_timers.end() || running == m_qtTimers.end() ||
            wish->second.generation != running->second.generation) {
            return;
        }
        const auto it = m_windows.find(key.first);
        proc = it == m_windows.end() ? nullptr : it->second;
    }
    if (proc != nullptr) {
        proc->WindowProc(WM_TIMER, key.second, 0);
    }
}

void CQtWindowSystem::StopQtTimersOf(HWND hwnd) {
    for (auto it = m_qtTimers.begin(); it != m_qtTimers.end();) {
        if (hwnd != HWND_NONE && it->first.first != hwnd) {
            ++it;
            continue;
        }
        m_pReceiver->killTimer(it->second.qtId);
        m_qtTimerKeys.erase(it->second.qtId);
        // erase returns the next entry, so the loop advances here instead of through ++it.
        it = m_qtTimers.erase(it);
    }
}

// May run more than once, as from Quit and then aboutToQuit; the flag stays set and each run
// releases whoever is waiting.
void CQtWindowSystem::MarkQuitting() {
    CMutexLock lock(m_mutex);
    m_bQuit = true;
    m_sent.Release(HWND_NONE);
}
