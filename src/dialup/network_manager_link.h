// SPDX-License-Identifier: GPL-3.0-or-later
// The bound NetworkManager service: the connection to the system bus, the calls the dial-up
// operations make on it, the dials that the program started and the thread on which their
// progress arrives. CRasLink holds one while it is loaded.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QThread>
#include <QVariant>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dialup/nm_protocol.h"
#include "dialup/ras_link.h"

class CDialWatcher;
class QCoreApplication;

// One connection profile: its object path and its settings (without secrets).
struct SNmProfile {
    QString strPath;
    NmSettings settings;

    QString Id() const;
    QString Uuid() const;
};

class CNetworkManagerLink {
public:
    // Connects to the bus at `busAddress` and looks at the service there: RASLINK_OK with
    // `link` holding the binding, RASLINK_NO_LIBRARY without a bus or without the service,
    // RASLINK_NO_FUNCTION when the service lacks a method or property the program uses.
    static int Bind(const std::string& busAddress, std::unique_ptr<CNetworkManagerLink>& link);

    // Stops following the dials (nothing is hung up), ends the thread, leaves the bus.
    ~CNetworkManagerLink();
    CNetworkManagerLink(const CNetworkManagerLink&) = delete;
    CNetworkManagerLink& operator=(const CNetworkManagerLink&) = delete;

    // The active connections that are up, not counting the loopback one.
    DWORD CountConnections(DWORD& count);

    // Every connection profile, in the service's order.
    DWORD ListProfiles(std::vector<SNmProfile>& profiles);

    // The first profile named `name` exactly; RAS_ERROR_NO_ENTRY when there is none.
    DWORD FindProfile(const QString& name, SNmProfile& profile);

    // Activates the profile named `params.strEntryName` (with the dial's login where the
    // profile takes one) and follows its progress for `notifyWindow`. 0 with `connection`
    // set, or an error with `connection` as it was.
    DWORD Dial(const SRasDialParams& params, IWindowSystem& windows, HWND notifyWindow,
               HRASCONN& connection);

    // Deactivates the connection of dial `connection`, unless it is down already or the
    // active connection at its path is no longer the one the dial brought up.
    DWORD HangUp(HRASCONN connection);

private:
    // The active connection that a dial brought up.
    struct SOwnConnection {
        QString strActivePath;
        QString strUuid;
    };

    CNetworkManagerLink(QString connectionName, std::unique_ptr<QCoreApplication> app);

    static int CheckService(const QDBusConnection& bus);

    QDBusConnection Bus() const { return QDBusConnection(m_strConnectionName); }
    QDBusMessage Call(const QString& path, const QString& interfaceName, const QString& method,
                      const QVariantList& arguments = {}) const;
    std::optional<QVariantMap> Properties(const QString& path, const QString& interfaceName) const;
    DWORD Activate(const SNmProfile& profile, const SRasDialParams& params, QString& activePath);
    bool Subscribe(const QString& activePath, bool bOn);

    // The application object made for a process that had none; destroyed last.
    std::unique_ptr<QCoreApplication> m_pApp;
    const QString m_strConnectionName;
    QThread m_thread;
    std::unique_ptr<CDialWatcher> m_pWatcher;
    std::map<HRASCONN, SOwnConnection> m_dials;
    HRASCONN m_hLastDial = 0;
};
