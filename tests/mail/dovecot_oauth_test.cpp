// SPDX-License-Identifier: GPL-3.0-or-later
// XOAUTH2 and OAUTHBEARER through a real Dovecot whose oauth2 passdb checks every token
// against the test's own authorization server: tokens from the built-in sign-in, kept until
// they expire, refreshed then, and dropped when the server refuses one.
#include <gtest/gtest.h>

#include <QJsonObject>
#include <memory>
#include <string>

#include "mail/oauth_token_sources.h"
#include "mail/oauth_tokens.h"
#include "mail/pop_session.h"
#include "platform/browser.h"
#include "platform/program_starter.h"
#include "pop_session_fixture.h"
#include "support/case_names.h"
#include "support/dovecot_server.h"
#include "support/oauth_provider_server.h"

namespace {

// One run of the suite: `authentication` goes unchanged into the settings, and `logged` is matched
// against the start of a log line, so "AUTH " accepts whichever mechanism "auto" settles on.
struct SOAuthCase {
    const char* name;
    const char* authentication;
    const char* logged;  // the AUTH line as the log shows it
};

class DovecotOAuthTest : public PopSessionTest, public testing::WithParamInterface<SOAuthCase> {
protected:
    // The order matters: the provider must be running before its introspection URL goes to
    // Dovecot, and Dovecot must have that URL, and the message, before it starts. The skip comes
    // first so that nothing is started without the binary.
    void SetUp() override {
        if (CDovecotServer::Binary().empty()) {
            GTEST_SKIP() << "dovecot is not installed (scripts/deps.sh installs it)";
        }
        COAuthProviderServer::SOptions options;
        options.strUser = m_server.User();
        m_pProvider = std::make_unique<COAuthProviderServer>(options);
        std::string error;
        ASSERT_TRUE(m_pProvider->Start(error)) << error;
        m_server.AddMessage("From: a@example.org\nSubject: one\n\nbody\n");
        m_server.AcceptOAuthBearer(m_pProvider->IntrospectionUrl());
        ASSERT_TRUE(m_server.Start(error)) << error;
        m_pSettings->m_strUserName = m_server.User();
        // With the password empty, the token is the one credential these settings leave for the
        // login.
        m_pSettings->m_strPassword.clear();
        m_pSettings->m_strServerName = "127.0.0.1";
        m_pSettings->m_nSecurity = SECURITY_TLS;
        m_pSettings->m_nPort = m_server.TlsPort();
        m_pSettings->m_strCaFile = m_server.CaFile().string();
        m_pSettings->m_strAuthentication = GetParam().authentication;
        m_pSettings->m_strOAuthAuthorizationUrl = m_pProvider->AuthorizationUrl();
        m_pSettings->m_strOAuthTokenUrl = m_pProvider->TokenUrl();
        m_pSettings->m_strOAuthClientId = options.strClientId;
        m_pSettings->m_strOAuthScope = "pop";
        std::vector<std::unique_ptr<CAccessTokenSource>> sources;
        // Built on the store that SignInInBrowser fills later, so the source is in place before
        // any token exists.
        sources.push_back(std::make_unique<CSignInTokenSource>(m_tokens));
        m_pSession->SetAccessTokenSources(std::move(sources));
    }

    // The sign-in, with the authorization server's helper as the browser.
    void SignInInBrowser() {
        const auto browser = [](const std::string& url) {
            // Kept in a named string so that the pointer from c_str() stays valid during the call
            // below.
            const std::string command = COAuthProviderServer::BrowserCommand();
            return CProgramStarter::StartArguments(BrowserCommand(url, command.c_str())) == 0;
        };
        const std::atomic<bool> cancel{false};
        const STokenAnswer answer = SignInAccount(*m_pSettings, browser, cancel, m_tokens);
        ASSERT_EQ(answer.status, STokenAnswer::OK) << answer.strError;
        m_strFirstToken = answer.strAccessToken;
    }

    // Connect and Disconnect: the message count, or -1.
    int Check() {
        return OnWorker([this] {
            const int count = m_pSession->Connect();
            // Runs after a failed Connect too, then with -1, so the next Check begins a login of
            // its own.
            m_pSession->Disconnect(count);
            return count;
        });
    }

