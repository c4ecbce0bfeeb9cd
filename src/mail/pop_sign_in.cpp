// SPDX-License-Identifier: GPL-3.0-or-later
// The session's sign-in: choosing the mechanism, getting the secret, and the exchanges of
// USER/PASS, APOP and AUTH (RFC 5034).
#include <algorithm>
#include <optional>
#include <utility>

#include "mail/host_lookup.h"
#include "mail/mail_log.h"
#include "mail/password_command.h"
#include "mail/pop_reply.h"
#include "mail/pop_session.h"

#include <algorithm>
#include "mail/pop_socket.h"
#include "mail/sasl_client.h"
#include "mail/uid_reply.h"
#include "platform/messages.h"
#include "res/string_ids.h"
#include "res/string_table.h"
#include "settings/protocol_text.h"
#include "settings/settings.h"

namespace {

// A SASL exchange that goes on longer than this is not one we can finish.
constexpr int MAX_SASL_ROUNDS = 10;

// A setting text that AuthMechanismFromSetting does not recognise counts as AUTO, so a mistyped
// mechanism name leaves the choice to Authenticate instead of stopping the sign-in.
EAuthMechanism ConfiguredMechanism(const SSessionSettings& settings) {
    return AuthMechanismFromSetting(settings.m_strAuthentication).value_or(EAuthMechanism::AUTO);
}

// The port the session connects to, for OAUTHBEARER and the token sources.
std::uint16_t ConnectedPort(const SSessionSettings& settings) {
    // Any security value other than NONE and STLS is taken as TLS for the port, so an unexpected
    // number in the settings still gives ServerPort a value it is asked about elsewhere.
    const int security =
        settings.m_nSecurity == SECURITY_NONE || settings.m_nSecurity == SECURITY_STLS
            ? settings.m_nSecurity
            : SECURITY_TLS;
    return ServerPort(security, settings.m_nPort);
}

}  // namespace

// Builds the question put to the token sources and the password command; bAccessToken tells which
// of the two kinds of secret is wanted. The request points at m_bCancel of this session, so it
// must not be used after the session is gone.
SSignInRequest CPopSession::SignInRequest(bool bAccessToken) const {
    const SSessionSettings& settings = m_settings;
    SSignInRequest request;
    request.strServer = settings.m_strServerName;
    request.strUser = settings.m_strUserName;
    request.nPort = ConnectedPort(settings);
    request.dwProfile = settings.m_dwProfile;
    request.bAccessToken = bAccessToken;
    request.pCancel = &m_bCancel;
    return request;
}

// Foresees whether ObtainSecret would fall back to the stored password. A password command or a
// token mechanism rules that out at once; under AUTO the answer is yes only when no token source
// has a sign-in for this account. Keep it in step with the order of cases in ObtainSecret.
bool CPopSession::NeedsStoredPassword() const {
    const SSessionSettings& settings = m_settings;
    if (!settings.m_strPasswordCommand.empty()) {
        return false;
    }
    const EAuthMechanism configured = ConfiguredMechanism(settings);
    if (UsesAccessToken(configured)) {
        return false;
    }
    // "auto" may yet choose OAuth; without a password it cannot choose anything else.
    return configured != EAuthMechanism::AUTO ||
           !AnyHasSignIn(m_tokenSources, GetSettings(), SignInRequest(true));
}

