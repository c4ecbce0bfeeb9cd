// SPDX-License-Identifier: GPL-3.0-or-later
// The parts of NetworkManager's D-Bus interface that the dial-up binding uses: names, paths,
// the numbers of the active-connection states and their reasons, and the texts for those
// reasons.
#pragma once

#include <QMap>
#include <QString>
#include <QVariantMap>
#include <string>

#include "platform/window_types.h"

inline const QString NM_SERVICE = QStringLiteral("org.freedesktop.NetworkManager");
inline const QString NM_PATH = QStringLiteral("/org/freedesktop/NetworkManager");
inline const QString NM_INTERFACE = QStringLiteral("org.freedesktop.NetworkManager");
inline const QString NM_SETTINGS_PATH = QStringLiteral("/org/freedesktop/NetworkManager/Settings");
inline const QString NM_SETTINGS_INTERFACE =
    QStringLiteral("org.freedesktop.NetworkManager.Settings");
inline const QString NM_PROFILE_INTERFACE =
    QStringLiteral("org.freedesktop.NetworkManager.Settings.Connection");
inline const QString NM_ACTIVE_INTERFACE =
    QStringLiteral("org.freedesktop.NetworkManager.Connection.Active");
inline const QString DBUS_PROPERTIES_INTERFACE = QStringLiteral("org.freedesktop.DBus.Properties");
inline const QString DBUS_INTROSPECTABLE_INTERFACE =
    QStringLiteral("org.freedesktop.DBus.Introspectable");

// A connection profile's settings (D-Bus type a{sa{sv}}): setting name → key → value.
using NmSettings = QMap<QString, QVariantMap>;
// A map of texts (a{ss}), as a VPN profile keeps its data and secrets.
using NmStringMap = QMap<QString, QString>;

// NMActiveConnectionState.
inline constexpr uint NM_ACTIVE_UNKNOWN = 0;
inline constexpr uint NM_ACTIVE_ACTIVATING = 1;
inline constexpr uint NM_ACTIVE_ACTIVATED = 2;
inline constexpr uint NM_ACTIVE_DEACTIVATING = 3;
inline constexpr uint NM_ACTIVE_DEACTIVATED = 4;

// NMActiveConnectionStateReason: the last one there is a text for.
inline constexpr uint NM_REASON_LAST = 14;
inline constexpr uint NM_REASON_LOGIN_FAILED = 10;

// The dial notification for an active connection that reached `nmState` for `reason`:
// whether there is one, its connection state and its error code.
struct SDialProgress {
    bool bReport = false;
    bool bFinal = false;  // the dial is over: connected or failed
    DWORD dwState = 0;
    DWORD dwError = 0;
};
SDialProgress DialProgressFor(uint nmState, uint reason);

// The text for an active connection's state reason; empty for a number it does not know.
std::string ActiveReasonText(uint reason);

// Registers the D-Bus types above with QtDBus; idempotent.
void RegisterNmTypes();
