// SPDX-License-Identifier: GPL-3.0-or-later
// NetworkManager for the dial-up tests: python3-dbusmock's networkmanager template on a
// private system bus, with what the template leaves out for connections without a device
// (activation with a login copy, deactivation that takes the connection away), and the
// scripting the tests need: profiles, connections that another program brought up, dials
// that wait to be moved on, and the calls the service received.
#pragma once

#include "support/dbus_values.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <vector>

#include "dialup/nm_protocol.h"
#include "support/private_system_bus.h"

class CNetworkManagerStandIn {
public:
    // Starts the bus; see Start.
    CNetworkManagerStandIn() = default;

    // Starts the service. With `bComplete` false it stays as the template makes it, which
    // lacks AddAndActivateConnection2. True once it answers.
    bool Start(bool bComplete = true);

    // The address of the bus, for the link under test.
    const std::string& Address() const { return m_bus.Address(); }

    // Adds a connection profile named `id` of `type`, with `sections` besides its
    // "connection" section; its object path.
    QString AddProfile(const QString& id, const QString& type, const NmSettings& sections = {});

    // An active connection of profile `profilePath` in `state`, as another program would
    // bring it up; its object path.
    QString AddActiveConnection(const QString& profilePath, uint state = NM_ACTIVE_ACTIVATED);

    // From now on ActivateConnection leaves the new connection activating; SetActiveState
    // moves it on.
    bool HoldActivations();

    // The active connection at `activePath` reaches `state` for `reason`: its property
    // changes and it emits StateChanged.
    bool SetActiveState(const QString& activePath, uint state, uint reason);

    // The paths of the active connections.
    QStringList ActiveConnections() const;

    // The arguments of every call of the manager's `method`, oldest first, as plain values
    // (structures as lists, dictionaries as maps, object paths as texts).
    std::vector<QVariantList> ManagerCalls(const QString& method) const;

private:
    QDBusMessage CallMock(const QString& path, const QString& method,
                          const QVariantList& arguments) const;
    bool AddManagerMethod(const QString& name, const QString& inSignature,
                          const QString& outSignature, const QString& code);

    CPrivateSystemBus m_bus;
    int m_nActiveConnections = 0;
};
