// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ui/private_session_bus.h"

#include <sys/prctl.h>

#include <csignal>

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <atomic>

#include "support/mock_notifications.h"

namespace {

// Runs a D-Bus daemon for one test and, on request, a python-dbusmock notification server on it.
// The constructor starts the daemon, reads the bus address from its output and opens a Qt
// connection under a unique name, by which the other methods find it again. A failed start does
// not throw but shows as IsRunning() being false. StartNotificationServer needs the running bus,
// and NotifyCalls and EmitActionInvoked need the mock it starts.
const QString NOTIFICATIONS = QStringLiteral("org.freedesktop.Notifications");
const QString NOTIFICATIONS_PATH = QStringLiteral("/org/freedesktop/Notifications");
const QString MOCK_INTERFACE = QStringLiteral("org.freedesktop.DBus.Mock");

// Waiting for another process to come up, never for a result under test.
constexpr int START_LIMIT_MS = 20000;

// Qt keeps connections in a process-wide table by name, so a reused name would give a second bus
// object the connection of the first.
QString NextConnectionName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("larkbell-test-bus-%1").arg(++counter);
}

// The kernel ends the child when the test's thread that started it goes, however it goes.
void DieWithTheTest(QProcess& process) {
    // The modifier runs in the child between fork and exec, so it must be set before start() and
    // may only make calls that are allowed there.
    process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

void Stop(QProcess& process) {
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(START_LIMIT_MS);
    }
}

}  // namespace

CPrivateSessionBus::CPrivateSessionBus() : m_strConnectionName(NextConnectionName()) {
    DieWithTheTest(m_daemon);
    DieWithTheTest(m_mock);
    m_daemon.start(
        QStringLiteral("dbus-daemon"),
        {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address"),
         // The socket in the test's temporary folder, not in the machine's /tmp.
         QStringLiteral("--address=unix:dir=") + QDir::tempPath()});
    if (!m_daemon.waitForStarted(START_LIMIT_MS)) {
        return;
    }
    QElapsedTimer elapsed;
    elapsed.start();
    // A started process has not yet printed its address. The loop waits in steps of 100 ms for a
    // whole line and gives up at the time limit or when the daemon ends.
    while (!m_daemon.canReadLine() && elapsed.elapsed() < START_LIMIT_MS &&
           m_daemon.state() == QProcess::Running) {
        m_daemon.waitForReadyRead(100);
    }
    m_strAddress = QString::fromUtf8(m_daemon.readLine()).trimmed();
    if (!m_strAddress.isEmpty()) {
        QDBusConnection::connectToBus(m_strAddress, m_strConnectionName);
    }
}

CPrivateSessionBus::~CPrivateSessionBus() {
    // The reverse of the start: the connection is closed while the bus still runs, and the mock
    // ends before the daemon it is connected to.
    QDBusConnection::disconnectFromBus(m_strConnectionName);
    Stop(m_mock);
    Stop(m_daemon);
}

bool CPrivateSessionBus::IsRunning() const {
    return m_daemon.state() == QProcess::Running && Connection().isConnected();
}

QDBusConnection CPrivateSessionBus::Connection() const {
    return QDBusConnection(m_strConnectionName);
}

bool CPrivateSessionBus::StartNotificationServer(const QString& capabilities) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Only the mock's environment points to the private bus; the test's own stays as it was.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_strAddress);
    m_mock.setProcessEnvironment(env);
    m_mock.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList arguments{QStringLiteral("-m"), QStringLiteral("dbusmock"),
                          QStringLiteral("--template"), QStringLiteral("notification_daemon")};
    if (!capabilities.isEmpty()) {
        arguments << QStringLiteral("-p")
                  << QStringLiteral("{\"capabilities\": \"%1\"}").arg(capabilities);
    }
    m_mock.start(QStringLiteral("/usr/bin/python3"), arguments);
    if (!m_mock.waitForStarted(START_LIMIT_MS)) {
        return false;
    }
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < START_LIMIT_MS && m_mock.state() == QProcess::Running) {
        // The mock can take calls only once it owns the name, some time after its process starts.
        // It is asked for every 20 ms, and a mock that exits ends the wait early.
        if (Connection().interface()->isServiceRegistered(NOTIFICATIONS)) {
            return true;
        }
        QThread::msleep(20);
    }
    return false;
}

std::vector<QVariantList> CPrivateSessionBus::NotifyCalls() const {
    return MockNotifyCalls(Connection());
}

bool CPrivateSessionBus::EmitActionInvoked(uint id, const QString& actionKey) const {
    QDBusMessage call = QDBusMessage::createMethodCall(
        NOTIFICATIONS, NOTIFICATIONS_PATH, MOCK_INTERFACE, QStringLiteral("EmitSignal"));
    // "us" is the D-Bus signature of the signal's arguments, a uint32 and a string, so the id must
    // stay a uint and come before the key.
    call << QString() << QStringLiteral("ActionInvoked") << QStringLiteral("us")
         << QVariantList{QVariant::fromValue(id), QVariant::fromValue(actionKey)};
    // True means that the mock accepted the call, not that a receiver has already handled the
    // signal.
    return Connection().call(call).type() == QDBusMessage::ReplyMessage;
}
