// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's online accounts as a login token source, against a stand-in of GNOME Online
// Accounts (python3-dbusmock, goa_template.py) on a private bus.
#include "mail/online_accounts.h"

#include <gtest/gtest.h>

#include <QDBusMessage>
#include <QDBusReply>

#include "mail/oauth_token_sources.h"
#include "settings/memory_profile_store.h"
#include "settings/password_cipher.h"
#include "settings/settings.h"
#include "support/private_system_bus.h"

namespace {

// Checks how COnlineAccountsSource finds a login token among the accounts of a D-Bus service. The
// fixture starts a private bus with a mock of the service, and tests add accounts to it by method
// call before they ask. HasSignIn says whether an account fits the request, and Fetch gets its
// token. The statuses keep two outcomes apart: NONE where no account applies, FAILED where one
// does but yields no token.
constexpr const char* ADDRESS = "Larkbell.Tester@gmail.com";

class OnlineAccountsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_bus.StartTemplate(LARKBELL_TEST_SUPPORT_DIR "/goa_template.py",
                                        QStringLiteral("org.gnome.OnlineAccounts")));
    }

    // Accounts are added through the mock's own control interface. The values must be streamed in
    // the order the template's method expects, four strings and then the flag.
    void AddAccount(const char* id, const char* address, const char* token, bool bMailDisabled) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.gnome.OnlineAccounts"), QStringLiteral("/org/gnome/OnlineAccounts"),
            QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("AddGoaAccount"));
        call << QString::fromLatin1(id) << QStringLiteral("google") << QString::fromLatin1(address)
             << QString::fromLatin1(token) << bMailDisabled;
        // Waits up to 10 s for the reply, so the account exists by the time the source asks.
        const QDBusMessage reply = m_bus.Connection().call(call, QDBus::Block, 10000);
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    }

    // Asks for a token unless bToken is false, which stands for a login by password. pCancel
    // points into the fixture, so a request must not outlive it.
    SSignInRequest Request(const std::string& user, bool bToken = true) const {
        SSignInRequest request;
        request.strServer = "pop.gmail.com";
        request.strUser = user;
        request.nPort = 995;
        request.bAccessToken = bToken;
        request.pCancel = &m_cancel;
        return request;
    }

    CPrivateSystemBus m_bus;
    CMemoryProfileStore m_store;
    CPasswordCipher m_cipher{"T23epD8pPFImK330efTfHTDnb0W="};
    CSettings m_settings{m_store, m_cipher, 0};
    std::atomic<bool> m_cancel{false};
};

TEST_F(OnlineAccountsTest, TheAccountWithTheUsersAddressGivesItsToken) {
    AddAccount("account_1", ADDRESS, "ya29.goa-token", false);
    COnlineAccountsSource source(m_bus.Address());
    // The address as the user typed it, in other case.
    const SSignInRequest request = Request("larkbell.tester@GMAIL.com");
    EXPECT_TRUE(source.HasSignIn(m_settings, request));
    const SAccessToken token = source.Fetch(m_settings, request);
    EXPECT_EQ(token.status, EAccessTokenStatus::OK) << token.strProblem;
    EXPECT_EQ(token.strSecret, "ya29.goa-token");
    // A password is never taken from there.
    EXPECT_EQ(source.Fetch(m_settings, Request(ADDRESS, false)).status, EAccessTokenStatus::NONE);
}

TEST_F(OnlineAccountsTest, OtherAddressesAndAccountsWithoutMailGiveNothing) {
    AddAccount("account_1", "someone.else@gmail.com", "ya29.other", false);
    // The right address with mail switched off, next to a wrong address with mail on: each account
    // fails on one condition alone.
    AddAccount("account_2", ADDRESS, "ya29.mail-off", true);
    COnlineAccountsSource source(m_bus.Address());
    EXPECT_FALSE(source.HasSignIn(m_settings, Request(ADDRESS)));
    EXPECT_EQ(source.Fetch(m_settings, Request(ADDRESS)).status, EAccessTokenStatus::NONE);
    // The part before the @ is not enough to match an account.
    EXPECT_EQ(source.Fetch(m_settings, Request("larkbell.tester")).status,
              EAccessTokenStatus::NONE);
}

TEST_F(OnlineAccountsTest, AnAccountThatNeedsAttentionFailsWithTheServicesWords) {
    // The empty token makes the mock's account fail when its token is asked for. The account does
    // match, so the result is FAILED with a reason and not NONE.
    AddAccount("account_1", ADDRESS, "", false);
    COnlineAccountsSource source(m_bus.Address());
    const SAccessToken token = source.Fetch(m_settings, Request(ADDRESS));
    EXPECT_EQ(token.status, EAccessTokenStatus::FAILED);
    EXPECT_NE(token.strProblem.find("The account needs attention"), std::string::npos)
        << token.strProblem;
}

TEST_F(OnlineAccountsTest, WhereTheServiceDoesNotRunNothingIsAsked) {
    // A second bus, running but without the service, since the fixture's own bus already has it.
    // An absent service counts as no account, not as a failure.
    CPrivateSystemBus empty;
    ASSERT_TRUE(empty.IsRunning());
    COnlineAccountsSource source(empty.Address());
    EXPECT_FALSE(source.HasSignIn(m_settings, Request(ADDRESS)));
    EXPECT_EQ(source.Fetch(m_settings, Request(ADDRESS)).status, EAccessTokenStatus::NONE);
    // Without a session bus at all the module is not even opened.
    COnlineAccountsSource none{std::string()};
    EXPECT_FALSE(none.HasSignIn(m_settings, Request(ADDRESS)));
    EXPECT_EQ(none.Fetch(m_settings, Request(ADDRESS)).status, EAccessTokenStatus::NONE);
}

}  // namespace
