// SPDX-License-Identifier: GPL-3.0-or-later
// The password command ("Password Command"): a program of the user's that prints the
// password, or the access token for an OAuth mechanism (a password manager, secret-tool, a
// token helper). Nothing it gives is kept.
#pragma once

#include <string>

#include "mail/access_token_source.h"

// How long the command may take before it is stopped.
inline constexpr int PASSWORD_COMMAND_LIMIT_MS = 30000;

// Runs `command` through /bin/sh -c with no input and takes the first line of its output
// (without the line end). OK with that line; FAILED when it cannot start, does not finish
// within `limitMs`, exits with another status than 0, or prints no line; the problem then
// names what happened and holds the first lines of its standard error. CANCELLED when
// `pCancel` was raised (the command is stopped).
SAccessToken RunPasswordCommand(const std::string& command, int limitMs,
                                const std::atomic<bool>* pCancel);

// The source: asked for a password, and for a token only when "Authentication" is an OAuth
// mechanism (it never makes "auto" choose OAuth, since what it prints could be either).
class CPasswordCommandSource final : public CAccessTokenSource {
public:
    explicit CPasswordCommandSource(int limitMs = PASSWORD_COMMAND_LIMIT_MS)
        : m_nLimitMs(limitMs) {}

    bool HasSignIn(const CSettings& settings, const SSignInRequest& request) override;
    // NONE when no command is set.
    SAccessToken Fetch(const CSettings& settings, const SSignInRequest& request) override;

private:
    int m_nLimitMs;
};
