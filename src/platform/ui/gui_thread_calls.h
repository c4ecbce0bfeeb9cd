// SPDX-License-Identifier: GPL-3.0-or-later
// Work handed to the GUI thread by other threads, with the caller waiting for it. Unlike a
// blocking queued Qt call, a caller is never left waiting once the application quits.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "platform/mutex.h"

class CGuiThreadCalls {
public:
    // The constructing thread is the GUI thread; a QCoreApplication must exist for the life
    // of this object.
    CGuiThreadCalls();
    // Releases every waiting caller.
    ~CGuiThreadCalls();
    CGuiThreadCalls(const CGuiThreadCalls&) = delete;
    CGuiThreadCalls& operator=(const CGuiThreadCalls&) = delete;

    // Runs `work` on the GUI thread: at once when called there, else queued to the event loop
    // while the caller waits. True when it ran; false when the calls were shut down before it
    // began (it then never runs). Work that has begun is always waited for.
    bool Run(const std::function<void()>& work);

    // From now on work from other threads is refused, and work still queued is dropped with
    // its callers released. The application's quitting (aboutToQuit) does the same.
    void Shutdown();

private:
    struct SCall;
    class CReceiver;

    void Execute(const std::shared_ptr<SCall>& call);

    const std::thread::id m_guiThread;
    std::unique_ptr<CReceiver> m_pReceiver;
    // Also guards the state of every call (started, finished, ran).
    CMutex m_mutex;
    std::condition_variable m_cvDone;
    std::vector<std::shared_ptr<SCall>> m_queued GUARDED_BY(m_mutex);
    bool m_bShutdown GUARDED_BY(m_mutex) = false;
};
