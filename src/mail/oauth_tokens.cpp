// SPDX-License-Identifier: GPL-3.0-or-later
#include "mail/oauth_tokens.h"

#include <algorithm>

#include "settings/settings.h"

namespace {

// A token is given up this long before the provider's end of it, so that it does not run
// out between here and the server.
constexpr std::uint32_t EXPIRY_MARGIN_MS = 60 * 1000;
// When the provider does not say how long a token lasts.
constexpr std::uint32_t UNSAID_LIFETIME_MS = 30 * 60 * 1000;
// Well inside the tick counter's wrap.
constexpr std::uint32_t LONGEST_LIFETIME_MS = 24u * 60 * 60 * 1000;

// How long a token that the provider gives for `seconds` is used.
std::uint32_t UsableLifetime(int seconds) {
    // Examples: 3600 s gives 3,600,000 ms less the margin, 3,540,000 ms; 100 s is under twice the
    // margin and gives 50,000 ms; 0 gives the thirty minutes for an unsaid lifetime.
    if (seconds <= 0) {
        return UNSAID_LIFETIME_MS;
    }
    // The cap is applied in seconds, before the multiplication, because a large value times 1000
    // would overflow 32 bits.
    const std::uint32_t lifetime =
        std::min<std::uint32_t>(static_cast<std::uint32_t>(seconds), LONGEST_LIFETIME_MS / 1000) *
        1000;
    // A short-lived token keeps half its life in hand instead of the whole margin.
    return lifetime > 2 * EXPIRY_MARGIN_MS ? lifetime - EXPIRY_MARGIN_MS : lifetime / 2;
}

}  // namespace

SOAuthAccount OAuthAccountOf(const CSettings& settings) {
    return {settings.m_strUserName, OAuthProviderOf(settings), settings.m_strOAuthRefreshToken};
}

COAuthTokens::COAuthTokens(ITickClock& clock) : m_clock(clock) {}

// The refresh token is left out of the key on purpose: a new sign-in of the same user finds the
// old entry, and Find then compares strFrom to discard it.
std::string COAuthTokens::KeyOf(const SOAuthAccount& account) {
    return account.provider.strTokenUrl + "\n" + account.provider.strClientId + "\n" +
           account.strUser;
}

// Callers hold m_mutex, and the pointer is good only while they do, since another thread may erase
// the entry afterwards.
COAuthTokens::SKept* COAuthTokens::Find(const SOAuthAccount& account) {
    const auto found = m_kept.find(KeyOf(account));
    if (found == m_kept.end()) {
        return nullptr;
    }
    if (found->second.strFrom != account.strRefreshToken) {
        // Signed in anew (or out) since: what is kept belongs to the sign-in before.
        m_kept.erase(found);
        return nullptr;
    }
    return &found->second;
}

// Called with m_mutex held. `from` is the refresh token the settings hold, by which Find
// recognises the entry; strRefreshToken is the one to send next, and the two differ once the
// provider has replaced it.
void COAuthTokens::Store(const SOAuthAccount& account, const std::string& from,
                         const STokenAnswer& answer) {
    SKept& kept = m_kept[KeyOf(account)];
    kept.strFrom = from;
    // An answer without a refresh token leaves the current one in force: an earlier replacement
    // stays, and a new entry falls back to `from`.
    if (!answer.strRefreshToken.empty()) {
        kept.strRefreshToken = answer.strRefreshToken;
    } else if (kept.strRefreshToken.empty()) {
        kept.strRefreshToken = from;
    }
    kept.strAccessToken = answer.strAccessToken;
    kept.dwObtained = m_clock.GetTickCount();
    kept.dwLifetimeMs = UsableLifetime(answer.nExpiresIn);
}

SOAuthToken COAuthTokens::AccessToken(const SOAuthAccount& account,
                                      const std::atomic<bool>& cancel) {
    SOAuthToken token;
    if (account.strRefreshToken.empty()) {
        token.status = SOAuthToken::NO_SIGN_IN;
        token.strError = "not signed in as " + account.strUser +
                         ": run `larkbell --sign-in` or use \"Sign In...\" in the options, or "
                         "add the account to the desktop's online accounts";
        return token;
    }
    // Copied out of the entry, because the lock is released before Refresh: the network request
    // must not hold up other threads that want a token.
    std::string refreshToken = account.strRefreshToken;
    {
        const CMutexLock lock(m_mutex);
        if (const SKept* kept = Find(account)) {
            // An access token emptied by Forget counts as expired. One obtained at tick 1,000 with
            // a lifetime of 3,540,000 ms is served up to tick 3,540,999 and refreshed from
            // 3,541,000 on.
            if (!kept->strAccessToken.empty() &&
                m_clock.GetTickCount() - kept->dwObtained < kept->dwLifetimeMs) {
                token.status = SOAuthToken::OK;
                token.strToken = kept->strAccessToken;
                return token;
            }
            refreshToken = kept->strRefreshToken;
        }
    }
    return Refresh(account, refreshToken, cancel);
}

