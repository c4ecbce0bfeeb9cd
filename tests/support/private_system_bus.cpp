// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/private_system_bus.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDBusConnectionInterface>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/mock_notifications.h"

namespace {

// Starts a dbus-daemon for one test, learns its address through a pipe and opens a Qt connection
// to it, then runs mock services as further children on that bus. Qt files connections
// process-wide by name, so each object takes a fresh counter value and finds its own connection
// again by that name. A failed start shows only in IsRunning, which StartTemplate checks first.
QString NextConnectionName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("larkbell-test-system-bus-%1").arg(++counter);
}

}  // namespace

CPrivateSystemBus::CPrivateSystemBus() : m_strConnectionName(NextConnectionName()) {
    int pipeFds[2] = {-1, -1};
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        return;
    }
    // Quiet: it complains of every limit it may not raise as a user without privileges.
    // The socket in the test's temporary folder, not in the machine's /tmp.
    m_nDaemon =
        SpawnChild({"dbus-daemon", "--session", "--nofork", "--print-address",
                    "--address=unix:dir=" + std::filesystem::temp_directory_path().string()},
                   {}, pipeFds[1], true);
    // With the write end still open here, the pipe would have no end of file if the daemon exits
    // before printing an address.
    close(pipeFds[1]);
    if (m_nDaemon > 0) {
        m_strAddress = ReadFirstLine(pipeFds[0]);
    }
    close(pipeFds[0]);
    if (!m_strAddress.empty()) {
        QDBusConnection::connectToBus(QString::fromStdString(m_strAddress), m_strConnectionName);
    }
}

CPrivateSystemBus::~CPrivateSystemBus() {
    QDBusConnection::disconnectFromBus(m_strConnectionName);
    // The mocks go before the daemon, as they are clients of its bus.
    for (pid_t& mock : m_mocks) {
        StopChild(mock);
    }
    StopChild(m_nDaemon);
}

bool CPrivateSystemBus::IsRunning() const {
    return m_nDaemon > 0 && Connection().isConnected();
}

QDBusConnection CPrivateSystemBus::Connection() const {
    return QDBusConnection(m_strConnectionName);
}

bool CPrivateSystemBus::StartTemplate(const std::string& templateName, const QString& busName) {
    if (!IsRunning()) {
        return false;
    }
    pid_t mock = SpawnChild(
        {"/usr/bin/python3", "-m", "dbusmock", "--template", templateName},
        {"DBUS_SYSTEM_BUS_ADDRESS=" + m_strAddress, "DBUS_SESSION_BUS_ADDRESS=" + m_strAddress}, -1,
        false);
    if (mock <= 0) {
        return false;
    }
    // Listed before the wait, so a mock that misses the deadline is still stopped by the
    // destructor.
    m_mocks.push_back(mock);
    const auto deadline = std::chrono::steady_clock::now() + CHILD_START_LIMIT;
    while (std::chrono::steady_clock::now() < deadline) {
        if (Connection().interface()->isServiceRegistered(busName)) {
            return true;
        }
        // This call has reaped the child, so its pid leaves the list: the destructor must not stop
        // a number the system may have given to another process.
        if (waitpid(mock, nullptr, WNOHANG) == mock) {
            m_mocks.pop_back();
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

std::vector<QVariantList> CPrivateSystemBus::NotifyCalls() const {
    return MockNotifyCalls(Connection());
}
