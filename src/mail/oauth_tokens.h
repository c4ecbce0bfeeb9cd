// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in sign-in's access tokens: its refresh token exchanged for an access token when
// none is at hand or the one at hand has expired, with no question to the user. Access
// tokens are kept in memory only, for as long as the provider said they last.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>

#include "mail/oauth_sign_in.h"
#include "mail/oauth_token_endpoint.h"
#include "platform/mutex.h"
#include "platform/tick_clock.h"
#include "settings/oauth_provider.h"

class CSettings;

// What the token sources need of a profile, taken when its check starts.
struct SOAuthAccount {
    std::string strUser;  // the POP3 user name, which is the mail address at these providers
    SOAuthProvider provider;
    std::string strRefreshToken;  // from the built-in sign-in; empty when there was none
};

// The account of `settings`.
SOAuthAccount OAuthAccountOf(const CSettings& settings);

struct SOAuthToken {
    enum EStatus {
        OK,             // strToken
        NO_SIGN_IN,     // no sign-in was made: strError says what to do
        SIGN_IN_AGAIN,  // the provider no longer takes the refresh token: strError
        FAILED,         // the provider or the online accounts failed: strError
        CANCELLED,
    };
    EStatus status = FAILED;
    std::string strToken;
    std::string strError;  // one line, naming no token
};

class COAuthTokens {
public:
    explicit COAuthTokens(ITickClock& clock);

    // An access token for `account`: the one kept from its sign-in or last refresh while it
    // has not expired; else a new one for the refresh token. Blocks while the provider
    // answers; `cancel` stops it.
    SOAuthToken AccessToken(const SOAuthAccount& account, const std::atomic<bool>& cancel);

    // The server refused the access token kept for `account`: the next AccessToken asks the
    // provider for a new one.
    void Forget(const SOAuthAccount& account);

    // Keeps the tokens of a sign-in just made for `account` (whose refresh token is the one
    // in `answer`).
    void Keep(const SOAuthAccount& account, const STokenAnswer& answer);

    // When the provider gave a new refresh token in place of the one of `settings` (some
    // replace it at every refresh, and the old one then lasts only a while), puts it into
    // the record's "Refresh Token" and gives true: the caller writes the profile. What is
    // kept stays valid for the record as it is now.
    bool AdoptReplacedRefreshToken(CSettings& settings);

private:
    struct SKept {
        std::string strFrom;          // the stored refresh token this entry comes from
        std::string strRefreshToken;  // the one to use next (the provider's newest)
        std::string strAccessToken;   // empty: none at hand
        std::uint32_t dwObtained = 0;
        std::uint32_t dwLifetimeMs = 0;
    };
    static std::string KeyOf(const SOAuthAccount& account);
    // The entry of `account` when it comes from the account's refresh token.
    SKept* Find(const SOAuthAccount& account) REQUIRES(m_mutex);
    void Store(const SOAuthAccount& account, const std::string& from, const STokenAnswer& answer)
        REQUIRES(m_mutex);
    // A new access token for the refresh token `refreshToken`.
    SOAuthToken Refresh(const SOAuthAccount& account, const std::string& refreshToken,
                        const std::atomic<bool>& cancel);

    ITickClock& m_clock;
    mutable CMutex m_mutex;
    std::map<std::string, SKept> m_kept GUARDED_BY(m_mutex);
};

// The process's one set of kept tokens, on the system clock.
COAuthTokens& ProcessOAuthTokens();

// Signs the account of `settings` in (SignIn, with its user name as the hint) and, when that
// worked, puts the refresh token into the record's "Refresh Token" (the caller writes the
// profile) and keeps the first access token in `tokens` for the checks.
STokenAnswer SignInAccount(CSettings& settings, const BrowserOpener& open,
                           const std::atomic<bool>& cancel,
                           COAuthTokens& tokens = ProcessOAuthTokens());