    // A counter missing from the JSON reads as 0, so an expected 0 also passes for a misspelled
    // name.
    int Stat(const char* name) { return m_pProvider->Stats().value(name).toInt(); }

    void ExpectNoTokenInLog() {
        const std::string log = ReadWholeFile(m_pSettings->m_strLogFilename);
        // These are plain substring searches over the whole file: a log message with a word such
        // as "format-" would fail them too. "auth=Bearer" precedes the token in the response of
        // both mechanisms, so it would show a response logged in clear.
        EXPECT_EQ(log.find("at-"), std::string::npos) << log;
        EXPECT_EQ(log.find("rt-"), std::string::npos) << log;
        EXPECT_EQ(log.find("auth=Bearer"), std::string::npos) << log;
    }

    CDovecotServer m_server;
    // Created in SetUp, since its options need the user name of m_server.
    std::unique_ptr<COAuthProviderServer> m_pProvider;
    COAuthTokens m_tokens{m_clock};
    std::string m_strFirstToken;
};

TEST_P(DovecotOAuthTest, SignsInWithTheTokenOfTheSignIn) {
    SignInInBrowser();
    // The 1 is the single message added in SetUp.
    ASSERT_EQ(Check(), 1) << testing::PrintToString(m_events.Events()) << "\n"
                          << testing::PrintToString(LogTexts()) << "\n"
                          << m_server.Log();
    const std::vector<std::string> log = LogTexts();
    EXPECT_NE(
        std::find_if(log.begin(), log.end(),
                     [](const std::string& line) { return line.rfind(GetParam().logged, 0) == 0; }),
        log.end())
        << testing::PrintToString(log);
    // Shows that Dovecot did ask the provider about the token; no refresh means it was the one
    // from the sign-in.
    EXPECT_GE(Stat("active_introspections"), 1);
    EXPECT_EQ(Stat("refresh_grants"), 0);
    ExpectNoTokenInLog();
}

TEST_P(DovecotOAuthTest, AnExpiredTokenIsRefreshedWithoutAQuestion) {
    SignInInBrowser();
    ASSERT_EQ(Check(), 1) << m_server.Log();
    // The provider ends the token at its time; this side's clock says so too.
    ASSERT_TRUE(m_pProvider->ExpireAccessTokens());
    // 3600 * 1000 is 3,600,000 ms, one hour. Without this step the kept token would still look
    // valid here, be sent and be refused, which is the case of the next test.
    m_clock.Advance(3600u * 1000u);
    ASSERT_EQ(Check(), 1) << testing::PrintToString(m_events.Events()) << "\n" << m_server.Log();
    EXPECT_EQ(Stat("refresh_grants"), 1);
    ExpectNoTokenInLog();
}

TEST_P(DovecotOAuthTest, ATokenTheServerRefusedIsNotSentAgain) {
    SignInInBrowser();
    // Ended early by the provider: the server refuses it although it has time left here.
    ASSERT_TRUE(m_pProvider->ExpireAccessTokens());
    // The clock has not moved, so the kept token is sent and refused. This check fails without
    // refreshing, as the count of 0 below confirms.
    EXPECT_EQ(Check(), -1);
    // Read after the refusal, so any later growth comes from the second check.
    const int introspections = Stat("introspections");
    EXPECT_EQ(Stat("refresh_grants"), 0);
    // The next sign-in asks for a new one instead.
    ASSERT_EQ(Check(), 1) << testing::PrintToString(m_events.Events()) << "\n" << m_server.Log();
    EXPECT_EQ(Stat("refresh_grants"), 1);
    EXPECT_GT(Stat("introspections"), introspections);
}

INSTANTIATE_TEST_SUITE_P(Mechanisms, DovecotOAuthTest,
                         testing::Values(SOAuthCase{"Xoauth2", "xoauth2", "AUTH XOAUTH2"},
                                         SOAuthCase{"OAuthBearer", "oauthbearer",
                                                    "AUTH OAUTHBEARER"},
                                         SOAuthCase{"Auto", "auto", "AUTH "}),
                         CaseName());

}  // namespace
