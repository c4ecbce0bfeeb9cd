// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's online accounts (GNOME Online Accounts, org.gnome.OnlineAccounts on the
// session bus): the account whose mail address is the POP3 user name gives its OAuth 2.0
// access token, so a user who added the account in the desktop's settings needs no sign-in
// of ours. Qt DBus does the talking in the module "goa" (larkbell-goa.so), opened only
// where a session bus is.
#pragma once

#include <string>

struct SOnlineAccountToken {
    enum EStatus {
        OK,          // strAccessToken, valid for nExpiresIn seconds (0: not said)
        NO_ACCOUNT,  // no bus, no online accounts service, or no account for the address
        FAILED,      // the account is there but gave no token: strError
    };
    EStatus status = NO_ACCOUNT;
    std::string strAccessToken;
    int nExpiresIn = 0;
    std::string strError;
};

// How long one question to the service may take (it may ask the provider for a new token).
inline constexpr int ONLINE_ACCOUNTS_TIMEOUT_MS = 30000;

// The access token of the account for `mailAddress` (compared without regard to case) on the
// bus at `busAddress`, among the accounts whose mail is not switched off. An empty
// `busAddress` gives NO_ACCOUNT without opening the module. The service is asked only when
// it runs or can be started on that bus. Any thread.
SOnlineAccountToken OnlineAccountToken(const std::string& busAddress,
                                       const std::string& mailAddress, int timeoutMs);

// The session bus of this user, as the keyring finds it: $DBUS_SESSION_BUS_ADDRESS, else the
// socket $XDG_RUNTIME_DIR/bus; empty when there is none (no bus is ever started for this).
std::string SessionBusAddressOfUser();

// What the module offers.
struct SGoaModuleEntries {
    int nVersion;
    SOnlineAccountToken (*token)(const std::string& busAddress, const std::string& mailAddress,
                                 int timeoutMs);
};
inline constexpr int GOA_MODULE_VERSION = 1;
inline constexpr const char* GOA_MODULE_NAME = "goa";
inline constexpr const char* GOA_MODULE_ENTRIES = "larkbell_goa_entries";
