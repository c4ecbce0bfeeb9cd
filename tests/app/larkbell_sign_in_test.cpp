// SPDX-License-Identifier: GPL-3.0-or-later
// `larkbell --sign-in` as a user runs it, its browser played by the test's authorization
// server, and the checks that follow in processes of their own: each takes a new access
// token for the kept refresh token and signs in to Dovecot with XOAUTH2, without a question.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QJsonObject>
#include <memory>
#include <string>
#include <vector>

#include "program_run.h"
#include "settings/file_helpers.h"
#include "support/dovecot_server.h"
#include "support/missing_tool.h"
#include "support/oauth_provider_server.h"
#include "support/temp_dir.h"

namespace {

using testing::HasSubstr;
using testing::Not;

class LarkbellSignInTest : public testing::Test {
protected:
    void SetUp() override { Start(false); }

    // Starts the servers and points the profile at them; `bRotate`: the provider replaces
    // the refresh token at every refresh.
    void Start(bool bRotate) {
        LARKBELL_NEEDS_TOOL(!CDovecotServer::Binary().empty(), "dovecot", "dovecot-pop3d");
        COAuthProviderServer::SOptions options;
        options.strUser = m_server.User();
        options.strClientSecret = "not-so-secret";
        options.bRotate = bRotate;
        m_pProvider = std::make_unique<COAuthProviderServer>(options);
        std::string error;
        ASSERT_TRUE(m_pProvider->Start(error)) << error;
        m_server.AddMessage("From: Ann <ann@example.org>\nSubject: one\n\nbody\n");
        m_server.AcceptOAuthBearer(m_pProvider->IntrospectionUrl());
        ASSERT_TRUE(m_server.Start(error)) << error;
        Set("POP", "Server Name", "127.0.0.1");
        Set("POP", "Port", std::to_string(m_server.TlsPort()));
        Set("POP", "Security", "2");
        Set("POP", "CA File", m_server.CaFile().string());
        Set("POP", "User Name", m_server.User());
        Set("POP", "Authentication", "xoauth2");
        Set("Notify", "Play Wave", "0");
        Set("Notify", "Desktop Notification", "0");
        Set("OAuth", "Authorization URL", m_pProvider->AuthorizationUrl());
        Set("OAuth", "Token URL", m_pProvider->TokenUrl());
        Set("OAuth", "Client Secret", options.strClientSecret);
        Set("OAuth", "Scope", "pop");
    }

    int Run(const std::vector<std::string>& arguments) {
        m_pRun.reset();
        const std::vector<std::string> environment{
            "XDG_CONFIG_HOME=" + m_config.Path().string(),
            "XDG_STATE_HOME=" + m_state.Path().string(),
            "LARKBELL_KEY_FILE=",
            "BROWSER=" + COAuthProviderServer::BrowserCommand(),
            "LC_ALL=C.UTF-8",
            "LANGUAGE="};
        m_pRun =
            std::make_unique<CProgramRun>(LARKBELL_BINARY, arguments, environment, m_files.Path());
        EXPECT_TRUE(m_pRun->Started());
        return m_pRun->Wait();
    }

    void Set(const std::string& section, const std::string& name, const std::string& value) {
        ASSERT_EQ(Run({"--config", "set", section, name, value}), 0) << m_pRun->Errors();
    }

    int Stat(const char* name) { return m_pProvider->Stats().value(name).toInt(); }

    CDovecotServer m_server;
    std::unique_ptr<COAuthProviderServer> m_pProvider;
    CTempDir m_config;
    CTempDir m_state;
    CTempDir m_files;
    std::unique_ptr<CProgramRun> m_pRun;
};

TEST_F(LarkbellSignInTest, TheSignInIsKeptAndEveryLaterCheckRefreshesItsToken) {
    // Without a client id the sign-in says what to do.
    EXPECT_EQ(Run({"--sign-in"}), 2);
    EXPECT_THAT(m_pRun->Errors(), HasSubstr("\"Client ID\" is empty"));
    EXPECT_THAT(m_pRun->Errors(), HasSubstr("README"));
    Set("OAuth", "Client ID", m_pProvider->Options().strClientId);

    ASSERT_EQ(Run({"--sign-in"}), 0) << m_pRun->Errors();
    EXPECT_THAT(m_pRun->Errors(), HasSubstr("http://127.0.0.1:"));
    EXPECT_THAT(m_pRun->Errors(), HasSubstr("signed in as " + m_server.User()));
    EXPECT_EQ(Stat("code_grants"), 1);
    // Kept enciphered, never readable in the file nor shown.
    const std::string file = ReadWholeFile(m_config / "Rorivivaviz/Larkbell.conf");
    EXPECT_THAT(file, HasSubstr("Refresh%20Token="));
    EXPECT_THAT(file, Not(HasSubstr("rt-")));
    ASSERT_EQ(Run({"--config", "list"}), 0);
    EXPECT_THAT(m_pRun->Output(), HasSubstr("Refresh Token = set"));
    EXPECT_THAT(m_pRun->Output(), Not(HasSubstr("rt-")));

    ASSERT_EQ(Run({"--check", "--verbose"}), 0) << m_pRun->Errors() << m_server.Log();
    EXPECT_THAT(m_pRun->Output(), HasSubstr("Ann <ann@example.org>\tone"));
    EXPECT_THAT(m_pRun->Errors(), Not(HasSubstr("at-")));
    EXPECT_EQ(Stat("refresh_grants"), 1);

    // The provider ends every token given so far: the next run takes a new one.
    ASSERT_TRUE(m_pProvider->ExpireAccessTokens());
    ASSERT_EQ(Run({"--check"}), 0) << m_pRun->Errors() << m_server.Log();
    EXPECT_EQ(Stat("refresh_grants"), 2);
    EXPECT_EQ(Stat("code_grants"), 1);
}

class LarkbellRotatingSignInTest : public LarkbellSignInTest {
protected:
    void SetUp() override { Start(true); }
};

TEST_F(LarkbellRotatingSignInTest, ARefreshTokenTheProviderReplacedIsKeptInItsPlace) {
    Set("OAuth", "Client ID", m_pProvider->Options().strClientId);
    ASSERT_EQ(Run({"--sign-in"}), 0) << m_pRun->Errors();
    const auto stored = [this] {
        const std::string file = ReadWholeFile(m_config / "Rorivivaviz/Larkbell.conf");
        const std::size_t at = file.find("Refresh%20Token=");
        return file.substr(at, file.find('\n', at) - at);
    };
    const std::string first = stored();
    // Each check's refresh ends the refresh token it used: the next check has only the one
    // the check before kept.
    for (int i = 1; i <= 2; ++i) {
        ASSERT_EQ(Run({"--check"}), 0) << m_pRun->Errors() << m_server.Log();
        EXPECT_EQ(Stat("refresh_grants"), i);
    }
    EXPECT_NE(stored(), first);
    EXPECT_EQ(Stat("refused_grants"), 0);
}

}  // namespace