// Needs the greeting and the capabilities to be in place already, since the offer is built from
// them. The mechanism is settled and checked before the secret is fetched, so a sign-in that
// cannot go ahead starts no password command and asks for no token.
bool CPopSession::Authenticate() {
    const SSessionSettings& settings = m_settings;
    const EAuthMechanism configured = ConfiguredMechanism(settings);
    const bool bTls = m_pSocket && m_pSocket->IsTls();
    SSignInContext context;
    context.bTls = bTls;
    // Only an explicit setting of no security permits a readable password. With STLS configured
    // but no TLS running, both bTls and bPlainAllowed are false, and the check further down stops
    // such a mechanism.
    context.bPlainAllowed = settings.m_nSecurity == SECURITY_NONE;
    const SSignInOffer offer = SignInOffer(m_strGreeting, m_capabilities);
    // The token sources are asked only when the server offers a way to use a token.
    const bool bOffersOAuth =
        std::any_of(offer.sasl.begin(), offer.sasl.end(), [](const auto& name) {
            return name == AuthMechanismName(EAuthMechanism::XOAUTH2) ||
                   name == AuthMechanismName(EAuthMechanism::OAUTHBEARER);
        });
    // The operands run from cheap to costly: a mechanism set by hand, or an offer without XOAUTH2
    // and OAUTHBEARER, ends the test before the sources are asked.
    context.bOAuthSignIn = configured == EAuthMechanism::AUTO && bOffersOAuth &&
                           AnyHasSignIn(m_tokenSources, GetSettings(), SignInRequest(true));
    std::optional<EAuthMechanism> chosen = ChooseAuthMechanism(configured, offer, context);
    std::string saslError;
    // Only AUTO chooses a second time, now with bSaslLibrary false. A mechanism set by hand is
    // kept, and a problem with the library then shows up in SignInSasl.
    if (configured == EAuthMechanism::AUTO && chosen && UsesSaslLibrary(*chosen) &&
        !CSaslClient::IsAvailable(saslError)) {
        // A broken installation still signs in where the server offers another way.
        CMailLog::Write(saslError);
        context.bSaslLibrary = false;
        chosen = ChooseAuthMechanism(configured, offer, context);
    }
    // Covers two cases: nothing fits the offer, or the chosen mechanism would send the password
    // readable without TLS. The second test also holds for a mechanism set by hand.
    if (!chosen || (SendsPasswordReadable(*chosen) && !bTls && !context.bPlainAllowed)) {
        ReportSignInProblem(IDS_ERR_NO_SIGN_IN_METHOD,
                            chosen ? std::string(AuthMechanismName(*chosen)) +
                                         " would send the password readable without TLS"
                                   : "the server offers only ways that send the password "
                                     "readable, and the connection has no TLS");
        return false;
    }
    // The terminal's --verbose and the window's status line tell which way was taken.
    m_windows.SendMessage(m_hMainWnd, WM_SHOW_SIGN_IN, static_cast<WPARAM>(*chosen), 0);
    std::string secret;
    // Nothing is reported here, because ObtainSecret has already reported its failure, or the user
    // cancelled and no error is due.
    if (ObtainSecret(*chosen, secret) < 0) {
        return false;
    }
    switch (*chosen) {
        case EAuthMechanism::USER:
            return SignInUserPass(secret) == 1;
        case EAuthMechanism::APOP:
            return SignInApop(secret) == 1;
        default:
            return SignInSasl(*chosen, secret) == 1;
    }
}

