// SPDX-License-Identifier: GPL-3.0-or-later
// The sender of the module "notify": a CDesktopNotifier on a bus connection of its own, on a
// thread of its own.
#pragma once

#include <QCoreApplication>
#include <QString>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "platform/desktop_notifier.h"
#include "platform/mutex.h"
#include "platform/notification_sender.h"

class CDBusNotificationSender final : public INotificationSender {
public:
    // Starts the sender's thread, which connects to the bus at `busAddress` and makes an
    // application object when the process has none (D-Bus replies and signals need one). The
    // last id is kept in `keptFile`. Qt's objects are made, used and destroyed on that one
    // thread, so the sender itself may be made, used and destroyed on any threads (the
    // terminal shows a notification from its worker and ends on its main thread).
    CDBusNotificationSender(const std::string& busAddress, const std::string& appName,
                            const std::string& keptFile);
    // Leaves the bus and ends the thread.
    ~CDBusNotificationSender() override;
    CDBusNotificationSender(const CDBusNotificationSender&) = delete;
    CDBusNotificationSender& operator=(const CDBusNotificationSender&) = delete;

    // Takes in the service's news (closed notifications) first, so that one closed since is
    // not replaced. Waits for the service's answer.
    bool Show(const std::string& title, const std::string& text) override;

private:
    // The thread: sets up, runs the tasks handed to it until the stop, takes down.
    void ThreadMain(const std::string& busAddress, const std::string& appName,
                    const std::string& keptFile);
    // Runs `task` on the thread and returns when it has run.
    void RunOnThread(std::function<void()> task);

    CMutex m_mutex;
    std::condition_variable m_cv;
    std::packaged_task<void()> m_task GUARDED_BY(m_mutex);  // handed over, not yet taken
    bool m_bStop GUARDED_BY(m_mutex) = false;
    // Thread only.
    std::unique_ptr<QCoreApplication> m_pApp;  // made for a process that had none; last
    QString m_strConnectionName;
    std::unique_ptr<CDesktopNotifier> m_pNotifier;
    std::thread m_thread;  // last: started when the rest stands
};
