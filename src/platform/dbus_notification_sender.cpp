// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/dbus_notification_sender.h"

#include <QDBusConnection>
#include <atomic>

#include "platform/core_application.h"

namespace {

// Passes notifications from any calling thread to one worker thread that owns the Qt objects.
// RunOnThread places a task in a single slot, ThreadMain takes it out and runs it, and the caller
// waits on the task's future. One mutex guards the slot and the stop flag, and one condition
// variable announces changes to either.
QString NextConnectionName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("larkbell-notifications-%1").arg(++counter);
}

}  // namespace

// The lambda copies the strings, since the thread may still need them after the constructor's
// arguments are gone.
CDBusNotificationSender::CDBusNotificationSender(const std::string& busAddress,
                                                 const std::string& appName,
                                                 const std::string& keptFile)
    : m_thread(
          [this, busAddress, appName, keptFile] { ThreadMain(busAddress, appName, keptFile); }) {}

// The join comes before the members are destroyed, because the thread uses them until it ends.
CDBusNotificationSender::~CDBusNotificationSender() {
    {
        const CMutexLock lock(m_mutex);
        m_bStop = true;
    }
    m_cv.notify_all();
    m_thread.join();
}

bool CDBusNotificationSender::Show(const std::string& title, const std::string& text) {
    bool bShown = false;
    // Capturing by reference works because RunOnThread returns only after the task has run.
    RunOnThread([&] {
        // The thread runs no event loop, so closed-notification signals that have queued up are
        // delivered here.
        QCoreApplication::processEvents();
        bShown = m_pNotifier->Show(QString::fromStdString(title), QString::fromStdString(text));
    });
    return bShown;
}

void CDBusNotificationSender::ThreadMain(const std::string& busAddress, const std::string& appName,
                                         const std::string& keptFile) {
    m_pApp = MakeCoreApplicationIfNone();
    // Qt hands back an existing connection for a name already in use, so each sender needs its
    // own.
    m_strConnectionName = NextConnectionName();
    const QDBusConnection bus =
        QDBusConnection::connectToBus(QString::fromStdString(busAddress), m_strConnectionName);
    m_pNotifier = std::make_unique<CDesktopNotifier>(bus, QString::fromStdString(appName));
    m_pNotifier->KeepLastIn(keptFile);
    for (;;) {
        std::packaged_task<void()> task;
        {
            const CMutexLock lock(m_mutex);
            m_mutex.Wait(m_cv, [this] {
                m_mutex.AssertHeld();
                return m_task.valid() || m_bStop;
            });
            // The stop takes effect only with an empty slot; a task already handed over is still
            // run.
            if (!m_task.valid()) {
                break;
            }
            task = std::move(m_task);
        }
        // The slot is free again for a caller waiting to hand over its task.
        m_cv.notify_all();
        // Runs without the lock, so another caller can fill the slot meanwhile.
        task();
    }
    // The notifier goes before its connection, and the application object last, as the other two
    // depend on it.
    m_pNotifier.reset();
    QDBusConnection::disconnectFromBus(m_strConnectionName);
    m_pApp.reset();
}

void CDBusNotificationSender::RunOnThread(std::function<void()> task) {
    std::packaged_task<void()> packaged(std::move(task));
    const std::future<void> done = packaged.get_future();
    {
        CMutexLock lock(m_mutex);
        // One task at a time: a second caller waits until the first one's has been taken.
        m_mutex.Wait(m_cv, [this] {
            m_mutex.AssertHeld();
            return !m_task.valid();
        });
        m_task = std::move(packaged);
    }
    // Callers and the thread wait on the same condition variable, so waking just one could pick a
    // waiter that cannot proceed.
    m_cv.notify_all();
    done.wait();
}

// C linkage and default visibility let the function be found by its plain name in the loaded
// module. The table is static, so the returned pointer outlives the call.
extern "C" __attribute__((visibility("default"))) const SNotifyModuleEntries*
larkbell_notify_entries() {
    static const SNotifyModuleEntries entries = {
        NOTIFY_MODULE_VERSION,
        [](const std::string& busAddress, const std::string& appName,
           const std::string& keptFile) -> std::unique_ptr<INotificationSender> {
            return std::make_unique<CDBusNotificationSender>(busAddress, appName, keptFile);
        }};
    return &entries;
}
