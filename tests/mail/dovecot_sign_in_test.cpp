// SPDX-License-Identifier: GPL-3.0-or-later
// Signing in to a real Dovecot by every mechanism it offers: the way "auto" chooses and the
// ones set by name, the initial response on the AUTH line and on a line of its own, and a
// refused password with the server's words. The log never holds the password.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mail/pop_session.h"
#include "platform/messages.h"
#include "pop_session_fixture.h"
#include "res/string_ids.h"
#include "support/case_names.h"
#include "support/dovecot_server.h"

namespace {

using testing::Contains;

// A password long enough that the PLAIN response cannot ride on the AUTH line.
const std::string LONG_PASSWORD = "Long-" + std::string(220, 'p') + "-end";

struct SSignInCase {
    const char* name;
    const char* serverMechanisms;  // Dovecot's auth_mechanisms
    const char* authentication;    // "Authentication"
    int security;
    bool bLongPassword;
    std::vector<std::string> expectedLog;  // these lines in this order, among the others
};

class DovecotSignInTest : public PopSessionTest, public testing::WithParamInterface<SSignInCase> {
protected:
    // Starts the server with `mechanisms` and points the settings at it, by address.
    void StartServer(const std::string& mechanisms, int security, const std::string& password) {
        if (CDovecotServer::Binary().empty()) {
            GTEST_SKIP() << "dovecot is not installed (scripts/deps.sh installs it)";
        }
        m_server.AddMessage("From: a@example.org\nSubject: one\n\nbody\n");
        m_server.SetAuthMechanisms(mechanisms);
        m_server.SetPassword(password);
        std::string error;
        ASSERT_TRUE(m_server.Start(error)) << error;
        m_pSettings->m_strUserName = m_server.User();
        m_pSettings->m_strPassword = password;
        m_pSettings->m_strServerName = "127.0.0.1";
        m_pSettings->m_nSecurity = security;
        m_pSettings->m_nPort = security == SECURITY_TLS ? m_server.TlsPort() : m_server.PlainPort();
        m_pSettings->m_strCaFile = m_server.CaFile().string();
    }

    // Connect and Disconnect: the message count, or -1.
    int SignIn() {
        return OnWorker([this] {
            const int count = m_pSession->Connect();
            m_pSession->Disconnect(count);
            return count;
        });
    }

    // These log lines in order, each found after the one before (a line end logged as
    // spaces is left out).
    void ExpectLogInOrder(const std::vector<std::string>& lines) {
        std::vector<std::string> log = LogTexts();
        for (std::string& line : log) {
            while (line.ends_with(' ')) {
                line.pop_back();
            }
        }
        auto at = log.begin();
        for (const std::string& line : lines) {
            at = std::find(at, log.end(), line);
            ASSERT_NE(at, log.end()) << line << " in " << testing::PrintToString(log);
        }
    }

    void ExpectNoSecretInLog(const std::string& password) {
        EXPECT_EQ(ReadWholeFile(m_pSettings->m_strLogFilename).find(password), std::string::npos);
    }

    CDovecotServer m_server;
};

TEST_P(DovecotSignInTest, SignsInByTheMechanism) {
    const SSignInCase& c = GetParam();
    const std::string password = c.bLongPassword ? LONG_PASSWORD : m_server.Password();
    StartServer(c.serverMechanisms, c.security, password);
    m_pSettings->m_strAuthentication = c.authentication;
    ASSERT_EQ(SignIn(), 1) << testing::PrintToString(m_events.Events()) << "\n"
                           << testing::PrintToString(LogTexts()) << "\n"
                           << m_server.Log();
    ExpectLogInOrder(c.expectedLog);
    ExpectNoSecretInLog(password);
}

INSTANTIATE_TEST_SUITE_P(
    Mechanisms, DovecotSignInTest,
    testing::Values(
        // Without "plain" Dovecot refuses USER and PASS: only the mechanism can sign in.
        SSignInCase{"AutoScramSha256",
                    "scram-sha-256",
                    "auto",
                    SECURITY_TLS,
                    false,
                    {"CAPA", "AUTH SCRAM-SHA-256 ********", "********", "STAT"}},
        SSignInCase{"AutoCramMd5",
                    "cram-md5",
                    "auto",
                    SECURITY_STLS,
                    false,
                    {"STLS", "CAPA", "AUTH CRAM-MD5", "********", "STAT"}},
        SSignInCase{"ScramSha1ByName",
                    "scram-sha-1 plain",
                    "scram-sha-1",
                    SECURITY_TLS,
                    false,
                    {"AUTH SCRAM-SHA-1 ********", "STAT"}},
        SSignInCase{"AutoApop",
                    "apop",
                    "auto",
                    SECURITY_TLS,
                    false,
                    {"CAPA", "APOP larkbell ********", "STAT"}},
        SSignInCase{"PlainWithInitialResponse",
                    "plain",
                    "plain",
                    SECURITY_TLS,
                    false,
                    {"AUTH PLAIN ********", "STAT"}},
        SSignInCase{"PlainOnTheNextLine",
                    "plain",
                    "plain",
                    SECURITY_TLS,
                    true,
                    {"AUTH PLAIN", "********", "STAT"}},
        SSignInCase{"Login",
                    "login",
                    "login",
                    SECURITY_TLS,
                    false,
                    {"AUTH LOGIN", "********", "********", "STAT"}},
        SSignInCase{"AutoUserPass",
                    "plain login",
                    "auto",
                    SECURITY_TLS,
                    false,
                    {"CAPA", "USER larkbell", "PASS ********", "STAT"}}),
    CaseName());

class DovecotRefusedSignInTest : public DovecotSignInTest {};

TEST_F(DovecotRefusedSignInTest, AWrongPasswordIsRefusedWithTheServersWords) {
    StartServer("scram-sha-256", SECURITY_TLS, m_server.Password());
    m_pSettings->m_strPassword = "not-the-password";
    EXPECT_EQ(SignIn(), -1);
    EXPECT_THAT(m_events.Events(), Contains(ShownError(IDS_ERR_PASS_REFUSED)));
    const CPopSession::SErrorDetail detail = m_pSession->LastErrorDetail();
    EXPECT_EQ(detail.id, IDS_ERR_PASS_REFUSED);
    EXPECT_EQ(detail.eRefusal, ESignInRefusal::CREDENTIALS);
    EXPECT_EQ(detail.strText, "-ERR [AUTH] Authentication failed.");
    ExpectNoSecretInLog("not-the-password");
}

TEST_F(DovecotRefusedSignInTest, ThePasswordCommandGivesThePassword) {
    StartServer("cram-md5", SECURITY_TLS, m_server.Password());
    m_pSettings->m_strPassword.clear();
    m_pSettings->m_strPasswordCommand = "printf '%s\\n' '" + m_server.Password() + "'";
    EXPECT_EQ(SignIn(), 1) << testing::PrintToString(m_events.Events());
    ExpectLogInOrder({"AUTH CRAM-MD5", "********", "STAT"});
}

}  // namespace
