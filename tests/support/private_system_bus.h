// SPDX-License-Identifier: GPL-3.0-or-later
// A D-Bus bus of one test's own that stands in for the system bus (a dbus-daemon it starts),
// and on it, when asked, python3-dbusmock with one of its templates. Core code reaches it
// through its address; the test scripts the mock through Connection(). Needs no Qt
// application object. The processes end with the test, even when it is killed.
#pragma once

#include <sys/types.h>

#include <QDBusConnection>
#include <QString>
#include <QVariantList>
#include <string>
#include <vector>

class CPrivateSystemBus {
public:
    // Starts the daemon and connects to it; see IsRunning.
    CPrivateSystemBus();
    // Disconnects and ends the processes this object started.
    ~CPrivateSystemBus();
    CPrivateSystemBus(const CPrivateSystemBus&) = delete;
    CPrivateSystemBus& operator=(const CPrivateSystemBus&) = delete;

    // True when the daemon runs and the connection to it stands.
    bool IsRunning() const;
    // The bus address, for the code under test.
    const std::string& Address() const { return m_strAddress; }
    QDBusConnection Connection() const;

    // Starts dbusmock's template `templateName` on this bus (as the system bus, or as the
    // session bus for a template of the session); true once the mock owns `busName`. Each
    // template runs in a mock of its own.
    bool StartTemplate(const std::string& templateName, const QString& busName);

    // The Notify calls that the template "notification_daemon" received, each as its
    // arguments; empty when it runs not.
    std::vector<QVariantList> NotifyCalls() const;

private:
    pid_t m_nDaemon = -1;
    std::vector<pid_t> m_mocks;
    std::string m_strAddress;
    QString m_strConnectionName;
};
