// SPDX-License-Identifier: GPL-3.0-or-later
// A connection profile dialled with the user name and password of the dial: the copy that the
// service activates in place of the stored profile.
#pragma once

#include <QString>

#include "dialup/nm_protocol.h"

// The profile's type ("connection" / "type"), e.g. "vpn" or "gsm".
QString ProfileType(const NmSettings& profile);

// Whether a profile of this type logs in with a user name and a password: VPN, mobile
// broadband (GSM, CDMA) and PPPoE.
bool TakesLogin(const NmSettings& profile);

// The copy of `profile` (which TakesLogin) for one activation: without the profile's uuid, so
// that the service gives the copy its own, never connecting by itself, and with `user` and
// `password` in the keys of the profile's type. The password is marked as one the service
// keeps itself (flags 0), so that it asks no agent for it. An empty `user` or `password`
// leaves the profile's own value.
//
// A VPN profile takes the user name as "user-name" and, where its data names the user
// ("username", "user"), there too; the password as the secret "password".
NmSettings WithLogin(NmSettings profile, const QString& user, const QString& password);
