// SPDX-License-Identifier: GPL-3.0-or-later
// The login's OAuth 2.0 token sources of the desktop and of the built-in sign-in, asked in
// this order before the password command (see access_token_source.h).
#pragma once

#include <string>

#include "mail/access_token_source.h"

class COAuthTokens;

// The desktop's online accounts: the account whose mail address is the user name gives its
// token. Asked only where the user's session bus is.
class COnlineAccountsSource final : public CAccessTokenSource {
public:
    // `busAddress`: the bus to ask; the user's session bus (SessionBusAddressOfUser) when
    // not given.
    COnlineAccountsSource();
    explicit COnlineAccountsSource(std::string busAddress);

    // Asks the service's list of accounts (a local question, within a few seconds).
    bool HasSignIn(const CSettings& settings, const SSignInRequest& request) override;
    SAccessToken Fetch(const CSettings& settings, const SSignInRequest& request) override;

private:
    std::string m_strBusAddress;
};

// The built-in sign-in: its refresh token gives access tokens, kept in `tokens`
// (ProcessOAuthTokens unless given).
class CSignInTokenSource final : public CAccessTokenSource {
public:
    CSignInTokenSource();
    explicit CSignInTokenSource(COAuthTokens& tokens) : m_tokens(tokens) {}

    // A refresh token is kept for the profile.
    bool HasSignIn(const CSettings& settings, const SSignInRequest& request) override;
    SAccessToken Fetch(const CSettings& settings, const SSignInRequest& request) override;
    // The access token given last is dropped: the next Fetch refreshes.
    void Refused(const CSettings& settings, const SSignInRequest& request) override;

private:
    COAuthTokens& m_tokens;
};