// Brings the three sources of a secret (token source, password command, stored password) into one
// SAccessToken, so the same checks apply to each. Returns 1 with `secret` filled, or -1 with
// `secret` untouched.
int CPopSession::ObtainSecret(EAuthMechanism mechanism, std::string& secret) {
    const SSessionSettings& settings = m_settings;
    const bool bToken = UsesAccessToken(mechanism);
    SAccessToken answer;
    if (bToken) {
        // The source that gave the token is noted in m_pTokenGiver, because ReportSignInRefusal
        // must tell that same source if the server turns the token down.
        answer =
            FetchAccessToken(m_tokenSources, GetSettings(), SignInRequest(true), &m_pTokenGiver);
        // NONE brings no explanation of its own, so it is turned into a failure with a text that
        // tells the user what to do.
        if (answer.status == EAccessTokenStatus::NONE) {
            answer = {EAccessTokenStatus::FAILED,
                      {},
                      "no access token for " + settings.m_strUserName +
                          ": sign in first, or set a \"Password Command\" that prints one"};
        }
    } else if (!settings.m_strPasswordCommand.empty()) {
        answer = FetchAccessToken(m_tokenSources, GetSettings(), SignInRequest(false), nullptr);
    } else {
        // An unset password passes as OK at this point; the test for an empty secret below is what
        // stops it.
        answer = {EAccessTokenStatus::OK, settings.m_strPassword, {}};
    }
    switch (answer.status) {
        case EAccessTokenStatus::OK:
            break;
        // A cancelled fetch ends quietly, without an error report.
        case EAccessTokenStatus::CANCELLED:
            return -1;
        default:
            ReportSignInProblem(IDS_ERR_SECRET, answer.strProblem.empty()
                                                    ? std::string("no password is set")
                                                    : answer.strProblem);
            return -1;
    }
    // A secret with a line break would end the command early and smuggle in another.
    if (answer.strSecret.empty() || HasControlCharacter(answer.strSecret)) {
        ReportSignInProblem(IDS_ERR_SECRET, answer.strSecret.empty()
                                                ? "the password is empty"
                                                : "it holds a line break or another control "
                                                  "character");
        return -1;
    }
    secret = std::move(answer.strSecret);
    return 1;
}

// PASS goes out only after USER was accepted, so the password is not sent to a server that refused
// the name. Returns 1 when signed in, otherwise -1.
int CPopSession::SignInUserPass(const std::string& password) {
    const SSessionSettings& settings = m_settings;
    std::string reply;
    const std::string user = "USER " + settings.m_strUserName + "\r\n";
    CMailLog::Write(user);
    // Some servers refuse the first USER after a reconnect; one more try is allowed, but not
    // after the time ran out: a server that did not answer would only be waited for again.
    EExchange answer = Exchange(user, reply);
    if (answer == EExchange::REFUSED && !m_bTimedOut) {
        answer = Exchange(user, reply);
    }
    // Only a refusal is reported here; any other outcome of Exchange just ends the sign-in.
    if (answer != EExchange::ACCEPTED) {
        if (answer == EExchange::REFUSED) {
            ReportError(IDS_ERR_USER_REFUSED, reply);
        }
        return -1;
    }
    // The log gets a fixed mask in place of the real command, whose text holds the password.
    CMailLog::Write("PASS ********");
    answer = Exchange("PASS " + password + "\r\n", reply);
    if (answer == EExchange::REFUSED) {
        ReportSignInRefusal(reply, false);
    }
    return answer == EExchange::ACCEPTED ? 1 : -1;
}

// Only the timestamp from the greeting matters here, so the offer is rebuilt with empty
// capabilities. The check for a timestamp stands before the command is built, because ApopCommand
// needs it together with the password.
int CPopSession::SignInApop(const std::string& password) {
    const SSignInOffer offer = SignInOffer(m_strGreeting, CPopCapabilities());
    if (offer.strApopTimestamp.empty()) {
        ReportSignInProblem(IDS_ERR_NO_SIGN_IN_METHOD,
                            "APOP needs a timestamp in the greeting, and the server sent none");
        return -1;
    }
    const SSessionSettings& settings = m_settings;
    CMailLog::Write("APOP " + settings.m_strUserName + " ********");
    std::string reply;
    const EExchange answer =
        Exchange(ApopCommand(settings.m_strUserName, offer.strApopTimestamp, password), reply);
    if (answer == EExchange::REFUSED) {
        ReportSignInRefusal(reply, false);
    }
    return answer == EExchange::ACCEPTED ? 1 : -1;
}