SOAuthToken COAuthTokens::Refresh(const SOAuthAccount& account, const std::string& refreshToken,
                                  const std::atomic<bool>& cancel) {
    SOAuthToken token;
    if (std::string problem = OAuthProviderProblem(account.provider); !problem.empty()) {
        token.strError = problem;
        return token;
    }
    const STokenAnswer answer =
        RequestTokens(account.provider, RefreshForm(account.provider, refreshToken), cancel);
    switch (answer.status) {
        case STokenAnswer::OK: {
            const CMutexLock lock(m_mutex);
            // Filed under the account's own refresh token, not the one just sent, which may be a
            // replacement the settings do not know yet; otherwise the next Find would discard the
            // entry.
            Store(account, account.strRefreshToken, answer);
            token.status = SOAuthToken::OK;
            token.strToken = answer.strAccessToken;
            return token;
        }
        case STokenAnswer::REFUSED:
            token.status = SOAuthToken::SIGN_IN_AGAIN;
            token.strError = "the sign-in of " + account.strUser + " has ended (" +
                             answer.strError +
                             "); sign in again with `larkbell --sign-in` or \"Sign In...\"";
            return token;
        case STokenAnswer::CANCELLED:
            token.status = SOAuthToken::CANCELLED;
            return token;
        default:
            token.strError = "no new access token: " + answer.strError;
            return token;
    }
}

// Only the access token goes. The entry keeps its refresh token, perhaps a replaced one, for the
// next AccessToken to send.
void COAuthTokens::Forget(const SOAuthAccount& account) {
    const CMutexLock lock(m_mutex);
    if (SKept* kept = Find(account)) {
        kept->strAccessToken.clear();
    }
}

void COAuthTokens::Keep(const SOAuthAccount& account, const STokenAnswer& answer) {
    const CMutexLock lock(m_mutex);
    // The old entry is erased first, so that nothing of an earlier sign-in is carried over by
    // Store.
    m_kept.erase(KeyOf(account));
    Store(account, answer.strRefreshToken, answer);
}

bool COAuthTokens::AdoptReplacedRefreshToken(CSettings& settings) {
    if (settings.m_strOAuthRefreshToken.empty()) {
        return false;
    }
    const CMutexLock lock(m_mutex);
    SKept* kept = Find(OAuthAccountOf(settings));
    // Equal tokens mean that the provider has replaced nothing since the settings were last
    // brought up to date.
    if (kept == nullptr || kept->strRefreshToken == kept->strFrom) {
        return false;
    }
    settings.m_strOAuthRefreshToken = kept->strRefreshToken;
    // strFrom has to follow the settings. If they held A and the provider sent B, both now say B;
    // with strFrom still A, the next Find would erase the entry and its access token. True tells
    // the caller that the settings changed.
    kept->strFrom = kept->strRefreshToken;
    return true;
}

COAuthTokens& ProcessOAuthTokens() {
    // Built on the first call and shared from then on, so an access token obtained by one caller
    // serves the others.
    static COAuthTokens tokens(SystemTickClock());
    return tokens;
}

STokenAnswer SignInAccount(CSettings& settings, const BrowserOpener& open,
                           const std::atomic<bool>& cancel, COAuthTokens& tokens) {
    const SOAuthProvider provider = OAuthProviderOf(settings);
    STokenAnswer answer = SignIn(provider, settings.m_strUserName, open, SIGN_IN_LIMIT, cancel);
    if (answer.status == STokenAnswer::OK) {
        // Set before OAuthAccountOf reads the settings, so that the account and the kept entry
        // carry the same new refresh token. On failure both settings and kept tokens stay as they
        // were.
        settings.m_strOAuthRefreshToken = answer.strRefreshToken;
        tokens.Keep(OAuthAccountOf(settings), answer);
    }
    return answer;
}
