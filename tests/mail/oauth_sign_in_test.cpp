// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in sign-in against an authorization server of the test's own on loopback: the
// browser's trip, PKCE, the code exchange, refreshes; and the pure readers it rests on.
#include "mail/oauth_sign_in.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QJsonArray>
#include <future>
#include <thread>

#include "mail/oauth_pkce.h"
#include "mail/oauth_redirect.h"
#include "mail/oauth_tokens.h"
#include "platform/browser.h"
#include "platform/program_starter.h"
#include "platform/tick_clock.h"
#include "support/case_names.h"
#include "support/oauth_provider_server.h"
#include "support/temp_dir.h"
#include "support/test_certificates.h"

namespace {

// Drives the sign-in from end to end against a provider on loopback, and checks the pure functions
// beneath it with tables of cases. SignInTest starts the server and copies its URLs and client
// data into m_provider. SignIn then hands an authorization URL to an opener, waits for the
// redirect and exchanges the code. COAuthTokens takes over from there: it keeps the access token,
// and asks for a new one with the refresh token when a hand-moved clock says the old one is near
// its end. Results are checked on both sides, in the returned status and in the counters of the
// server's Stats().
constexpr const char* USER = "alice@example.net";

TEST(OAuthPkceTest, TheChallengeIsTheBase64UrlOfTheVerifiersSha256) {
    // The example of RFC 7636, appendix B.
    EXPECT_EQ(CodeChallenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
              "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
    // A fresh verifier can't be compared with a fixed value, so its form is checked: 43
    // characters, the shortest length PKCE allows, from an alphabet that needs no escaping in a
    // URL. Two calls must differ, or one sign-in's verifier would serve for another.
    const std::string verifier = NewCodeVerifier();
    EXPECT_EQ(verifier.size(), 43u);
    EXPECT_EQ(verifier.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                         "0123456789-_"),
              std::string::npos);
    EXPECT_NE(NewCodeVerifier(), verifier);
    EXPECT_NE(NewOAuthState(), NewOAuthState());
}

// One request target and the exact answer expected of it. Fields that should stay unset are
// expected as "", since they are compared as text.
struct SRedirectCase {
    const char* name;
    const char* target;
    SRedirectAnswer::EStatus status;
    const char* code;
    const char* state;
    const char* error;
};

class RedirectTargetTest : public ::testing::TestWithParam<SRedirectCase> {};

// All four fields are compared in each case, so a target that is not ours must also leave no code
// behind. The state is reported apart from the status: "/?state=s" is NOT_OURS and still gives the
// state "s".
TEST_P(RedirectTargetTest, ReadsWhatTheProviderSent) {
    const SRedirectCase& c = GetParam();
    const SRedirectAnswer answer = ParseRedirectTarget(c.target);
    EXPECT_EQ(answer.status, c.status);
    EXPECT_EQ(answer.strCode, c.code);
    EXPECT_EQ(answer.strState, c.state);
    EXPECT_EQ(answer.strError, c.error);
}

// Escapes are undone in the values: "4%2F0Ab-c" becomes "4/0Ab-c". In "No+way%2B" the plus must
// turn into a space before %2B is decoded, which gives "No way+"; the other order would lose the
// real plus. The path has to be exactly "/", so a code on "/x" or in an absolute URL does not
// count.
INSTANTIATE_TEST_SUITE_P(
    Targets, RedirectTargetTest,
    ::testing::Values(
        SRedirectCase{"Code", "/?code=4%2F0Ab-c&state=xyz", SRedirectAnswer::CODE, "4/0Ab-c", "xyz",
                      ""},
        SRedirectCase{"CodeBeforeOtherFields", "/?state=s1&code=c1&scope=a%20b",
                      SRedirectAnswer::CODE, "c1", "s1", ""},
        SRedirectCase{"Refusal", "/?error=access_denied&error_description=No%20way&state=s",
                      SRedirectAnswer::REFUSED, "", "s", "access_denied: No way"},
        SRedirectCase{"FormEncodedSpaces",
                      "/?error=access_denied&error_description=No+way%2B&state=s",
                      SRedirectAnswer::REFUSED, "", "s", "access_denied: No way+"},
        SRedirectCase{"RefusalWithoutDescription", "/?error=server_error&state=s",
                      SRedirectAnswer::REFUSED, "", "s", "server_error"},
        SRedirectCase{"OtherPath", "/favicon.ico", SRedirectAnswer::NOT_OURS, "", "", ""},
        SRedirectCase{"CodeOnAnotherPath", "/x?code=c&state=s", SRedirectAnswer::NOT_OURS, "", "",
                      ""},
        SRedirectCase{"NeitherCodeNorError", "/?state=s", SRedirectAnswer::NOT_OURS, "", "s", ""},
        SRedirectCase{"AbsoluteForm", "http://evil.example/?code=c&state=s",
                      SRedirectAnswer::NOT_OURS, "", "", ""},
        SRedirectCase{"Empty", "", SRedirectAnswer::NOT_OURS, "", "", ""}),
    CaseName());

struct SUrlCase {
    const char* name;
    const char* url;
    bool bUsable;
};

class OAuthUrlTest : public ::testing::TestWithParam<SUrlCase> {};

// OAuthUrlProblem answers with an empty text for a usable URL and with the reason otherwise.
// Streaming that reason shows why a URL was turned down when the case expected it to pass.
TEST_P(OAuthUrlTest, TakesHttpsAndPlainHttpToThisMachineOnly) {
    EXPECT_EQ(OAuthUrlProblem(GetParam().url).empty(), GetParam().bUsable)
        << OAuthUrlProblem(GetParam().url);
}

INSTANTIATE_TEST_SUITE_P(
    Urls, OAuthUrlTest,
    ::testing::Values(SUrlCase{"Https", "https://oauth2.googleapis.com/token", true},
                      SUrlCase{"HttpsWithPort", "https://idp.example.org:8443/token", true},
                      SUrlCase{"HttpLoopback", "http://127.0.0.1:8080/token", true},
                      SUrlCase{"HttpLoopbackRange", "http://127.1.2.3/token", true},
                      SUrlCase{"HttpIpv6Loopback", "http://[::1]:9000/token", true},
                      SUrlCase{"HttpLocalhost", "http://localhost:9000/token", true},
                      SUrlCase{"HttpElsewhere", "http://idp.example.org/token", false},
                      SUrlCase{"HttpPrivateAddress", "http://192.168.1.1/token", false},
                      SUrlCase{"HttpLookalike", "http://127.0.0.1.example.org/token", false},
                      SUrlCase{"OtherScheme", "ftp://idp.example.org/token", false},
                      SUrlCase{"File", "file:///etc/passwd", false},
                      SUrlCase{"UserInfo", "https://user:pw@idp.example.org/token", false},
                      SUrlCase{"NoHost", "https:///token", false}, SUrlCase{"Empty", "", false}),
    CaseName());

TEST(OAuthProviderTest, PresetsCoverGoogleAndMicrosoftAndAskForAClientId) {
    // The mixed case shows that the server name is matched without regard to case.
    const SOAuthProvider google = OAuthPreset("POP.gmail.com");
    EXPECT_EQ(google.strTokenUrl, "https://oauth2.googleapis.com/token");
    EXPECT_EQ(google.strScope, "https://mail.google.com/");
    const SOAuthProvider microsoft = OAuthPreset("outlook.office365.com");
    EXPECT_NE(microsoft.strScope.find("POP.AccessAsUser.All"), std::string::npos);
    EXPECT_NE(microsoft.strScope.find("offline_access"), std::string::npos);
    // A server without a preset gives an empty provider, not an error; OAuthProviderProblem is
    // what reports the gaps.
    EXPECT_TRUE(OAuthPreset("pop.example.org").strTokenUrl.empty());
    // A preset lacks the client ID, which has to be filled in before the provider passes. Adding
    // it alone to the Google preset is enough, so an empty client secret is no problem there.
    EXPECT_NE(OAuthProviderProblem(google).find("\"Client ID\" is empty"), std::string::npos);
    SOAuthProvider registered = google;
    registered.strClientId = "123.apps.example";
    EXPECT_EQ(OAuthProviderProblem(registered), "");
    EXPECT_NE(OAuthProviderProblem(OAuthPreset("pop.example.org")).find("\"Authorization URL\""),
              std::string::npos);
}

// An HTTP status and body with the reading expected of them. Where no token is granted, nExpiresIn
// is expected to be 0.
struct STokenCase {
    const char* name;
    long nStatus;
    const char* body;
    STokenAnswer::EStatus status;
    int nExpiresIn;
    const char* error;  // a part of the error text
};

class TokenAnswerTest : public ::testing::TestWithParam<STokenCase> {};

TEST_P(TokenAnswerTest, ReadsTheTokenEndpointsAnswer) {
    const STokenCase& c = GetParam();
    SHttpReply reply;
    // Each case is a server that did answer; only the status and the body vary.
    reply.bAnswered = true;
    reply.nStatus = c.nStatus;
    reply.strBody = c.body;
    const STokenAnswer answer = ParseTokenAnswer(reply);
    EXPECT_EQ(answer.status, c.status);
    EXPECT_EQ(answer.nExpiresIn, c.nExpiresIn);
    // An empty c.error is found in any text, so for the granted cases this line demands nothing.
    EXPECT_NE(answer.strError.find(c.error), std::string::npos) << answer.strError;
    // No token ever goes into an error text.
    EXPECT_EQ(answer.strError.find("tok-"), std::string::npos);
}

// The line between REFUSED and FAILED matters to the caller: invalid_grant means that the grant
// itself has ended, while a bad client or a 503 says nothing about it. A lifetime sent as text
// counts like a number, "60" giving 60, and the token type is accepted as both "Bearer" and
// "bearer".
INSTANTIATE_TEST_SUITE_P(
    Answers, TokenAnswerTest,
    ::testing::Values(
        STokenCase{"Granted", 200,
                   R"({"access_token":"tok-a","token_type":"Bearer","expires_in":3599,)"
                   R"("refresh_token":"tok-r"})",
                   STokenAnswer::OK, 3599, ""},
        STokenCase{"ExpiryAsText", 200,
                   R"({"access_token":"tok-a","token_type":"bearer","expires_in":"60"})",
                   STokenAnswer::OK, 60, ""},
        STokenCase{"NotBearer", 200, R"({"access_token":"tok-a","token_type":"mac"})",
                   STokenAnswer::FAILED, 0, "no bearer access token"},
        STokenCase{"TokenWithSpace", 200, R"({"access_token":"tok a","token_type":"Bearer"})",
                   STokenAnswer::FAILED, 0, "no bearer access token"},
        STokenCase{"NotJson", 200, "tok-<html>", STokenAnswer::FAILED, 0, "no bearer access token"},
        STokenCase{"GrantEnded", 400,
                   R"({"error":"invalid_grant","error_description":"Token has been revoked."})",
                   STokenAnswer::REFUSED, 0, "400 invalid_grant: Token has been revoked."},
        STokenCase{"BadClient", 401, R"({"error":"invalid_client"})", STokenAnswer::FAILED, 0,
                   "401 invalid_client"},
        STokenCase{"ServerError", 503, "tok-busy", STokenAnswer::FAILED, 0, "503"}),
    CaseName());

struct SBrowserCase {
    const char* name;
    const char* browser;  // nullptr: unset
    std::vector<std::string> words;
};

class BrowserCommandTest : public ::testing::TestWithParam<SBrowserCase> {};

// The URL has to stay one argument although it contains "&" and "=", so the expected value is a
// list of words and not a command line.
TEST_P(BrowserCommandTest, FollowsBrowserElseXdgOpen) {
    EXPECT_EQ(BrowserCommand("https://a.example/?x=1&y=2", GetParam().browser), GetParam().words);
}

// Without %s the URL is appended as the last word; with it, the URL is put in place, so "--url=%s"
// stays a single word. Of a list parted by colons the first entry is taken. "'open" has a quote
// that is never closed, cannot be split into words, and falls back to xdg-open like an empty
// value.
INSTANTIATE_TEST_SUITE_P(
    Browsers, BrowserCommandTest,
    ::testing::Values(
        SBrowserCase{"Unset", nullptr, {"xdg-open", "https://a.example/?x=1&y=2"}},
        SBrowserCase{"Empty", "", {"xdg-open", "https://a.example/?x=1&y=2"}},
        SBrowserCase{"Program", "firefox", {"firefox", "https://a.example/?x=1&y=2"}},
        SBrowserCase{
            "FirstOfAList", "w3m -o x=1:lynx", {"w3m", "-o", "x=1", "https://a.example/?x=1&y=2"}},
        SBrowserCase{"Placeholder",
                     "'my browser' --url=%s --new",
                     {"my browser", "--url=https://a.example/?x=1&y=2", "--new"}},
        SBrowserCase{"Unsplittable", "'open", {"xdg-open", "https://a.example/?x=1&y=2"}}),
    CaseName());

// The sign-in against the test's own provider, its browser played by the provider's helper.
class SignInTest : public ::testing::Test {
protected:
    // Every test begins with a server on the default options. A test that needs others calls Start
    // again, which replaces this one.
    void SetUp() override { Start(Options()); }