// Prepares two things per mechanism, the initial response and the function that answers later
// challenges, then sends AUTH and leaves the dialogue to RunSaslExchange. The two token mechanisms
// are built right here; the others go through CSaslClient.
int CPopSession::SignInSasl(EAuthMechanism mechanism, const std::string& secret) {
    const SSessionSettings& settings = m_settings;
    std::string initial;
    std::unique_ptr<CSaslClient> client;
    std::function<bool(std::string_view, std::string&)> respond;
    if (mechanism == EAuthMechanism::XOAUTH2) {
        initial = Xoauth2Response(settings.m_strUserName, secret);
        // A refused token comes back as a challenge holding the reason; an empty answer
        // ends the exchange, and the refusal follows.
        respond = [](std::string_view, std::string& response) {
            response.clear();
            return true;
        };
    } else if (mechanism == EAuthMechanism::OAUTHBEARER) {
        initial = OauthBearerResponse(settings.m_strUserName, settings.m_strServerName,
                                      ConnectedPort(settings), secret);
        // RFC 7628: the client answers the error challenge with a single 0x01.
        respond = [](std::string_view, std::string& response) {
            // RunSaslExchange encodes this byte, so the line on the wire is "AQ==".
            response = "\x01";
            return true;
        };
    } else {
        std::string error;
        client =
            CSaslClient::Create(AuthMechanismName(mechanism),
                                {settings.m_strUserName, secret, settings.m_strServerName}, error);
        if (!client) {
            ReportSignInProblem(IDS_ERR_SASL, error);
            return -1;
        }
        // A mechanism whose client speaks first gives its initial response for no challenge.
        if (mechanism != EAuthMechanism::LOGIN && mechanism != EAuthMechanism::CRAM_MD5 &&
            client->Step({}, initial) == CSaslClient::EStep::Failed) {
            ReportSignInProblem(IDS_ERR_SASL, client->Error());
            return -1;
        }
        // The lambda holds a reference to the local `client`, so `client` must stay alive until
        // RunSaslExchange has returned.
        respond = [&client](std::string_view challenge, std::string& response) {
            return client->Step(challenge, response) != CSaslClient::EStep::Failed;
        };
    }
    const std::string name = AuthMechanismName(mechanism);
    std::string line = "AUTH " + name;
    std::string pending;
    if (!initial.empty()) {
        const std::string withResponse = line + " " + Base64Encode(initial);
        // RFC 5034: a line with the initial response may not pass 255 octets; beyond that
        // the response waits for the server's first (empty) challenge.
        if (withResponse.size() + 2 <= AUTH_LINE_LIMIT) {
            // The 2 added in the test counts the CR and LF appended on sending. For XOAUTH2, "AUTH
            // XOAUTH2 " takes 13 octets, which with the line end leaves 240 of 255 for base64,
            // enough for an initial response of 180 octets.
            line = withResponse;
        } else {
            // Stored already encoded: RunSaslExchange sends a pending response as it is.
            pending = Base64Encode(initial);
        }
    }
    // The 5 is the length of "AUTH ". A bare "AUTH PLAIN" has 5 + 5 characters and is logged as it
    // stands; anything longer carries an initial response and is masked.
    CMailLog::Write(line.size() > 5 + name.size() ? "AUTH " + name + " ********" : line);
    if (!SendBeforeReply(line + "\r\n")) {
        return -1;
    }
    const int result = RunSaslExchange(mechanism, std::move(pending), respond);
    // The secret's copies in the client go with it.
    client.reset();
    return result;
}

