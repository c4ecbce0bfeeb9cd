// SPDX-License-Identifier: GPL-3.0-or-later
// Hears when the world around the notifier changes so that waiting a whole interval would be
// wrong: the machine resumes from sleep (logind's PrepareForSleep with false) or
// NetworkManager reports full connectivity again (its Connectivity property, or its State,
// reaching "full" or "connected globally" from something less). Either calls the handler,
// which decides whether to check. Without the services nothing is heard. GUI thread.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

// NetworkManager's values for "all is well".
inline constexpr uint NM_CONNECTIVITY_FULL = 4;
inline constexpr uint NM_STATE_CONNECTED_GLOBAL = 70;

class CNetworkWakeWatcher final : public QObject {
    Q_OBJECT

public:
    // Listens on `systemBus` (normally the system bus); `onReturned` runs on each resume and
    // each return of full connectivity.
    CNetworkWakeWatcher(const QDBusConnection& systemBus, std::function<void()> onReturned);

    // Whether the start values have been read (or refused): changes count from then on.
    bool IsListening() const { return m_nPendingReads == 0; }

private slots:
    void OnPrepareForSleep(bool bStarting);
    void OnPropertiesChanged(const QString& interfaceName, const QVariantMap& changed,
                             const QStringList& invalidated);
    void OnManagerPropertiesChanged(const QVariantMap& changed);
    void OnStateChanged(uint state);

private:
    void TakeConnectivity(uint connectivity);
    void TakeState(uint state);
    void ReadInitialValues();

    QDBusConnection m_bus;
    std::function<void()> m_onReturned;
    // Until the service says otherwise, the network counts as up: only a change brings a check.
    uint m_nConnectivity = NM_CONNECTIVITY_FULL;
    uint m_nState = NM_STATE_CONNECTED_GLOBAL;
    int m_nPendingReads = 0;
};
