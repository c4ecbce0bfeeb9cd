// SPDX-License-Identifier: GPL-3.0-or-later
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>

#include <memory>
#include <string>

#include "mail/pop_socket.h"
#include "support/dovecot_server.h"
#include "support/missing_tool.h"

namespace {

// Talks POP3 to a real Dovecot on the loopback address through a bare CPopSocket, without a
// session on top, so connecting, the TLS handshake and raw sends and receives are tried by
// themselves. A test connects, reads the greeting and then lets ExpectMailbox sign in, count the
// mail and quit. Where the handshake falls in that order depends on the port: before the greeting
// on the TLS port, after an accepted STLS on the plain one.
class DovecotTransportTest : public testing::Test {
protected:
    void SetUp() override {
        LARKBELL_NEEDS_TOOL(!CDovecotServer::Binary().empty(), "dovecot", "dovecot-pop3d");
        m_pServer = std::make_unique<CDovecotServer>();
        m_pServer->AddMessage("From: a@example.org\nSubject: one\n\nfirst body\n");
        std::string error;
        ASSERT_TRUE(m_pServer->Start(error)) << error;
    }

    bool ConnectTo(CPopSocket& socket, std::uint16_t port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return socket.Create(AF_INET) &&
               socket.Connect(reinterpret_cast<sockaddr*>(&address), sizeof address);
    }

    // One reply line (the server answers each command with one here).
    static std::string Line(CPopSocket& socket) {
        std::string line;
        char buffer[256];
        // A reply may arrive in pieces, so reading goes on until a line end is in the text. A
        // close or an error ends the loop with a marker; with nothing received before it, the
        // result fails the callers' "+OK" checks.
        while (line.find("\r\n") == std::string::npos) {
            const int n = socket.Receive(buffer, sizeof buffer);
            if (n <= 0) {
                return line + "<closed>";
            }
            line.append(buffer, static_cast<std::size_t>(n));
        }
        return line;
    }

    static std::string Ask(CPopSocket& socket, const std::string& command) {
        const std::string line = command + "\r\n";
        // A short send counts as a failure, since waiting for the answer to half a command could
        // block.
        if (socket.Send(line.data(), static_cast<int>(line.size())) !=
            static_cast<int>(line.size())) {
            return "<send failed>";
        }
        return Line(socket);
    }

    // Logs in and checks the mailbox through the socket as it stands.
    void ExpectMailbox(CPopSocket& socket) {
        EXPECT_EQ(Ask(socket, "USER " + m_pServer->User()).rfind("+OK", 0), 0u);
        EXPECT_EQ(Ask(socket, "PASS " + m_pServer->Password()).rfind("+OK", 0), 0u);
        // The space after the 1 matters: without it a count of 10 would match too. The one message
        // is the one SetUp adds.
        EXPECT_EQ(Ask(socket, "STAT").rfind("+OK 1 ", 0), 0u);
        EXPECT_EQ(Ask(socket, "QUIT").rfind("+OK", 0), 0u);
    }

    // The certificate is checked against this name although ConnectTo dials the numeric address.
    STlsSettings Verified() const { return {"localhost", m_pServer->CaFile().string()}; }

    std::unique_ptr<CDovecotServer> m_pServer;
};

TEST_F(DovecotTransportTest, PlainConversation) {
    CPopSocket socket;
    ASSERT_TRUE(ConnectTo(socket, m_pServer->PlainPort()));
    EXPECT_EQ(Line(socket).rfind("+OK", 0), 0u);
    ExpectMailbox(socket);
}

TEST_F(DovecotTransportTest, StlsUpgradesTheConnection) {
    CPopSocket socket;
    ASSERT_TRUE(ConnectTo(socket, m_pServer->PlainPort()));
    EXPECT_EQ(Line(socket).rfind("+OK", 0), 0u);
    ASSERT_EQ(Ask(socket, "STLS").rfind("+OK", 0), 0u);
    // No greeting is read after this handshake: POP3 sends none after STLS, so a wait for one
    // would hang.
    ASSERT_TRUE(socket.StartTls(Verified())) << socket.TlsError();
    ExpectMailbox(socket);
}

TEST_F(DovecotTransportTest, ImplicitTlsIsVerifiedWithTheTestAuthority) {
    CPopSocket socket;
    ASSERT_TRUE(ConnectTo(socket, m_pServer->TlsPort()));
    ASSERT_TRUE(socket.StartTls(Verified())) << socket.TlsError();
    EXPECT_EQ(Line(socket).rfind("+OK", 0), 0u);
    ExpectMailbox(socket);
}

TEST_F(DovecotTransportTest, ImplicitTlsRefusesAWrongNameOrAnUnknownAuthority) {
    // Each entry spoils one thing only: a wrong name with the right authority, then the right name
    // without the authority's file.
    const STlsSettings refused[] = {{"mail.example.org", m_pServer->CaFile().string()},
                                    {"localhost", ""}};
    for (const STlsSettings& settings : refused) {
        CPopSocket socket;
        ASSERT_TRUE(ConnectTo(socket, m_pServer->TlsPort()));
        EXPECT_FALSE(socket.StartTls(settings)) << settings.strHostName;
        // The error text shows that the check of the certificate ended the handshake, not a lost
        // connection.
        EXPECT_NE(socket.TlsError().find("certificate verify failed"), std::string::npos)
            << socket.TlsError();
    }
}

}  // namespace
