// SPDX-License-Identifier: GPL-3.0-or-later
// The OAuth 2.0 provider that the built-in sign-in talks to: its endpoints, the program's
// client id there and the scope that grants POP3. The large providers come as presets, taken
// by the POP3 server's name, for every [OAuth] value left empty.
#pragma once

#include <string>
#include <string_view>

class CSettings;

struct SOAuthProvider {
    std::string strAuthorizationUrl;
    std::string strTokenUrl;
    std::string strClientId;
    std::string strClientSecret;  // empty for a public client
    std::string strScope;
};

// The preset for the POP3 server `serverName` (compared without regard to case): Google for
// pop.gmail.com, Microsoft for outlook.office365.com; all empty for any other server. A
// preset has no client id: none can be shipped with the program.
SOAuthProvider OAuthPreset(std::string_view serverName);

// The provider of `settings`: each [OAuth] value, or the preset's where it is empty.
SOAuthProvider OAuthProviderOf(const CSettings& settings);
// The same with the preset of `serverName` (a server name not yet in the settings).
SOAuthProvider OAuthProviderOf(const CSettings& settings, std::string_view serverName);

// Why `url` cannot be an endpoint, one line; empty when it can: https with a host, or plain
// http to a loopback address (127.0.0.0/8, ::1, localhost), as a local identity provider is.
std::string OAuthUrlProblem(std::string_view url);

// Why `provider` cannot be signed in with, one line naming the [OAuth] value to set; empty
// when it can.
std::string OAuthProviderProblem(const SOAuthProvider& provider);
