// SPDX-License-Identifier: GPL-3.0-or-later
// Proof Key for Code Exchange (RFC 7636, method S256): the secret that ties the code the
// browser brings back to this sign-in, so that another program on the machine that catches
// the redirect cannot exchange it.
#pragma once

#include <string>
#include <string_view>

// A new code verifier: 32 bytes from the system's random source, base64url without padding
// (43 characters of the unreserved set).
std::string NewCodeVerifier();

// The challenge of `verifier`: base64url(SHA-256(verifier)) without padding.
std::string CodeChallenge(std::string_view verifier);

// A new "state" value for one authorization request (16 random bytes, base64url).
std::string NewOAuthState();
