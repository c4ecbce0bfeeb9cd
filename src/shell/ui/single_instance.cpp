// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ui/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QSocketNotifier>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

const QString APPLICATION_INTERFACE = QStringLiteral("org.freedesktop.Application");
// A running program that does not answer within this is taken as hung.
constexpr int ACTIVATE_TIMEOUT_MS = 10000;

// What the desktop handed us for giving the focus to the running window.
QVariantMap PlatformData() {
    QVariantMap data;
    if (const char* token = std::getenv("XDG_ACTIVATION_TOKEN"); token != nullptr) {
        data.insert(QStringLiteral("activation-token"), QString::fromLocal8Bit(token));
    }
    if (const char* id = std::getenv("DESKTOP_STARTUP_ID"); id != nullptr) {
        data.insert(QStringLiteral("desktop-startup-id"), QString::fromLocal8Bit(id));
    }
    return data;
}

bool FillAddress(sockaddr_un& address, const std::string& path) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Tells the program listening at `path` to come forward; false when none answers.
bool KnockAt(const std::string& path) {
    sockaddr_un address{};
    if (!FillAddress(address, path)) {
        return false;
    }
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    bool bDone = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (bDone) {
        const char line[] = "activate\n";
        bDone = write(fd, line, sizeof line - 1) == static_cast<ssize_t>(sizeof line - 1);
    }
    close(fd);
    return bDone;
}

}  // namespace

QString InstanceBusName(std::uint32_t profile) {
    const QString base = QStringLiteral("org.rorivivaviz.Larkbell");
    return profile == 0 ? base : base + QStringLiteral(".Profile%1").arg(profile);
}

CSingleInstance::CSingleInstance(std::uint32_t profile, const QDBusConnection& bus,
                                 const std::string& runtimeDir)
    : m_bus(bus) {
    m_eClaim = m_bus.isConnected() ? ClaimOnBus(profile) : ClaimWithLock(profile, runtimeDir);
}

CSingleInstance::~CSingleInstance() {
    if (!m_strBusName.isEmpty()) {
        m_bus.unregisterService(m_strBusName);
        m_bus.unregisterObject(QString::fromLatin1(INSTANCE_OBJECT_PATH));
    }
    delete m_pNotifier;
    if (m_nListenFd >= 0) {
        close(m_nListenFd);
        unlink(m_strSocketPath.c_str());
    }
    if (m_nLockFd >= 0) {
        close(m_nLockFd);  // releases the lock
    }
}

void CSingleInstance::Activate(const QVariantMap& /*platformData*/) {
    if (m_activate) {
        m_activate();
    }
}

CSingleInstance::EClaim CSingleInstance::ClaimOnBus(std::uint32_t profile) {
    const QString name = InstanceBusName(profile);
    const QString path = QString::fromLatin1(INSTANCE_OBJECT_PATH);
    // The object stands before the name is taken, so that no call finds the name without it.
    m_bus.registerObject(path, this, QDBusConnection::ExportScriptableSlots);
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        m_bus.interface()->registerService(name, QDBusConnectionInterface::DontQueueService,
                                           QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        m_strBusName = name;
        return EClaim::First;
    }
    m_bus.unregisterObject(path);
    QDBusMessage call = QDBusMessage::createMethodCall(name, path, APPLICATION_INTERFACE,
                                                       QStringLiteral("Activate"));
    call << PlatformData();
    // The answer may come from this very thread's other connection in tests: keep the loop
    // running while waiting.
    const QDBusMessage answer = m_bus.call(call, QDBus::BlockWithGui, ACTIVATE_TIMEOUT_MS);
    return answer.type() == QDBusMessage::ReplyMessage ? EClaim::Activated : EClaim::NoAnswer;
}

CSingleInstance::EClaim CSingleInstance::ClaimWithLock(std::uint32_t profile,
                                                       const std::string& runtimeDir) {
    if (runtimeDir.empty() || runtimeDir.front() != '/') {
        return EClaim::First;
    }
    const std::string stem = runtimeDir + "/larkbell-" + std::to_string(profile);
    m_nLockFd = open((stem + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_nLockFd < 0) {
        return EClaim::First;
    }
    m_strSocketPath = stem + ".socket";
    if (flock(m_nLockFd, LOCK_EX | LOCK_NB) != 0) {
        close(m_nLockFd);
        m_nLockFd = -1;
        return KnockAt(m_strSocketPath) ? EClaim::Activated : EClaim::NoAnswer;
    }
    // Holding the lock, any socket left there is from a program that ended.
    unlink(m_strSocketPath.c_str());
    sockaddr_un address{};
    m_nListenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_nListenFd < 0 || !FillAddress(address, m_strSocketPath) ||
        bind(m_nListenFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(m_nListenFd, 4) != 0) {
        if (m_nListenFd >= 0) {
            close(m_nListenFd);
            m_nListenFd = -1;
        }
        return EClaim::First;
    }
    m_pNotifier = new QSocketNotifier(m_nListenFd, QSocketNotifier::Read);
    connect(m_pNotifier, &QSocketNotifier::activated, this, &CSingleInstance::OnLocalConnection);
    return EClaim::First;
}

void CSingleInstance::OnLocalConnection() {
    bool bKnocked = false;
    for (;;) {
        const int client = accept4(m_nListenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            break;
        }
        // Only a user who can reach our private runtime folder gets here; what is said does
        // not matter, the knock does.
        close(client);
        bKnocked = true;
    }
    if (bKnocked) {
        Activate(QVariantMap());
    }
}
