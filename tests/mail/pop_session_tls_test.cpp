// SPDX-License-Identifier: GPL-3.0-or-later
// Conversations over TLS: implicit TLS ("Security" 2) and STLS (1), with a certificate
// authority made for the test and the scripted peer speaking TLS.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "mail/pop_session.h"
#include "pop_session_fixture.h"
#include "res/string_ids.h"
#include "res/string_table.h"
#include "support/test_certificates.h"

namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Not;

// Sent in plain text or inside TLS, depending on whether it stands before or after ServerStartsTls
// in a script.
const std::vector<SPeerStep> GREETING{ServerSays("+OK ready\r\n")};
// Ends the scripts in which the client still has a usable connection. Those with a refused
// certificate leave it out, because no QUIT may follow there.
const std::vector<SPeerStep> QUIT{ClientSends("QUIT"), ClientCloses()};
// The peer's own complaint, as Finish returns it. It is compared word for word, so it has to stay
// the same as the peer's text.
const std::string HANDSHAKE_FAILED = "TLS handshake with the client failed";

// Makes an authority for the test and names its certificate as the CA file in the settings, so the
// session accepts servers issued by m_authority. Members are initialised before the constructor's
// body, so the authority exists when ca.pem is written.
class PopSessionTlsTest : public PopSessionTest {
protected:
    PopSessionTlsTest() {
        m_authority.WriteCertificate(m_dir / "ca.pem");
        m_pSettings->m_strCaFile = (m_dir / "ca.pem").string();
    }

    // Disconnect runs whatever Connect returned, and the result is Connect's count or -1, which
    // the tests compare directly.
    int ConnectAndDisconnect() {
        return OnWorker([this] {
            const int count = m_pSession->Connect();
            m_pSession->Disconnect(count);
            return count;
        });
    }

    // Must stay above m_pGoodServer: members are initialised in the order of their declaration,
    // and the next one issues its certificate from this authority.
    CTestCertificateAuthority m_authority;
    SslContextPtr m_pGoodServer = m_authority.Issue().MakeServerContext();
};

// The handshake step stands before the greeting, so even the server's first line travels
// encrypted. The count 2 comes from LoginScript's default STAT reply.
TEST_F(PopSessionTlsTest, ImplicitTlsFromTheFirstByte) {
    CScriptedPopPeer peer(std::vector{ServerStartsTls()} + GREETING + LoginScript() + QUIT,
                          m_pGoodServer.get());
    UsePeer(peer, SECURITY_TLS);

    EXPECT_EQ(ConnectAndDisconnect(), 2);
    EXPECT_THAT(peer.Finish(), IsEmpty());
    EXPECT_THAT(m_events.Events(), ElementsAre("FinishTransfer(0,2)"));
}

// What the server sends with its STLS answer is dropped: were it read as the answer to USER,
// the client would send USER twice and the script would fail.
TEST_F(PopSessionTlsTest, StlsDropsWhatCameBeforeTheHandshake) {
    // The peer puts both lines into one step ahead of the handshake. LoginScript, which begins
    // with CAPA, comes after it, so the capabilities are asked for over TLS and not before.
    CScriptedPopPeer peer(
        GREETING +
            std::vector{ClientSends("STLS"), ServerSays("+OK Begin TLS\r\n-ERR injected\r\n"),
                        ServerStartsTls()} +
            LoginScript() + QUIT,
        m_pGoodServer.get());
    UsePeer(peer, SECURITY_STLS);

    EXPECT_EQ(ConnectAndDisconnect(), 2);
    EXPECT_THAT(peer.Finish(), IsEmpty());
    const std::vector<std::string> log = LogTexts();
    ASSERT_GE(log.size(), 4u);
    // Both lines sit in one log entry: they were received as one reply to STLS, and neither shows
    // up again later as the answer to another command.
    EXPECT_THAT(std::vector(log.begin() + 1, log.begin() + 4),
                ElementsAre("+OK ready  ", "STLS", "+OK Begin TLS  -ERR injected  "));
}

// The script contains neither USER nor PASS, and the received lines confirm it: once STLS is
// refused, the name and password are not sent. The plain connection itself still works, so QUIT is
// said.
TEST_F(PopSessionTlsTest, StlsRefusedNeverFallsBackToPlainText) {
    CScriptedPopPeer peer(
        GREETING + std::vector{ClientSends("STLS"), ServerSays("-ERR not supported\r\n")} + QUIT);
    UsePeer(peer, SECURITY_STLS);

    EXPECT_EQ(ConnectAndDisconnect(), -1);
    EXPECT_THAT(peer.Finish(), IsEmpty());
    EXPECT_THAT(peer.ReceivedLines(), ElementsAre("STLS", "QUIT"));
    EXPECT_THAT(m_events.Events(), ElementsAre("AskDisconnect(1,0)", "FinishTransfer(1,0)",
                                               ShownError(IDS_ERR_NO_STLS), "FinishTransfer(1,0)"));
}

// One kind of certificate the client must turn down. `options` changes what the certificate says;
// `bOtherAuthority` changes who signs it.
struct SRefusedCertificate {
    const char* name;
    SServerCertificateOptions options;
    bool bOtherAuthority = false;
};

// Test names carry the case's name; gtest need not print the bytes.
void PrintTo(const SRefusedCertificate& param, std::ostream* out) {
    *out << param.name;
}

