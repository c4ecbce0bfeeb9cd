// SPDX-License-Identifier: GPL-3.0-or-later
// A D-Bus session bus of one test's own (a dbus-daemon it starts), and on it, when asked, a
// mock notification server (python3-dbusmock's notification_daemon template) that records
// every call. The processes end with the test, even when it is killed.
#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QVariantList>
#include <vector>

class CPrivateSessionBus {
public:
    // Starts the daemon and connects to it; see IsRunning.
    CPrivateSessionBus();
    // Disconnects and ends the processes this object started.
    ~CPrivateSessionBus();
    CPrivateSessionBus(const CPrivateSessionBus&) = delete;
    CPrivateSessionBus& operator=(const CPrivateSessionBus&) = delete;

    // True when the daemon runs and the connection to it stands.
    bool IsRunning() const;
    QDBusConnection Connection() const;
    // The bus address, for programs and connections of the test's own.
    const QString& Address() const { return m_strAddress; }

    // Starts the mock notification server, with `capabilities` (space-separated) in place of
    // the template's when not empty; true once it owns its name on the bus.
    bool StartNotificationServer(const QString& capabilities = QString());

    // The arguments of every Notify call the mock server received, oldest first.
    std::vector<QVariantList> NotifyCalls() const;

    // Makes the mock server emit ActionInvoked(id, actionKey).
    bool EmitActionInvoked(uint id, const QString& actionKey) const;

private:
    QProcess m_daemon;
    QProcess m_mock;
    QString m_strAddress;
    QString m_strConnectionName;
};
