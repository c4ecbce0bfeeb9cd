// The sender of the module "notify": a CDesktopNotifier on a bus connection of its own.
#pragma once

#include <QCoreApplication>
#include <QString>
#include <memory>
#include <string>

#include "platform/desktop_notifier.h"
#include "platform/notification_sender.h"

class CDBusNotificationSender final : public INotificationSender {
public:
    // Connects to the bus at `busAddress`; makes an application object when the process has
    // none (D-Bus replies and signals need one). The last id is kept in `keptFile`.
    CDBusNotificationSender(const std::string& busAddress, const std::string& appName,
                            const std::string& keptFile);
    // Leaves the bus.
    ~CDBusNotificationSender() override;
    CDBusNotificationSender(const CDBusNotificationSender&) = delete;
    CDBusNotificationSender& operator=(const CDBusNotificationSender&) = delete;

    // Takes in the service's news (closed notifications) first, so that one closed since is
    // not replaced.
    bool Show(const std::string& title, const std::string& text) override;

private:
    std::unique_ptr<QCoreApplication> m_pApp;  // made for a process that had none; last
    const QString m_strConnectionName;
    std::unique_ptr<CDesktopNotifier> m_pNotifier;
};
