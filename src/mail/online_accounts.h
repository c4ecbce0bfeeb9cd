// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's online accounts (GNOME Online Accounts, org.gnome.OnlineAccounts on the
// session bus): the account whose mail address is the POP3 user name gives its OAuth 2.0
// access token, so a user who added the account in the desktop's settings needs no sign-in
// of ours. Qt DBus does the talking in the module "goa" (larkbell-goa.so), opened only
// where a session bus is.
#pragma once

#include <atomic>
#include <string>

struct SOnlineAccountToken {
    enum EStatus {
        OK,          // strAccessToken, valid for nExpiresIn seconds (0: not said)
        NO_ACCOUNT,  // no bus, no online accounts service, or no account for the address
        FAILED,      // the account is there but gave no token: strError
        CANCELLED,
    };
    EStatus status = NO_ACCOUNT;
    std::string strAccessToken;
    int nExpiresIn = 0;
    std::string strError;
};

// How long a token may take (the service may ask the provider for a new one), and how long
// the list of accounts.
inline constexpr int ONLINE_ACCOUNTS_TOKEN_TIMEOUT_MS = 30000;
inline constexpr int ONLINE_ACCOUNTS_LIST_TIMEOUT_MS = 5000;

// Whether the desktop has an account for `mailAddress` (compared without regard to case)
// that signs in with OAuth 2.0 and whose mail is not switched off, on the bus at
// `busAddress`: the service's list of accounts alone is asked, within `timeoutMs`. An empty
// `busAddress`, or a socket path that is not there, gives false without opening the module; the
// service is asked only when it runs or can be started on that bus. Any thread.
bool HasOnlineAccount(const std::string& busAddress, const std::string& mailAddress, int timeoutMs);

// The access token of that account, within `timeoutMs`; CANCELLED when `cancel` is raised
// meanwhile (looked at every 50 ms).
SOnlineAccountToken OnlineAccountToken(const std::string& busAddress,
                                       const std::string& mailAddress, int timeoutMs,
                                       const std::atomic<bool>& cancel);

// The session bus of this user, as the keyring finds it: $DBUS_SESSION_BUS_ADDRESS, else the
// socket $XDG_RUNTIME_DIR/bus; empty when there is none (no bus is ever started for this).
std::string SessionBusAddressOfUser();

// What the module offers.
struct SGoaModuleEntries {
    int nVersion;
    bool (*hasAccount)(const std::string& busAddress, const std::string& mailAddress,
                       int timeoutMs);
    SOnlineAccountToken (*token)(const std::string& busAddress, const std::string& mailAddress,
                                 int timeoutMs, const std::atomic<bool>& cancel);
};
inline constexpr int GOA_MODULE_VERSION = 1;
inline constexpr const char* GOA_MODULE_NAME = "goa";
inline constexpr const char* GOA_MODULE_ENTRIES = "larkbell_goa_entries";
