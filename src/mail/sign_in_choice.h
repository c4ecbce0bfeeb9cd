// SPDX-License-Identifier: GPL-3.0-or-later
// Choosing how to sign in, and reading what the server says about it: the mechanisms of
// "Authentication", what a greeting and a CAPA reply offer, which mechanism fits, and the
// response code of a refusal. Functions of their inputs alone.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mail/pop_capabilities.h"

enum class EAuthMechanism {
    AUTO,
    USER,
    APOP,
    PLAIN,
    LOGIN,
    CRAM_MD5,
    SCRAM_SHA_1,
    SCRAM_SHA_256,
    XOAUTH2,
    OAUTHBEARER,
};

// The mechanism that an "Authentication" value names (one of AUTH_*, any case); nullopt for
// any other text.
std::optional<EAuthMechanism> AuthMechanismFromSetting(std::string_view value);

// The SASL name ("SCRAM-SHA-256"), "USER" or "APOP".
const char* AuthMechanismName(EAuthMechanism mechanism);

// Whether the mechanism signs in with an OAuth 2.0 access token.
bool UsesAccessToken(EAuthMechanism mechanism);
// Whether GNU SASL carries it (SCRAM, CRAM-MD5, PLAIN, LOGIN).
bool UsesSaslLibrary(EAuthMechanism mechanism);
// Whether the secret travels readable inside the exchange (USER, PLAIN, LOGIN).
bool SendsPasswordReadable(EAuthMechanism mechanism);

// What the server offers for signing in.
struct SSignInOffer {
    bool bCapabilities = false;     // it answered CAPA
    bool bUser = false;             // CAPA lists USER
    std::vector<std::string> sasl;  // the mechanisms of its SASL line, upper case
    std::string strApopTimestamp;   // the "<...@...>" of the greeting, empty without one
};

// The offer from the greeting and the capabilities (none known when CAPA was refused).
SSignInOffer SignInOffer(std::string_view greeting, const CPopCapabilities& capabilities);

// What the choice knows beyond the offer.
struct SSignInContext {
    bool bTls = false;           // the connection runs TLS now
    bool bPlainAllowed = false;  // "Security" is none: readable secrets may go without TLS
    bool bOAuthSignIn = false;   // a token source has a sign-in for the account
    bool bSaslLibrary = true;    // the SASL module can be opened
};

// The mechanism for "Authentication" `configured`: itself unless AUTO; for AUTO the strongest
// that `offer` lists and the secret fits: an OAuth one (OAUTHBEARER, then XOAUTH2) when
// `bOAuthSignIn`, else SCRAM-SHA-256, SCRAM-SHA-1, CRAM-MD5, APOP, then (over TLS or with
// `bPlainAllowed`) USER, PLAIN, LOGIN. A server that answered no CAPA is taken to offer USER.
// Without `bSaslLibrary` the mechanisms of GNU SASL are passed over. nullopt when nothing
// fits: the readable ones alone are offered and may not be used.
std::optional<EAuthMechanism> ChooseAuthMechanism(EAuthMechanism configured,
                                                  const SSignInOffer& offer,
                                                  const SSignInContext& context);

// The sign-in as the log shows it, the secret masked: "AUTH SCRAM-SHA-256 ********",
// "APOP alice ********", "USER alice, PASS ********".
std::string SignInLogText(EAuthMechanism mechanism, const std::string& user);

// Response codes of a refusal (RFC 2449, RFC 3206).
enum class EResponseCode { NONE, IN_USE, LOGIN_DELAY, AUTH, SYS_TEMP, SYS_PERM, OTHER };

// The code in brackets right after "-ERR " of `reply`; NONE without one.
EResponseCode ResponseCodeOf(std::string_view reply);

// What a refused sign-in means for the program.
enum class ESignInRefusal {
    NONE,         // not a sign-in refusal
    CREDENTIALS,  // the password or token was refused: never sent again unasked
    TEMPORARY,    // the box is busy or the server unwell: try again later
    PERMANENT,    // the server cannot serve this account now; asking again would not help
};

// The meaning of a refused sign-in `reply`: IN-USE, LOGIN-DELAY, SYS/TEMP temporary, SYS/PERM
// permanent, anything else (AUTH, no code, another code) a refused secret.
ESignInRefusal RefusalOf(std::string_view reply);

// The reply as one line for messages: without its line end, control characters replaced.
std::string ReplyLine(std::string_view reply);

// The APOP command (RFC 1939) with its line end: the digest of timestamp and password.
std::string ApopCommand(const std::string& user, const std::string& timestamp,
                        const std::string& password);

// The XOAUTH2 initial response, not yet base64: "user=U^Aauth=Bearer T^A^A".
std::string Xoauth2Response(const std::string& user, const std::string& token);

// The OAUTHBEARER initial response (RFC 7628), not yet base64.
std::string OauthBearerResponse(const std::string& user, const std::string& host, unsigned port,
                                const std::string& token);

// Base64 (RFC 4648, with padding), and back; nullopt for a text that is not base64.
std::string Base64Encode(std::string_view bytes);
std::optional<std::string> Base64Decode(std::string_view text);

// The longest AUTH line (with its CR LF) that carries the initial response (RFC 5034); a
// longer one goes out on a line of its own after the server's first "+".
inline constexpr std::size_t AUTH_LINE_LIMIT = 255;
