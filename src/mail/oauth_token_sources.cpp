// SPDX-License-Identifier: GPL-3.0-or-later
#include "mail/oauth_token_sources.h"

#include "mail/oauth_tokens.h"
#include "mail/online_accounts.h"
#include "settings/settings.h"

namespace {

// Adapts two token sources, the desktop's online accounts and the built-in sign-in, to one
// interface with HasSignIn and Fetch. Each Fetch first checks that the request takes an access
// token, then asks its backend and maps the backend's status to an SAccessToken; a
// default-constructed one is returned when the source has nothing to offer. Only the built-in
// source acts on Refused here, by dropping its cached access token.
const std::atomic<bool> NEVER_CANCELLED{false};

// The fallback flag has static storage, so the reference stays valid for the whole call even when
// the request brings no flag.
const std::atomic<bool>& CancelOf(const SSignInRequest& request) {
    return request.pCancel != nullptr ? *request.pCancel : NEVER_CANCELLED;
}

SAccessToken Answer(EAccessTokenStatus status, std::string secret, std::string problem) {
    SAccessToken answer;
    answer.status = status;
    answer.strSecret = std::move(secret);
    answer.strProblem = std::move(problem);
    return answer;
}

}  // namespace

COnlineAccountsSource::COnlineAccountsSource() : m_strBusAddress(SessionBusAddressOfUser()) {}

COnlineAccountsSource::COnlineAccountsSource(std::string busAddress)
    : m_strBusAddress(std::move(busAddress)) {}

bool COnlineAccountsSource::HasSignIn(const CSettings& /*settings*/,
                                      const SSignInRequest& request) {
    return HasOnlineAccount(m_strBusAddress, request.strUser, ONLINE_ACCOUNTS_LIST_TIMEOUT_MS);
}

SAccessToken COnlineAccountsSource::Fetch(const CSettings& /*settings*/,
                                          const SSignInRequest& request) {
    // Tested before the bus is asked, so a request that takes no access token costs no wait.
    if (!request.bAccessToken) {
        return {};
    }
    const SOnlineAccountToken token = OnlineAccountToken(
        m_strBusAddress, request.strUser, ONLINE_ACCOUNTS_TOKEN_TIMEOUT_MS, CancelOf(request));
    switch (token.status) {
        case SOnlineAccountToken::OK:
            return Answer(EAccessTokenStatus::OK, token.strAccessToken, "");
        case SOnlineAccountToken::FAILED:
            return Answer(EAccessTokenStatus::FAILED, "", token.strError);
        case SOnlineAccountToken::CANCELLED:
            return Answer(EAccessTokenStatus::CANCELLED, "", "");
        default:
            return {};
    }
}

CSignInTokenSource::CSignInTokenSource() : m_tokens(ProcessOAuthTokens()) {}

// Looks at the settings only: no network request is made, so a refresh token the provider has
// since revoked still counts.
bool CSignInTokenSource::HasSignIn(const CSettings& settings, const SSignInRequest& /*request*/) {
    return !settings.m_strOAuthRefreshToken.empty();
}

SAccessToken CSignInTokenSource::Fetch(const CSettings& settings, const SSignInRequest& request) {
    if (!request.bAccessToken || settings.m_strOAuthRefreshToken.empty()) {
        return {};
    }
    const SOAuthToken token = m_tokens.AccessToken(OAuthAccountOf(settings), CancelOf(request));
    switch (token.status) {
        case SOAuthToken::OK:
            return Answer(EAccessTokenStatus::OK, token.strToken, "");
        case SOAuthToken::CANCELLED:
            return Answer(EAccessTokenStatus::CANCELLED, "", "");
        case SOAuthToken::NO_SIGN_IN:
            return {};
        // This includes SIGN_IN_AGAIN: the caller sees a plain failure, and the text is what tells
        // the user to sign in again.
        default:
            return Answer(EAccessTokenStatus::FAILED, "", token.strError);
    }
}

void CSignInTokenSource::Refused(const CSettings& settings, const SSignInRequest& /*request*/) {
    m_tokens.Forget(OAuthAccountOf(settings));
}
