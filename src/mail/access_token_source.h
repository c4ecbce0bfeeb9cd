// SPDX-License-Identifier: GPL-3.0-or-later
// Where the login gets the secret it sends when it is not the stored password: an OAuth 2.0
// access token for XOAUTH2 and OAUTHBEARER, or a password that a program prints.
//
// How the seam works, for whoever adds a source:
// - A source implements CAccessTokenSource. The session holds the program's sources in the
//   order ProgramAccessTokenSources() gives (add a new one there, in its place in that
//   order) and asks them in turn, on the worker thread, each time it signs in.
// - HasSignIn: cheap and without waiting on anyone; whether this source can give an access
//   token for this profile and user at all. Mechanism "auto" picks an OAuth mechanism only
//   when some source says yes. Also called on the user-interface thread (before a check, to
//   know whether a password must be asked for), never while the worker uses the source.
// - Fetch: the secret. OK with the token (or password) in strSecret ends the search; NONE
//   ("nothing here for this profile") asks the next source; FAILED ends the search with
//   strProblem shown to the user (one line, no secret in it); CANCELLED when the request's
//   cancel flag was raised. A source that waits (a program, D-Bus, a token endpoint) looks
//   at the flag at least every 100 ms and gives up within its own time limit.
// - Refused: the server refused the secret that this source's last Fetch gave; a source
//   that keeps tokens drops that one, so that the next Fetch does not give it again (it
//   refreshes, or says NONE). The login never sends a refused secret twice on its own:
//   automatic checks stop until the settings change, unless RenewsAfterRefusal says that
//   the next Fetch gives another token (a refresh token is at hand), when they go on.
// - A request with bAccessToken false asks for a password: a source of tokens only says NONE.
// - Secrets never go into a log, a message, or a command line.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CSettings;

// What is asked for: the profile's account and what kind of secret.
struct SSignInRequest {
    std::string strServer;    // "Server Name"
    std::string strUser;      // "User Name"
    std::uint16_t nPort = 0;  // the port the session connects to
    std::uint32_t dwProfile = 0;
    bool bAccessToken = false;  // an OAuth 2.0 access token; else a password
    // Raised when the user stops the check; never null while a session asks.
    const std::atomic<bool>* pCancel = nullptr;
};

enum class EAccessTokenStatus {
    OK,         // strSecret holds it
    NONE,       // this source has nothing for the request: the next one is asked
    FAILED,     // the source failed: strProblem says why, and no other source is asked
    CANCELLED,  // the request's cancel flag was raised
};

struct SAccessToken {
    EAccessTokenStatus status = EAccessTokenStatus::NONE;
    std::string strSecret;
    std::string strProblem;
};

class CAccessTokenSource {
public:
    virtual ~CAccessTokenSource() = default;

    // Whether this source has an OAuth sign-in for the request's account.
    virtual bool HasSignIn(const CSettings& settings, const SSignInRequest& request) = 0;

    // The secret for `request`, as the note at the top of this file describes.
    virtual SAccessToken Fetch(const CSettings& settings, const SSignInRequest& request) = 0;

    // The server refused the secret that the last Fetch for `request` gave.
    virtual void Refused(const CSettings& /*settings*/, const SSignInRequest& /*request*/) {}

    // After Refused: whether the next Fetch for `request` gives another token.
    virtual bool RenewsAfterRefusal(const CSettings& /*settings*/,
                                    const SSignInRequest& /*request*/) {
        return false;
    }
};

// The program's sources, in the order they are asked.
std::vector<std::unique_ptr<CAccessTokenSource>> ProgramAccessTokenSources();

// Asks `sources` in turn as the note at the top of this file describes; NONE when none had
// anything. `pGiver` gets the source that answered OK (for Refused), else null.
SAccessToken FetchAccessToken(const std::vector<std::unique_ptr<CAccessTokenSource>>& sources,
                              const CSettings& settings, const SSignInRequest& request,
                              CAccessTokenSource** pGiver);

// Whether any of `sources` has an OAuth sign-in for the request's account.
bool AnyHasSignIn(const std::vector<std::unique_ptr<CAccessTokenSource>>& sources,
                  const CSettings& settings, const SSignInRequest& request);
