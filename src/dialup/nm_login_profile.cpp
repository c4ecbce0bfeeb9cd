// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialup/nm_login_profile.h"

#include <QDBusArgument>
#include <QStringList>
#include <array>

namespace {

// Puts a dial's user name and password into a copy of a connection profile. The profile's type,
// read from its "connection" setting, decides where they go: VPN profiles nest them in string
// maps, the plain types keep them directly in the setting named after the type. Callers ask
// TakesLogin first, because WithLogin treats every type other than VPN as a plain one.
const QString CONNECTION = QStringLiteral("connection");
const QString VPN = QStringLiteral("vpn");

// The types whose setting of the same name holds "username", "password" and
// "password-flags".
const std::array<QString, 3> PLAIN_LOGIN_TYPES = {QStringLiteral("gsm"), QStringLiteral("cdma"),
                                                  QStringLiteral("pppoe")};

// An a{ss} value as it came from the bus (still marshalled) or as a map already.
NmStringMap StringMap(const QVariant& value) {
    if (value.userType() == qMetaTypeId<QDBusArgument>()) {
        return qdbus_cast<NmStringMap>(value.value<QDBusArgument>());
    }
    // A missing key arrives as an invalid QVariant and gives an empty map, so callers need no
    // check of their own.
    return value.value<NmStringMap>();
}

void PutVpnLogin(QVariantMap& vpn, const QString& user, const QString& password) {
    // This is a copy: changes to it count only once it is inserted into `vpn` again at the end.
    NmStringMap data = StringMap(vpn.value(QStringLiteral("data")));
    if (!user.isEmpty()) {
        vpn.insert(QStringLiteral("user-name"), user);
        for (const QString& key : {QStringLiteral("username"), QStringLiteral("user")}) {
            // Only keys already present are overwritten. Data with "username" but no "user" gets
            // the new name in "username" and gains no "user" key.
            if (data.contains(key)) {
                data.insert(key, user);
            }
        }
    }
    if (!password.isEmpty()) {
        // Starts from the stored secrets, so that those under other keys survive.
        NmStringMap secrets = StringMap(vpn.value(QStringLiteral("secrets")));
        secrets.insert(QStringLiteral("password"), password);
        vpn.insert(QStringLiteral("secrets"), QVariant::fromValue(secrets));
        data.insert(QStringLiteral("password-flags"), QStringLiteral("0"));
    }
    vpn.insert(QStringLiteral("data"), QVariant::fromValue(data));
}

void PutPlainLogin(QVariantMap& setting, const QString& user, const QString& password) {
    if (!user.isEmpty()) {
        setting.insert(QStringLiteral("username"), user);
    }
    if (!password.isEmpty()) {
        setting.insert(QStringLiteral("password"), password);
        // The flags are an unsigned number here, whereas the VPN data holds texts only and takes
        // "0". The QVariant's type decides the D-Bus type that is sent.
        setting.insert(QStringLiteral("password-flags"), QVariant::fromValue(uint{0}));
    }
}

}  // namespace

QString ProfileType(const NmSettings& profile) {
    // A missing setting or key gives an empty string, which TakesLogin answers with false.
    return profile.value(CONNECTION).value(QStringLiteral("type")).toString();
}

bool TakesLogin(const NmSettings& profile) {
    const QString type = ProfileType(profile);
    if (type == VPN) {
        return true;
    }
    for (const QString& plain : PLAIN_LOGIN_TYPES) {
        if (type == plain) {
            return true;
        }
    }
    return false;
}

NmSettings WithLogin(NmSettings profile, const QString& user, const QString& password) {
    // `profile` was passed by value, so these edits leave the caller's map as it was.
    QVariantMap& connection = profile[CONNECTION];
    connection.remove(QStringLiteral("uuid"));
    connection.insert(QStringLiteral("autoconnect"), false);
    const QString type = ProfileType(profile);
    if (type == VPN) {
        PutVpnLogin(profile[VPN], user, password);
    } else {
        PutPlainLogin(profile[type], user, password);
    }
    return profile;
}