class PopSessionCertificateTest : public PopSessionTlsTest,
                                  public testing::WithParamInterface<SRefusedCertificate> {
protected:
    // Builds the server side for the current row. The caller owns the context and keeps it in a
    // variable declared before the peer, so it is destroyed after the peer that uses its raw
    // pointer.
    SslContextPtr RefusedServer() {
        const SRefusedCertificate& refused = GetParam();
        if (refused.bOtherAuthority) {
            // This authority is not written to ca.pem, so the session has no reason to trust what
            // it issues, even if host and dates are right.
            CTestCertificateAuthority other("Somebody Else's CA");
            return other.Issue(refused.options).MakeServerContext();
        }
        return m_authority.Issue(refused.options).MakeServerContext();
    }

    // The refusal: the reason last in the log, 20062 shown, nothing more said to that server
    // nor logged as said (no QUIT).
    void ExpectRefused(CScriptedPopPeer& peer) {
        // Unlike in most tests the list must not be empty: exactly one complaint, the broken
        // handshake, shows that the client ended it.
        EXPECT_THAT(peer.Finish(), ElementsAre(HANDSHAKE_FAILED));
        const std::vector<std::string> log = LogTexts();
        ASSERT_GE(log.size(), 2u);
        EXPECT_FALSE(log.back().empty());
        // The log has to hold the particular reason, not a repeat of the general text shown to the
        // user.
        EXPECT_NE(log.back(), LoadString(IDS_ERR_TLS));
        EXPECT_THAT(log, Not(Contains("QUIT")));
        EXPECT_THAT(m_events.Events(), ElementsAre("AskDisconnect(1,0)", "FinishTransfer(1,0)",
                                                   ShownError(IDS_ERR_TLS), "FinishTransfer(1,0)"));
    }
};

TEST_P(PopSessionCertificateTest, IsRefusedWithImplicitTls) {
    const SslContextPtr server = RefusedServer();
    // The script goes on with a full login although the handshake should fail. A client that
    // accepted the certificate could sign in and get 2, and the -1 below would catch it.
    CScriptedPopPeer peer(std::vector{ServerStartsTls()} + GREETING + LoginScript(), server.get());
    UsePeer(peer, SECURITY_TLS);

    EXPECT_EQ(ConnectAndDisconnect(), -1);
    ExpectRefused(peer);
    EXPECT_THAT(peer.ReceivedLines(), IsEmpty());
}

TEST_P(PopSessionCertificateTest, IsRefusedAfterStls) {
    const SslContextPtr server = RefusedServer();
    CScriptedPopPeer peer(
        GREETING + std::vector{ClientSends("STLS"), ServerSays("+OK\r\n"), ServerStartsTls()} +
            LoginScript(),
        server.get());
    UsePeer(peer, SECURITY_STLS);

    EXPECT_EQ(ConnectAndDisconnect(), -1);
    ExpectRefused(peer);
    // STLS went out before the handshake. Any line after it would mean that the client went on
    // talking in spite of the certificate.
    EXPECT_THAT(peer.ReceivedLines(), ElementsAre("STLS"));
}

SServerCertificateOptions OtherHost() {
    SServerCertificateOptions options;
    options.dnsNames = {"mail.example.org"};
    options.ipAddresses = {"192.0.2.1"};
    return options;
}

// Valid from 30 days ago until yesterday. Counting from today keeps the certificate expired, and
// once valid, whenever the test runs.
SServerCertificateOptions Expired() {
    SServerCertificateOptions options;
    options.nValidFromDays = -30;
    options.nValidToDays = -1;
    return options;
}

// One fault per row: the first two are signed by the trusted authority, and the last has default
// options, so a refusal can be put down to that single fault.
INSTANTIATE_TEST_SUITE_P(Certificates, PopSessionCertificateTest,
                         testing::Values(SRefusedCertificate{"ForAnotherHost", OtherHost()},
                                         SRefusedCertificate{"Expired", Expired()},
                                         SRefusedCertificate{"Untrusted", {}, true}),
                         [](const testing::TestParamInfo<SRefusedCertificate>& param) {
                             return param.param.name;
                         });

// The greeting arrives where the client expects a handshake message, which makes the handshake
// fail. The empty list of received lines shows that the client does not go on in plain text.
TEST_F(PopSessionTlsTest, PlainServerIsRefusedWhenTlsIsAsked) {
    CScriptedPopPeer peer(GREETING);
    UsePeer(peer, SECURITY_TLS);

    EXPECT_EQ(ConnectAndDisconnect(), -1);
    EXPECT_THAT(peer.Finish(), IsEmpty());
    EXPECT_THAT(peer.ReceivedLines(), IsEmpty());
    EXPECT_THAT(m_events.Events(), ElementsAre("AskDisconnect(1,0)", "FinishTransfer(1,0)",
                                               ShownError(IDS_ERR_TLS), "FinishTransfer(1,0)"));
}

// The handshake succeeds and the silence starts after it, so this covers a cancel while the
// session waits for a reply through TLS, where the plain test waits on the bare socket.
TEST_F(PopSessionTlsTest, SilentServerOverTlsEndsOnCancel) {
    CScriptedPopPeer peer({ServerStartsTls(), PauseUntilReleased(), ClientCloses()},
                          m_pGoodServer.get());
    UsePeer(peer, SECURITY_TLS);

    EXPECT_EQ(OnWorkerCancelledInPause(peer,
                                       [this] {
                                           const int count = m_pSession->Connect();
                                           m_pSession->Disconnect(count);
                                           return count;
                                       }),
              -1);
    EXPECT_THAT(peer.Finish(), IsEmpty());
    EXPECT_THAT(LogTexts(), ElementsAre("Trying to connect", REPLY_TEXT_CANCELLED));
    EXPECT_THAT(m_events.Events(), ElementsAre("AskDisconnect(1,0)", "FinishTransfer(1,0)"));
}

}  // namespace