// Each round reads one reply and answers it if it is a challenge. Acceptance returns 1; a refusal,
// a cancel, a receive error or a failed answer returns -1.
int CPopSession::RunSaslExchange(
    EAuthMechanism mechanism, std::string pendingResponse,
    const std::function<bool(std::string_view, std::string&)>& respond) {
    const bool bToken = UsesAccessToken(mechanism);
    std::string reply;
    // With one reply read per round, the server's acceptance must be the tenth reply at the
    // latest.
    for (int round = 0; round < MAX_SASL_ROUNDS; ++round) {
        int status = REPLY_COMPLETE;
        ReadReply(reply, status);
        if (status == REPLY_CANCELLED) {
            return -1;
        }
        if (status != REPLY_COMPLETE) {
            ReportError(IDS_ERR_RECEIVE, {});
            return -1;
        }
        // This test must come before the one for "+", since "+OK" begins with the same character
        // as a challenge.
        if (IsReplyAccepted(reply)) {
            return 1;
        }
        if (!reply.starts_with("+")) {
            ReportSignInRefusal(reply, bToken);
            return -1;
        }
        std::string answer;
        // The held-back initial response answers the first challenge, whose text is not looked at.
        // The exchange empties it, so later challenges go to `respond`.
        if (!pendingResponse.empty()) {
            answer = std::exchange(pendingResponse, std::string());
        } else {
            std::string_view text = reply;
            text.remove_prefix(1);
            // Cuts off the line end and then the leading spaces: "+ dXNlcg==" becomes "dXNlcg==",
            // and a challenge with no text becomes an empty string.
            text = text.substr(0, text.find_first_of("\r\n"));
            while (text.starts_with(' ')) {
                text.remove_prefix(1);
            }
            const std::optional<std::string> challenge = Base64Decode(text);
            std::string response;
            // A challenge that is not base64 must be caught first, as there is then no value to
            // hand to `respond`.
            if (!challenge || !respond(*challenge, response)) {
                // "*" ends the exchange (RFC 5034); the server's refusal follows.
                CMailLog::Write("*");
                // The reply to "*" is read so that it does not stay behind as the answer to a
                // later command; its text is not shown.
                if (SendBeforeReply("*\r\n")) {
                    ReadReply(reply, status);
                }
                ReportSignInProblem(IDS_ERR_SASL, challenge ? "the server's challenge could "
                                                              "not be answered"
                                                            : "the server's challenge is not "
                                                              "base64");
                return -1;
            }
            answer = Base64Encode(response);
        }
        CMailLog::Write("********");
        if (!SendBeforeReply(answer + "\r\n")) {
            return -1;
        }
    }
    ReportSignInProblem(IDS_ERR_SASL, "the server asked for more than " +
                                          std::to_string(MAX_SASL_ROUNDS) + " rounds");
    return -1;
}

// Picks the message from the kind of refusal and, for a refused token, tells its source. Callers
// pass bToken so that a bad token and a bad password get different messages.
void CPopSession::ReportSignInRefusal(const std::string& reply, bool bToken) {
    ESignInRefusal refusal = RefusalOf(reply);
    UINT id = bToken ? IDS_ERR_TOKEN_REFUSED : IDS_ERR_PASS_REFUSED;
    if (refusal == ESignInRefusal::TEMPORARY) {
        id = IDS_ERR_SIGN_IN_LATER;
    } else if (refusal == ESignInRefusal::PERMANENT) {
        id = IDS_ERR_SIGN_IN_REFUSED;
    }
    // The source hears only about a refusal of the credentials themselves; a temporary or
    // permanent refusal by the server says nothing against the token.
    if (refusal == ESignInRefusal::CREDENTIALS && bToken && m_pTokenGiver != nullptr) {
        const SSignInRequest request = SignInRequest(true);
        m_pTokenGiver->Refused(GetSettings(), request);
        // A renewed token is not the refused one: the next check may send it.
        if (m_pTokenGiver->RenewsAfterRefusal(GetSettings(), request)) {
            // `id` was chosen earlier and stays as it is: the user reads that the token was
            // refused, while the stored detail says TEMPORARY.
            refusal = ESignInRefusal::TEMPORARY;
        }
    }
    SetErrorDetail(SErrorDetail{id, ReplyLine(reply), refusal, true});
    ReportError(id, reply);
}

// For problems found on this side, hence the refusal NONE in the detail. The shown text is the
// message for `id`, a colon and the detail.
void CPopSession::ReportSignInProblem(UINT id, const std::string& detail) {
    SetErrorDetail(SErrorDetail{id, detail, ESignInRefusal::NONE, true});
    ReportError(id, LoadString(id) + ": " + detail);
}
