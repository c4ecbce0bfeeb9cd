// SPDX-License-Identifier: GPL-3.0-or-later
// One desktop program per settings profile. The first one owns a well-known name on the
// session bus ("org.rorivivaviz.Larkbell", ".Profile<n>" for the other profiles) with the
// freedesktop.org Application interface; a second one calls its Activate and ends. Without a
// session bus, a lock file and a socket in $XDG_RUNTIME_DIR do the same. The terminal
// commands never take part. GUI thread.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <cstdint>
#include <functional>
#include <string>

class QSocketNotifier;

// The bus name of profile `profile`'s program.
QString InstanceBusName(std::uint32_t profile);
// The object path of the Application interface there.
inline constexpr const char* INSTANCE_OBJECT_PATH = "/org/rorivivaviz/Larkbell";

class CSingleInstance final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    enum class EClaim {
        First,      // this is the profile's one program; Activate calls reach the handler
        Activated,  // another one runs and was asked to come forward
        NoAnswer    // another one runs and did not answer
    };

    // Claims profile `profile` on `bus` when it is connected, else with the lock in
    // `runtimeDir` (no claim at all, so First, when that is empty too).
    CSingleInstance(std::uint32_t profile, const QDBusConnection& bus,
                    const std::string& runtimeDir);
    ~CSingleInstance() override;
    CSingleInstance(const CSingleInstance&) = delete;
    CSingleInstance& operator=(const CSingleInstance&) = delete;

    EClaim Claim() const { return m_eClaim; }

    // What an Activate from another instance does (bring the window forward).
    void SetActivateHandler(std::function<void()> handler) { m_activate = std::move(handler); }

public slots:
    // org.freedesktop.Application.Activate(a{sv} platform_data).
    Q_SCRIPTABLE void Activate(const QVariantMap& platformData);

private:
    EClaim ClaimOnBus(std::uint32_t profile);
    EClaim ClaimWithLock(std::uint32_t profile, const std::string& runtimeDir);
    void OnLocalConnection();

    QDBusConnection m_bus;
    EClaim m_eClaim = EClaim::First;
    std::function<void()> m_activate;
    QString m_strBusName;
    int m_nLockFd = -1;
    int m_nListenFd = -1;
    std::string m_strSocketPath;
    QSocketNotifier* m_pNotifier = nullptr;
};
