// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in sign-in (OAuth 2.0 authorization code grant for a native application, RFC
// 8252 with PKCE, RFC 7636): the provider's page opens in the user's browser, the browser
// comes back to a listener on 127.0.0.1, and the code it brings is exchanged for a refresh
// token and a first access token.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <string>

#include "mail/oauth_token_endpoint.h"
#include "settings/oauth_provider.h"

// How long the sign-in waits for the user in the browser.
inline constexpr auto SIGN_IN_LIMIT = std::chrono::minutes(5);

// The address of the authorization request: the provider's page with the client, the
// redirect, the scope, `state`, the S256 `challenge` and `loginHint` (the POP3 user name,
// so the provider offers that account; left out when empty).
std::string AuthorizationUrl(const SOAuthProvider& provider, const std::string& redirectUri,
                             const std::string& state, const std::string& challenge,
                             const std::string& loginHint);

// Opens an address in the user's browser; false when no browser could be started.
using BrowserOpener = std::function<bool(const std::string& url)>;

// Runs the whole sign-in: checks `provider` (OAuthProviderProblem), listens, has `open`
// show the provider's page, waits up to `limit` for the browser's answer, and exchanges the
// code. OK carries the tokens (a refresh token is required: without one the sign-in would
// not outlive the first access token); otherwise strError says what went wrong, in one line
// naming no token. Blocks the calling thread; `cancel` stops it.
STokenAnswer SignIn(const SOAuthProvider& provider, const std::string& loginHint,
                    const BrowserOpener& open, std::chrono::milliseconds limit,
                    const std::atomic<bool>& cancel);
