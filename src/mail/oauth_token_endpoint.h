// SPDX-License-Identifier: GPL-3.0-or-later
// The provider's token endpoint (RFC 6749 sections 4.1.3 and 6): the authorization code
// exchanged for tokens, and a refresh token for a new access token. The tokens are secrets:
// they appear in no error text.
#pragma once

#include <atomic>
#include <string>

#include "mail/http_client.h"
#include "settings/oauth_provider.h"

struct STokenAnswer {
    enum EStatus {
        OK,         // strAccessToken (and, when the provider gave one, strRefreshToken)
        REFUSED,    // the provider refused the grant: the user must sign in again
        FAILED,     // the provider could not be reached, or answered what cannot be used
        CANCELLED,  // the user stopped it
    };
    EStatus status = FAILED;
    std::string strAccessToken;
    std::string strRefreshToken;
    int nExpiresIn = 0;  // seconds; 0 when the provider did not say
    std::string strError;
};

// How long one request to the token endpoint may take.
inline constexpr int TOKEN_REQUEST_TIMEOUT_MS = 30000;

// The form that exchanges `code` (RFC 7636: with its `verifier`) at the token endpoint.
HttpForm CodeExchangeForm(const SOAuthProvider& provider, const std::string& code,
                          const std::string& redirectUri, const std::string& verifier);
// The form that asks for a new access token with `refreshToken`.
HttpForm RefreshForm(const SOAuthProvider& provider, const std::string& refreshToken);

// What the token endpoint's `reply` says: OK for a 200 answer with a bearer access token;
// REFUSED for an "invalid_grant" (the grant was revoked or has expired); FAILED otherwise,
// with the provider's error and description when it gave them.
STokenAnswer ParseTokenAnswer(const SHttpReply& reply);

// Posts `form` to the provider's token endpoint and reads the answer.
STokenAnswer RequestTokens(const SOAuthProvider& provider, const HttpForm& form,
                           const std::atomic<bool>& cancel);
