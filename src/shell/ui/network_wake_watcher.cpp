// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ui/network_wake_watcher.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace {

// Turns D-Bus signals from logind and NetworkManager into calls of one handler. The constructor
// subscribes first and only then asks for the current values, so that a change during the reads is
// still heard. The slots pass NetworkManager's values on to TakeConnectivity and TakeState, which
// compare each with the last one stored and call the handler only on the step up to the full
// value. The two values are tracked apart, so one return of the network can call the handler once
// for each.
const QString LOGIN_SERVICE = QStringLiteral("org.freedesktop.login1");
const QString LOGIN_PATH = QStringLiteral("/org/freedesktop/login1");
const QString LOGIN_MANAGER = QStringLiteral("org.freedesktop.login1.Manager");
const QString NM_SERVICE = QStringLiteral("org.freedesktop.NetworkManager");
const QString NM_PATH = QStringLiteral("/org/freedesktop/NetworkManager");
const QString NM_INTERFACE = QStringLiteral("org.freedesktop.NetworkManager");
const QString PROPERTIES = QStringLiteral("org.freedesktop.DBus.Properties");
const QString CONNECTIVITY = QStringLiteral("Connectivity");
const QString STATE = QStringLiteral("State");

}  // namespace

CNetworkWakeWatcher::CNetworkWakeWatcher(const QDBusConnection& systemBus,
                                         std::function<void()> onReturned)
    : m_bus(systemBus), m_onReturned(std::move(onReturned)) {
    // No read is started without a bus, so the count of pending reads stays 0 and IsListening
    // answers true at once.
    if (!m_bus.isConnected()) {
        return;
    }
    m_bus.connect(LOGIN_SERVICE, LOGIN_PATH, LOGIN_MANAGER, QStringLiteral("PrepareForSleep"), this,
                  SLOT(OnPrepareForSleep(bool)));
    m_bus.connect(NM_SERVICE, NM_PATH, PROPERTIES, QStringLiteral("PropertiesChanged"), this,
                  SLOT(OnPropertiesChanged(QString, QVariantMap, QStringList)));
    // Older NetworkManager versions (and some stand-ins) send the interface's own signal.
    m_bus.connect(NM_SERVICE, NM_PATH, NM_INTERFACE, QStringLiteral("PropertiesChanged"), this,
                  SLOT(OnManagerPropertiesChanged(QVariantMap)));
    m_bus.connect(NM_SERVICE, NM_PATH, NM_INTERFACE, QStringLiteral("StateChanged"), this,
                  SLOT(OnStateChanged(uint)));
    ReadInitialValues();
}

void CNetworkWakeWatcher::ReadInitialValues() {
    for (const QString& name : {CONNECTIVITY, STATE}) {
        QDBusMessage call =
            QDBusMessage::createMethodCall(NM_SERVICE, NM_PATH, PROPERTIES, QStringLiteral("Get"));
        call << NM_INTERFACE << name;
        // As a child of this object the watcher dies with it, so a late reply cannot reach a
        // destroyed object.
        auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
        ++m_nPendingReads;
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this, name](QDBusPendingCallWatcher* done) {
                    const QDBusPendingReply<QDBusVariant> reply = *done;
                    // A refused read, for instance when NetworkManager is not running, keeps the
                    // stored value but still counts as done below.
                    if (reply.isValid()) {
                        // A value read at start is where changes count from; it checks nothing.
                        const uint value = reply.value().variant().toUInt();
                        (name == CONNECTIVITY ? m_nConnectivity : m_nState) = value;
                    }
                    --m_nPendingReads;
                    // The watcher is still emitting its signal here, so it must not be deleted
                    // directly.
                    done->deleteLater();
                });
    }
}

void CNetworkWakeWatcher::OnPrepareForSleep(bool bStarting) {
    if (!bStarting && m_onReturned) {
        m_onReturned();
    }
}

void CNetworkWakeWatcher::OnPropertiesChanged(const QString& interfaceName,
                                              const QVariantMap& changed,
                                              const QStringList& /*invalidated*/) {
    if (interfaceName == NM_INTERFACE) {
        OnManagerPropertiesChanged(changed);
    }
}

void CNetworkWakeWatcher::OnManagerPropertiesChanged(const QVariantMap& changed) {
    // The map may hold just one of the two values. A missing key must not be read as 0, or the
    // next full value would look like a return.
    if (const auto it = changed.find(CONNECTIVITY); it != changed.end()) {
        TakeConnectivity(it->toUInt());
    }
    if (const auto it = changed.find(STATE); it != changed.end()) {
        TakeState(it->toUInt());
    }
}

void CNetworkWakeWatcher::OnStateChanged(uint state) {
    TakeState(state);
}

void CNetworkWakeWatcher::TakeConnectivity(uint connectivity) {
    const bool bReturned =
        connectivity == NM_CONNECTIVITY_FULL && m_nConnectivity != NM_CONNECTIVITY_FULL;
    // Stored before the handler runs, so that a signal arriving meanwhile compares with the new
    // value. After 1, a 4 calls the handler; a second 4 does not.
    m_nConnectivity = connectivity;
    if (bReturned && m_onReturned) {
        m_onReturned();
    }
}

// Follows the same rule as TakeConnectivity. When both StateChanged and PropertiesChanged report
// the step to 70, the second finds 70 already stored and stays quiet.
void CNetworkWakeWatcher::TakeState(uint state) {
    const bool bReturned =
        state == NM_STATE_CONNECTED_GLOBAL && m_nState != NM_STATE_CONNECTED_GLOBAL;
    m_nState = state;
    if (bReturned && m_onReturned) {
        m_onReturned();
    }
}