    static COAuthProviderServer::SOptions Options() {
        COAuthProviderServer::SOptions options;
        options.strUser = USER;
        return options;
    }

    // Replaces the server, if there is one, and refills m_provider from the new one. Changes a
    // test makes to m_provider therefore have to come after this call, and URLs copied earlier
    // belong to the old server. It returns void because ASSERT_TRUE can't be used in a function
    // that returns a value.
    void Start(COAuthProviderServer::SOptions options) {
        m_pServer = std::make_unique<COAuthProviderServer>(std::move(options));
        std::string error;
        ASSERT_TRUE(m_pServer->Start(error)) << error;
        // The values are assigned by position: authorization URL, token URL, client ID, client
        // secret, scope. The scope has a space in it so that its escaping is put to the test on
        // the way through the browser.
        m_provider = {m_pServer->AuthorizationUrl(), m_pServer->TokenUrl(),
                      m_pServer->Options().strClientId, m_pServer->Options().strClientSecret,
                      "pop offline"};
    }

    // The browser as $BROWSER would start it.
    BrowserOpener Browser() {
        // The helper's command line goes through BrowserCommand as a value of $BROWSER would, so
        // the splitting and the placing of the URL are exercised too. The result only says whether
        // the program could be started; the user's answer comes later, through the redirect.
        return [](const std::string& url) {
            const std::string browser = COAuthProviderServer::BrowserCommand();
            return CProgramStarter::StartArguments(BrowserCommand(url, browser.c_str())) == 0;
        };
    }

