// SPDX-License-Identifier: GPL-3.0-or-later
// Reaching the server: every address of its name in turn, and the time limit on the
// connection and on every answer.
#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "mail/host_lookup.h"
#include "mail/pop_session.h"
#include "pop_session_fixture.h"
#include "res/string_ids.h"

namespace {

using testing::HasSubstr;
using testing::IsEmpty;

SHostAddress Loopback(int family) {
    SHostAddress host;
    if (family == AF_INET6) {
        auto& address = reinterpret_cast<sockaddr_in6&>(host.address);
        address.sin6_family = AF_INET6;
        address.sin6_addr = in6addr_loopback;
        host.length = sizeof address;
    } else {
        auto& address = reinterpret_cast<sockaddr_in&>(host.address);
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        host.length = sizeof address;
    }
    host.family = family;
    return host;
}

// A listener on [::1] at `port` whose queue is full, so that the kernel leaves further
// connection requests unanswered (or, where it refuses them, refuses them): an IPv6 address
// of the server that does not answer.
class CSilentIpv6Port {
public:
    explicit CSilentIpv6Port(std::uint16_t port) {
        m_nListener = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_addr = in6addr_loopback;
        address.sin6_port = htons(port);
        const int one = 1;
        ::setsockopt(m_nListener, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one);
        if (::bind(m_nListener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_nListener, 0) != 0) {
            return;
        }
        m_bListening = true;
        // The one connection the queue holds.
        m_nFiller = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ::connect(m_nFiller, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    ~CSilentIpv6Port() {
        if (m_nFiller >= 0) {
            ::close(m_nFiller);
        }
        if (m_nListener >= 0) {
            ::close(m_nListener);
        }
    }
    CSilentIpv6Port(const CSilentIpv6Port&) = delete;
    CSilentIpv6Port& operator=(const CSilentIpv6Port&) = delete;

    bool Listening() const { return m_bListening; }

private:
    int m_nListener = -1;
    int m_nFiller = -1;
    bool m_bListening = false;
};

class PopConnectTest : public PopSessionTest {
protected:
    ~PopConnectTest() override { SetHostResolver({}); }

    // The server's name resolves, through the test's resolver, to `addresses` in this order.
    void NameResolvesTo(std::vector<SHostAddress> addresses) {
        SetHostResolver([addresses](const std::string& name, std::vector<SHostAddress>& found) {
            if (name != "mail.example.test") {
                return HOST_ERROR_NOT_FOUND;
            }
            found = addresses;
            return std::uint16_t{0};
        });
        m_pSettings->m_strServerName = "mail.example.test";
        const std::size_t before = m_events.Events().size();
        ASSERT_NE(m_pSession->StartLookup(m_loop, m_hMainWnd), 0u);
        m_loop.PumpUntil([&] { return ResolvedHostAddresses().size() == addresses.size(); });
        EXPECT_EQ(m_events.Events().size(), before);
    }
};

// IPv6 first, where nothing answers (or the connection is refused), and the server on IPv4.
TEST_F(PopConnectTest, AnIpv6AddressThatDoesNotAnswerGivesWayToTheIpv4One) {
    CScriptedPopPeer peer(std::vector{ServerSays("+OK ready\r\n")} + LoginScript() + QuitScript());
    UsePeer(peer);
    CSilentIpv6Port silent(peer.Port());
    NameResolvesTo({Loopback(AF_INET6), Loopback(AF_INET)});
    EXPECT_EQ(Conversation([] { return 0; }), 0);
    EXPECT_THAT(peer.Finish(), IsEmpty());
    EXPECT_THAT(m_events.Events(), testing::ElementsAre("FinishTransfer(0,2)"));
}

TEST_F(PopConnectTest, WhenNoAddressConnectsTheErrorNamesTheServer) {
    CPeerPort closed;  // listening, never accepting: its port on [::1] and a closed one
    const std::uint16_t port = closed.Port();
    m_pSettings->m_nPort = port;
    NameResolvesTo({Loopback(AF_INET6)});
    m_pSettings->m_nTimeout = 1;
    CSilentIpv6Port silent(port);
    EXPECT_EQ(Conversation([] { return 0; }), -1);
    const CPopSession::SErrorDetail detail = m_pSession->LastErrorDetail();
    EXPECT_EQ(detail.id, static_cast<UINT>(IDS_ERR_CONNECT));
    EXPECT_THAT(detail.strText, HasSubstr("mail.example.test port " + std::to_string(port)));
}

// A server that accepts and then says nothing: the greeting's wait ends at the time limit.
TEST_F(PopConnectTest, ASilentServerEndsAtTheTimeLimitNamingWhatDidNotAnswer) {
    m_pSettings->m_nTimeout = 1;
    CScriptedPopPeer peer({PauseUntilReleased(), ClientSends("QUIT"), ClientCloses()});
    UsePeer(peer);
    EXPECT_EQ(Conversation([] { return 0; }), -1);
    peer.Release();
    EXPECT_THAT(peer.Finish(), IsEmpty());
    const CPopSession::SErrorDetail detail = m_pSession->LastErrorDetail();
    EXPECT_EQ(detail.id, static_cast<UINT>(IDS_ERR_CONNECT));
    EXPECT_EQ(detail.strText,
              "127.0.0.1 port " + std::to_string(peer.Port()) + " did not answer within 1 seconds");
    const std::vector<std::string> log = LogTexts();
    EXPECT_NE(std::find(log.begin(), log.end(), detail.strText), log.end());
    EXPECT_THAT(m_events.Events(), testing::Contains(ShownError(IDS_ERR_CONNECT)));
}

// The limit holds for every answer, not only the first.
TEST_F(PopConnectTest, AServerThatStopsAnsweringMidwayEndsAtTheTimeLimit) {
    m_pSettings->m_nTimeout = 1;
    CScriptedPopPeer peer(std::vector{ServerSays("+OK ready\r\n")} + CapaRefused() +
                          std::vector{ClientSends("USER bob"), ServerSays("+OK\r\n"),
                                      ClientSends(std::string("PASS ") + TEST_PASSWORD),
                                      PauseUntilReleased(), ClientSends("QUIT"), ClientCloses()});
    UsePeer(peer);
    EXPECT_EQ(Conversation([] { return 0; }), -1);
    peer.Release();
    EXPECT_THAT(peer.Finish(), IsEmpty());
    EXPECT_THAT(m_pSession->LastErrorDetail().strText,
                HasSubstr("did not answer within 1 seconds"));
}

// A USER that is not answered is not sent again: the time limit holds for the whole login.
TEST_F(PopConnectTest, AnUnansweredUserIsNotSentAgain) {
    m_pSettings->m_nTimeout = 1;
    CScriptedPopPeer peer(std::vector{ServerSays("+OK ready\r\n")} + CapaRefused() +
                          std::vector{ClientSends("USER bob"), PauseUntilReleased(),
                                      ClientSends("QUIT"), ClientCloses()});
    UsePeer(peer);
    EXPECT_EQ(Conversation([] { return 0; }), -1);
    peer.Release();
    EXPECT_THAT(peer.Finish(), IsEmpty());
    EXPECT_THAT(m_pSession->LastErrorDetail().strText,
                HasSubstr("did not answer within 1 seconds"));
}

}  // namespace
