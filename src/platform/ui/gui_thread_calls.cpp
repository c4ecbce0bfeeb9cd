// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/gui_thread_calls.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <algorithm>

#include "platform/handoff.h"

// Carries work from other threads to the GUI thread and holds each caller until its work has run
// or been dropped. Run queues an SCall and posts an event; the receiver's event handler passes the
// call to Execute, which marks it started, runs it and wakes the caller. Shutdown releases the
// calls not yet started and refuses new ones. Both sides decide under m_mutex, so a call is either
// dropped or run, not both.
struct CGuiThreadCalls::SCall {
    std::function<void()> work;
    bool started = false;
    bool finished = false;  // ran, or was dropped
    bool ran = false;
};

namespace {

class CRunEvent final : public QEvent {
public:
    explicit CRunEvent(std::function<void()> run) : QEvent(Type()), m_run(std::move(run)) {}
    void Run() const { m_run(); }

    static QEvent::Type Type() {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }

private:
    std::function<void()> m_run;
};

}  // namespace

class CGuiThreadCalls::CReceiver final : public QObject {
protected:
    bool event(QEvent* e) override {
        TakeOver(e);
        if (e->type() == CRunEvent::Type()) {
            static_cast<CRunEvent*>(e)->Run();
            return true;
        }
        return QObject::event(e);
    }
};

CGuiThreadCalls::CGuiThreadCalls()
    : m_guiThread(std::this_thread::get_id()), m_pReceiver(std::make_unique<CReceiver>()) {
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                     m_pReceiver.get(), [this] { Shutdown(); });
}

CGuiThreadCalls::~CGuiThreadCalls() {
    Shutdown();
    m_pReceiver.reset();
}

bool CGuiThreadCalls::Run(const std::function<void()>& work) {
    // Queueing from the GUI thread would wait for an event that only this same thread can handle.
    if (std::this_thread::get_id() == m_guiThread) {
        work();
        return true;
    }
    // Shared with the posted event, which can outlive this method: after a drop the caller returns
    // while the event still refers to the call.
    auto call = std::make_shared<SCall>();
    call->work = work;
    // Held from the shutdown check until the wait, so Shutdown cannot come between them and miss
    // this call.
    CMutexLock lock(m_mutex);
    if (m_bShutdown) {
        return false;
    }
    m_queued.push_back(call);
    auto event = std::make_unique<CRunEvent>([this, call] { Execute(call); });
    HandOff(event.get());
    QCoreApplication::postEvent(m_pReceiver.get(), event.release(), Qt::HighEventPriority);
    m_mutex.Wait(m_cvDone, [&call] { return call->finished; });
    return call->ran;
}

void CGuiThreadCalls::Shutdown() {
    CMutexLock lock(m_mutex);
    m_bShutdown = true;
    for (const auto& call : m_queued) {
        if (!call->started) {
            call->finished = true;
        }
    }
    // Started calls stay in the list until Execute removes them; their callers go on waiting.
    std::erase_if(m_queued, [](const auto& call) { return !call->started; });
    m_cvDone.notify_all();
}

void CGuiThreadCalls::Execute(const std::shared_ptr<SCall>& call) {
    {
        CMutexLock lock(m_mutex);
        if (call->finished) {
            return;  // dropped by Shutdown; its caller has gone on
        }
        call->started = true;
    }
    // Runs without the mutex, so that the work may itself call Shutdown, which locks it.
    call->work();
    CMutexLock lock(m_mutex);
    call->ran = true;
    call->finished = true;
    std::erase(m_queued, call);
    m_cvDone.notify_all();
}