    // A sign-in in the browser.
    STokenAnswer SignedIn() {
        // The 30 seconds are an upper bound for a slow machine. No test of this fixture sets
        // m_cancel, so cancelling plays no part here.
        return SignIn(m_provider, USER, Browser(), std::chrono::seconds(30), m_cancel);
    }

    // Takes m_provider as it is at the time of the call, so after a second Start an account has to
    // be built anew.
    SOAuthAccount Account(const std::string& refreshToken) const {
        return {USER, m_provider, refreshToken};
    }

    std::unique_ptr<COAuthProviderServer> m_pServer;
    SOAuthProvider m_provider;
    std::atomic<bool> m_cancel{false};
    // Time stands still for m_tokens unless a test advances this clock, which makes expiry exact
    // without waiting.
    CFakeTickClock m_clock;
    // Has to stay below m_clock: members are constructed in the order of their declaration, and
    // this one is built from the clock.
    COAuthTokens m_tokens{m_clock};
};

TEST_F(SignInTest, TheBrowsersCodeIsExchangedWithTheVerifier) {
    const STokenAnswer answer = SignedIn();
    ASSERT_EQ(answer.status, STokenAnswer::OK) << answer.strError;
    // rfind with position 0 can match only at the start, so this asks whether the text begins with
    // "at-".
    EXPECT_EQ(answer.strAccessToken.rfind("at-", 0), 0u);
    EXPECT_EQ(answer.strRefreshToken.rfind("rt-", 0), 0u);
    EXPECT_EQ(answer.nExpiresIn, 3600);
    const QJsonObject stats = m_pServer->Stats();
    // The server's own count shows that the code was exchanged exactly once.
    EXPECT_EQ(stats.value("code_grants").toInt(), 1);
    // The scope arrives with its space intact, and the user's address went along as the login
    // hint.
    EXPECT_EQ(stats.value("scopes").toArray().at(0).toString(), "pop offline");
    EXPECT_EQ(stats.value("login_hints").toArray().at(0).toString(), USER);
}

TEST_F(SignInTest, AClientSecretGoesWithTheExchange) {
    COAuthProviderServer::SOptions options = Options();
    options.strClientId = "confidential-client";
    // "+", "/" and "=" have a meaning of their own in a form body. Sent unescaped, the plus would
    // be read as a space and the secret would not match.
    options.strClientSecret = "s3cret+/=";
    Start(options);
    EXPECT_EQ(SignIn(m_provider, USER, Browser(), std::chrono::seconds(30), m_cancel).status,
              STokenAnswer::OK);
    // Changes the client's copy only; the server still expects the secret it was started with. The
    // browser's part succeeds again and the exchange is what fails, hence FAILED and not REFUSED,
    // which stands for a user who said no.
    m_provider.strClientSecret = "wrong";
    const STokenAnswer answer =
        SignIn(m_provider, USER, Browser(), std::chrono::seconds(30), m_cancel);
    EXPECT_EQ(answer.status, STokenAnswer::FAILED);
    EXPECT_NE(answer.strError.find("invalid_client"), std::string::npos) << answer.strError;
}

TEST_F(SignInTest, ARefusalInTheBrowserIsSaid) {
    COAuthProviderServer::SOptions options = Options();
    options.bDeny = true;
    Start(options);
    const STokenAnswer answer =
        SignIn(m_provider, USER, Browser(), std::chrono::seconds(30), m_cancel);
    EXPECT_EQ(answer.status, STokenAnswer::REFUSED);
    EXPECT_NE(answer.strError.find("access_denied: The user said no"), std::string::npos)
        << answer.strError;
    // Without a code there is nothing to exchange, so the server must not have granted anything.
    EXPECT_EQ(m_pServer->Stats().value("code_grants").toInt(), 0);
}

TEST_F(SignInTest, NoAnswerFromTheBrowserEndsInTime) {
    std::string seen;
    // Claims that the browser was opened but does nothing except record the URL. The sign-in then
    // has to run into its limit of 300 ms, and the recorded URL can be examined afterwards.
    const auto silent = [&seen](const std::string& url) {
        seen = url;
        return true;
    };
    const STokenAnswer answer =
        SignIn(m_provider, USER, silent, std::chrono::milliseconds(300), m_cancel);
    EXPECT_EQ(answer.status, STokenAnswer::FAILED);
    EXPECT_NE(answer.strError.find("no answer came from the browser"), std::string::npos);
    EXPECT_NE(seen.find("code_challenge_method=S256"), std::string::npos) << seen;
    EXPECT_NE(seen.find("redirect_uri=http%3A%2F%2F127.0.0.1%3A"), std::string::npos) << seen;
    EXPECT_NE(seen.find("scope=pop%20offline"), std::string::npos) << seen;
}

TEST_F(SignInTest, AnAnswerWithAnotherStateIsIgnored) {
    // Someone else's request is queued at the listener before the browser's; the sign-in
    // answers it and waits for its own.
    int forged = -1;
    std::string forgedAnswer;
    std::thread reader;
    const auto opener = [&](const std::string& url) {
        const std::size_t at = url.find("redirect_uri=http%3A%2F%2F127.0.0.1%3A");
        // The searched text is 38 characters long, so the port's digits start right behind it.
        // stoi stops at the first character that is no digit: "40123&scope=..." gives 40123.
        const int port = std::stoi(url.substr(at + 38));
        forged = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const std::string request = "GET /?code=forged&state=other HTTP/1.1\r\n\r\n";
        // The kernel completes the connection for a listening socket before anyone accepts it, so
        // both calls can succeed while the sign-in is still inside this opener. Only after that is
        // the real browser started, which puts the forged request first in the queue.
        if (connect(forged, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            send(forged, request.data(), request.size(), MSG_NOSIGNAL) < 0) {
            return false;
        }
        // The answer is read on a thread of its own because the opener has to return for the
        // sign-in to go on; waiting here for the answer could block both. The descriptor is copied
        // into the thread, the string is shared and may be read only after the join. The loop ends
        // when the other side closes the connection or recv fails.
        reader = std::thread([&forgedAnswer, fd = forged] {
            char buffer[512];
            for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) {
                forgedAnswer.append(buffer, static_cast<std::size_t>(n));
            }
        });
        return Browser()(url);
    };
    const STokenAnswer answer =
        SignIn(m_provider, USER, opener, std::chrono::seconds(30), m_cancel);
    // The opener may have returned before it started the thread, and joining a thread that never
    // ran would throw.
    if (reader.joinable()) {
        reader.join();
    }
    // Closed after the join, so that the reader never receives on a descriptor that is already
    // closed.
    close(forged);
    // The first check that can leave the test comes after the join: destroying a thread that is
    // still joinable ends the whole program.
    ASSERT_EQ(answer.status, STokenAnswer::OK) << answer.strError;
    EXPECT_EQ(forgedAnswer.rfind("HTTP/1.1 404", 0), 0u) << forgedAnswer;
    // The forged code was not even tried at the token endpoint, where it would have counted as a
    // refused grant.
    EXPECT_EQ(m_pServer->Stats().value("refused_grants").toInt(), 0);
}

TEST_F(SignInTest, AccessTokensAreKeptUntilTheyExpireThenRefreshed) {
    const STokenAnswer signedIn = SignedIn();
    ASSERT_EQ(signedIn.status, STokenAnswer::OK) << signedIn.strError;
    const SOAuthAccount account = Account(signedIn.strRefreshToken);
    // Puts the token of the sign-in into the store; the calls that follow can answer from it
    // without the server.
    m_tokens.Keep(account, signedIn);

    SOAuthToken token = m_tokens.AccessToken(account, m_cancel);
    ASSERT_EQ(token.status, SOAuthToken::OK) << token.strError;
    EXPECT_EQ(token.strToken, signedIn.strAccessToken);
    // The token lives 3600 s. Advancing by 3,539,000 ms leaves 61 s, and it is still handed out
    // with no refresh.
    m_clock.Advance(3600 * 1000 - 61 * 1000);
    EXPECT_EQ(m_tokens.AccessToken(account, m_cancel).strToken, signedIn.strAccessToken);
    EXPECT_EQ(m_pServer->Stats().value("refresh_grants").toInt(), 0);

    // Near its end a new one is asked for, with no question to the user.
    m_clock.Advance(2000);
    token = m_tokens.AccessToken(account, m_cancel);
    ASSERT_EQ(token.status, SOAuthToken::OK) << token.strError;
    EXPECT_NE(token.strToken, signedIn.strAccessToken);
    EXPECT_EQ(m_pServer->Stats().value("refresh_grants").toInt(), 1);
    const std::string refreshed = token.strToken;
    // The refreshed token is kept in its turn. A refresh here would show as a count of 3 at the
    // end of the test.
    EXPECT_EQ(m_tokens.AccessToken(account, m_cancel).strToken, refreshed);

    // One the server refused is not offered again.
    m_tokens.Forget(account);
    token = m_tokens.AccessToken(account, m_cancel);
    EXPECT_NE(token.strToken, refreshed);
    EXPECT_EQ(m_pServer->Stats().value("refresh_grants").toInt(), 2);
}

TEST_F(SignInTest, AProcessWithoutKeptTokensRefreshesAndARevokedGrantAsksForASignIn) {
    const STokenAnswer signedIn = SignedIn();
    ASSERT_EQ(signedIn.status, STokenAnswer::OK) << signedIn.strError;
    // Nothing was passed to Keep, as in a newly started process, so the refresh token alone must
    // be enough.
    SOAuthToken token = m_tokens.AccessToken(Account(signedIn.strRefreshToken), m_cancel);
    ASSERT_EQ(token.status, SOAuthToken::OK) << token.strError;
    EXPECT_EQ(m_pServer->Stats().value("refresh_grants").toInt(), 1);

    // Same user, other refresh token: the access token obtained just before must not be handed out
    // for it. The refused refresh becomes SIGN_IN_AGAIN, and its text must not contain the refresh
    // token.
    token = m_tokens.AccessToken(Account("rt-revoked"), m_cancel);
    EXPECT_EQ(token.status, SOAuthToken::SIGN_IN_AGAIN);
    EXPECT_NE(token.strError.find("sign in again"), std::string::npos) << token.strError;
    EXPECT_EQ(token.strError.find("rt-"), std::string::npos) << token.strError;

    // An empty refresh token means that nobody has signed in yet. This is kept apart from an ended
    // sign-in, and the text names the command that starts one.
    token = m_tokens.AccessToken(Account(""), m_cancel);
    EXPECT_EQ(token.status, SOAuthToken::NO_SIGN_IN);
    EXPECT_NE(token.strError.find("larkbell --sign-in"), std::string::npos) << token.strError;
}

TEST_F(SignInTest, AProviderThatDoesNotAnswerIsAFailureNotAnEndedSignIn) {
    SOAuthProvider gone = m_provider;
    // The URLs in the copy now lead to a port that the server has given up. A server out of reach
    // says nothing about the grant, so the user is not told to sign in again.
    m_pServer.reset();
    const SOAuthToken token = m_tokens.AccessToken({USER, gone, "rt-x"}, m_cancel);
    EXPECT_EQ(token.status, SOAuthToken::FAILED);
    EXPECT_NE(token.strError.find(gone.strTokenUrl), std::string::npos) << token.strError;
}

TEST(TokenEndpointTest, AProviderThatDoesNotAnswerGivesWayToStop) {
    // A listener that takes the connection and never answers.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays 0, so bind lets the kernel choose a free one and getsockname reads it back
    // for the token URL.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), length), 0);
    // There is no accept: the kernel completes the connection by itself, so the client gets as far
    // as sending its request and then waits for a reply.
    ASSERT_EQ(listen(fd, 4), 0);
    ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
    SOAuthProvider silent;
    silent.strTokenUrl = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/token";
    silent.strClientId = "id";
    std::atomic<bool> cancel{false};
    std::thread stopper([&cancel] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        cancel.store(true);
    });
    // Blocks until the other thread sets the flag after 200 ms. CANCELLED instead of FAILED shows
    // that the stop ended the wait and not a time limit.
    const STokenAnswer answer = RequestTokens(silent, RefreshForm(silent, "rt-x"), cancel);
    // The thread refers to the local flag and must have ended before the flag goes out of scope.
    stopper.join();
    close(fd);
    EXPECT_EQ(answer.status, STokenAnswer::CANCELLED) << answer.strError;
}

TEST_F(SignInTest, AProviderWhoseCertificateTheSystemDoesNotTrustIsRefused) {
    // HTTPS with a certificate of the test's own authority, which the system does not know.
    CTempDir folder;
    CTestCertificateAuthority().Issue().Write(folder / "cert.pem", folder / "key.pem");
    COAuthProviderServer::SOptions options = Options();
    options.strTlsCertificate = (folder / "cert.pem").string();
    options.strTlsKey = (folder / "key.pem").string();
    Start(options);
    // Makes sure that HTTPS is really in use; over plain HTTP the certificate would never be
    // looked at.
    ASSERT_EQ(m_provider.strTokenUrl.rfind("https://127.0.0.1:", 0), 0u) << m_provider.strTokenUrl;
    const SOAuthToken token = m_tokens.AccessToken(Account("rt-unknown"), m_cancel);
    EXPECT_EQ(token.status, SOAuthToken::FAILED);
    EXPECT_NE(token.strError.find("certificate"), std::string::npos) << token.strError;
    // An unknown refresh token that reached the server would count as refused. The zero shows that
    // the connection ended before the token was sent.
    EXPECT_EQ(m_pServer->Stats().value("refused_grants").toInt(), 0);
}

}  // namespace
