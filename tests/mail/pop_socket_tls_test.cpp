// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <openssl/err.h>
#include <openssl/ssl.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "loopback_peer.h"
#include "mail/pop_socket.h"
#include "support/temp_dir.h"
#include "support/test_certificates.h"

namespace {

// Runs CPopSocket against an OpenSSL server on a loopback connection and checks the handshake,
// certificate checks, reading, closing and cancelling. The PopSocketTlsTest fixture makes a
// certificate authority, writes its certificate to a temporary file for the client to trust, and
// keeps a server context issued by it. A test gives CLoopbackPeer a function that usually calls
// AcceptTls, talks and then reads until the client closes, while the test body connects, calls
// StartTls and uses Receive and Send. Values the peer function stores in captured variables are
// read only after peer.Join().
struct SSslDeleter {
    void operator()(SSL* ssl) const { SSL_free(ssl); }
};
using SslPtr = std::unique_ptr<SSL, SSslDeleter>;

// The server side of a TLS connection on a blocking socket; nullptr when the handshake
// failed (the client refused the certificate).
SslPtr AcceptTls(SSL_CTX* context, int fd) {
    // SSL_set_fd does not hand over the descriptor: freeing the SSL leaves fd open. That lets a
    // peer function go on reading the raw connection after a failed handshake.
    SslPtr ssl(SSL_new(context));
    SSL_set_fd(ssl.get(), fd);
    if (SSL_accept(ssl.get()) != 1) {
        // OpenSSL keeps its error queue per thread, and an entry left there could be taken for the
        // result of a later call on this thread.
        ERR_clear_error();
        return nullptr;
    }
    return ssl;
}

bool SslSendAll(SSL* ssl, const std::string& text) {
    // On a blocking socket, and without partial writes enabled, SSL_write returns after the whole
    // text is written, so one call is enough even when the text spans many records.
    return SSL_write(ssl, text.data(), static_cast<int>(text.size())) ==
           static_cast<int>(text.size());
}

std::string SslReadUntilClosed(SSL* ssl) {
    std::string text;
    char buffer[4096];
    int n = 0;
    // Ends on a close_notify, a bare close or an error alike, since all give a result of zero or
    // less. Until then it blocks, which also keeps the server's end open while the client is being
    // tested.
    while ((n = SSL_read(ssl, buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ERR_clear_error();
    return text;
}

// An empty result stands for both a close (0) and a failure (-1). Tests that must tell them apart
// call Receive directly.
std::string ReceiveOnce(CPopSocket& socket, int capacity = 256) {
    std::string buffer(static_cast<std::size_t>(capacity), '\0');
    const int n = socket.Receive(buffer.data(), capacity);
    return n > 0 ? buffer.substr(0, static_cast<std::size_t>(n)) : std::string();
}

class PopSocketTlsTest : public testing::Test {
protected:
    // Members are initialised in declaration order before this body runs, so the directory, the
    // path inside it and the authority are ready here. m_caFile must stay declared after m_dir,
    // from which it is built.
    PopSocketTlsTest() {
        m_authority.WriteCertificate(m_caFile);
        m_pServerContext = m_authority.Issue().MakeServerContext();
    }

    bool ConnectTo(CPopSocket& socket, const CLoopbackPeer& peer) {
        return socket.Create(peer.Address()->sa_family) &&
               socket.Connect(peer.Address(), peer.AddressLength());
    }

    STlsSettings Trusting(const std::string& host) const { return {host, m_caFile.string()}; }

    CTempDir m_dir;
    std::filesystem::path m_caFile = m_dir / "ca.pem";
    CTestCertificateAuthority m_authority;
    SslContextPtr m_pServerContext;
};

class PopSocketTlsHostTest : public PopSocketTlsTest,
                             public testing::WithParamInterface<const char*> {};

TEST_P(PopSocketTlsHostTest, VerifiedHandshakeCarriesTheConversation) {
    std::string received;
    CLoopbackPeer peer(AF_INET, [&](int fd) {
        SslPtr ssl = AcceptTls(m_pServerContext.get(), fd);
        if (ssl) {
            SslSendAll(ssl.get(), "+OK secure\r\n");
            received = SslReadUntilClosed(ssl.get());
        }
    });
    {
        // The inner block destroys the socket before peer.Join(). The peer function reads until
        // the client closes, so joining with the socket still open would wait on a peer that is
        // itself waiting.
        CPopSocket socket;
        ASSERT_TRUE(ConnectTo(socket, peer));
        ASSERT_TRUE(socket.StartTls(Trusting(GetParam()))) << socket.TlsError();
        EXPECT_EQ(socket.TlsError(), "");
        EXPECT_EQ(ReceiveOnce(socket), "+OK secure\r\n");
        EXPECT_EQ(socket.Send("QUIT\r\n", 6), 6);
    }
    peer.Join();
    EXPECT_EQ(received, "QUIT\r\n");
}

// Both hosts are checked against a certificate issued with default options, which therefore has to
// match a DNS name as well as an IP address.
INSTANTIATE_TEST_SUITE_P(Names, PopSocketTlsHostTest, testing::Values("localhost", "127.0.0.1"),
                         [](const auto& caseInfo) {
                             return std::string(caseInfo.param) == "localhost" ? "Name" : "Address";
                         });

// One way for verification to fail. The host is what the client expects, the two flags choose the
// server's certificate, and reason is OpenSSL's own wording, searched for as a part of TlsError().
struct SRefusal {
    const char* name;
    const char* host;
    bool bOtherAuthority;
    bool bExpired;
    const char* reason;
};

class PopSocketTlsRefusalTest : public PopSocketTlsTest,
                                public testing::WithParamInterface<SRefusal> {};

TEST_P(PopSocketTlsRefusalTest, RefusesTheServerAndSendsNothingMore) {
    const SRefusal& refusal = GetParam();
    SServerCertificateOptions options;
    if (refusal.bExpired) {
        // Valid from 30 days ago until yesterday, so only the dates are wrong.
        options.nValidFromDays = -30;
        options.nValidToDays = -1;
    }
    CTestCertificateAuthority other("Somebody Else's CA");
    // The client goes on trusting the file written from m_authority, so a certificate issued by
    // the other authority has no issuer it can find.
    SslContextPtr context =
        (refusal.bOtherAuthority ? other : m_authority).Issue(options).MakeServerContext();
    std::string afterHandshake;
    // Starts as true so that the final check passes only if the peer function ran and saw its
    // handshake fail.
    bool bHandshake = true;
    CLoopbackPeer peer(AF_INET, [&](int fd) {
        bHandshake = AcceptTls(context.get(), fd) != nullptr;
        // Reads the raw connection after the SSL is gone, so a password sent in plain text after
        // the refusal would show up here.
        afterHandshake = ReadUntilClosed(fd);
    });
    {
        CPopSocket socket;
        ASSERT_TRUE(ConnectTo(socket, peer));
        EXPECT_FALSE(socket.StartTls(Trusting(refusal.host)));
        EXPECT_NE(socket.TlsError().find(refusal.reason), std::string::npos) << socket.TlsError();
        // A refused handshake must leave the socket unusable in both directions, with no falling
        // back to plain text.
        EXPECT_EQ(socket.Send("PASS secret\r\n", 13), -1);
        char buffer[8];
        EXPECT_EQ(socket.Receive(buffer, sizeof buffer), -1);
    }
    peer.Join();
    EXPECT_FALSE(bHandshake);
    EXPECT_EQ(afterHandshake.find("PASS"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Certificates, PopSocketTlsRefusalTest,
    testing::Values(SRefusal{"OtherHost", "mail.example.org", false, false, "hostname mismatch"},
                    SRefusal{"OtherAddress", "127.0.0.2", false, false, "IP address mismatch"},
                    SRefusal{"Untrusted", "localhost", true, false,
                             "unable to get local issuer certificate"},
                    SRefusal{"Expired", "localhost", false, true, "certificate has expired"}),
    [](const auto& caseInfo) { return caseInfo.param.name; });

TEST_F(PopSocketTlsTest, SystemStoreDoesNotTrustTheTestAuthority) {
    CLoopbackPeer peer(AF_INET, [&](int fd) {
        AcceptTls(m_pServerContext.get(), fd);
        ReadUntilClosed(fd);
    });
    CPopSocket socket;
    ASSERT_TRUE(ConnectTo(socket, peer));
    EXPECT_FALSE(socket.StartTls({"localhost", ""}));
    EXPECT_NE(socket.TlsError().find("certificate verify failed"), std::string::npos)
        << socket.TlsError();
}

TEST_F(PopSocketTlsTest, UnreadableCaFileIsReported) {
    CLoopbackPeer peer(AF_INET, [&](int fd) { ReadUntilClosed(fd); });
    CPopSocket socket;
    ASSERT_TRUE(ConnectTo(socket, peer));
    // The peer never answers a handshake, so the failure has to come from loading the file. The
    // message must name that file.
    EXPECT_FALSE(socket.StartTls({"localhost", (m_dir / "missing.pem").string()}));
    EXPECT_NE(socket.TlsError().find("missing.pem"), std::string::npos) << socket.TlsError();
}

TEST_F(PopSocketTlsTest, PlainTextPeerFailsTheHandshake) {
    CLoopbackPeer peer(AF_INET, [&](int fd) {
        SendAll(fd, "+OK POP3 server ready, no TLS here\r\n");
        ReadUntilClosed(fd);
    });
    CPopSocket socket;
    ASSERT_TRUE(ConnectTo(socket, peer));
    EXPECT_FALSE(socket.StartTls(Trusting("localhost")));
    EXPECT_FALSE(socket.TlsError().empty());
}

TEST_F(PopSocketTlsTest, DecryptedBytesAreDeliveredWithoutWaiting) {
    const std::string reply = "+OK 2 messages (320 octets)\r\n";
    CLoopbackPeer peer(AF_INET, [&](int fd) {
        SslPtr ssl = AcceptTls(m_pServerContext.get(), fd);
        if (ssl) {
            SslSendAll(ssl.get(), reply);  // one record, then silence
            SslReadUntilClosed(ssl.get());
        }
    });
    CPopSocket socket;
    ASSERT_TRUE(ConnectTo(socket, peer));
    ASSERT_TRUE(socket.StartTls(Trusting("localhost"))) << socket.TlsError();
    std::string received;
    // The 29-byte reply travels in one record, so reading the first 4 bytes already decrypts the
    // rest and the connection then stays silent. A Receive that waited for the descriptor before
    // looking at the decrypted bytes would hang here.
    while (received.size() < reply.size()) {
        const std::string piece = ReceiveOnce(socket, 4);
        // Without this stop, a close or failure would keep returning empty pieces and the loop
        // would never end.
        ASSERT_FALSE(piece.empty());
        received += piece;
    }
    EXPECT_EQ(received, reply);
}

// Records of the largest size, taken in the session's pieces: every byte once, in order.
TEST_F(PopSocketTlsTest, LongReplyInSmallPiecesArrivesWhole) {
    // 307245 bytes. A TLS record carries at most 16384, so this takes at least 19 records.
    std::string payload(300 * 1024 + 45, '\0');
    for (std::size_t i = 0; i < payload.size(); ++i) {
        // The i / 4096 term shifts the letters at each 4096-byte boundary, so a lost or repeated
        // block is easier to notice. At i = 4096 the sum is 28673, which gives 21 and 'v'; without
        // the term it would be 'u'.
        payload[i] = static_cast<char>('a' + (i * 7 + i / 4096) % 26);
    }
    CLoopbackPeer peer(AF_INET, [&](int fd) {
        SslPtr ssl = AcceptTls(m_pServerContext.get(), fd);
        if (ssl) {
            SslSendAll(ssl.get(), payload);
            SSL_shutdown(ssl.get());
        }
    });
    CPopSocket socket;
    ASSERT_TRUE(ConnectTo(socket, peer));
    ASSERT_TRUE(socket.StartTls(Trusting("localhost"))) << socket.TlsError();
    std::string received;
    for (std::string piece; !(piece = ReceiveOnce(socket, 256)).empty();) {
        received += piece;
    }
    EXPECT_TRUE(received == payload) << "received " << received.size() << " bytes";
}

// The STLS answer and a forged line behind it in one packet: the caller takes the answer, and
// the line must be neither fed to the handshake nor handed out as if the server had sent it
// over TLS.
TEST_F(PopSocketTlsTest, PlainTextReadAheadIsDroppedAtTheHandshake) {
    const std::string answer = "+OK Begin TLS\r\n";
    std::string received;
    CLoopbackPeer peer(AF_INET, [&](int fd) {
        SendAll(fd, answer + "-ERR injected\r\n");
        SslPtr ssl = AcceptTls(m_pServerContext.get(), fd);
        if (ssl) {
            SslSendAll(ssl.get(), "+OK secure\r\n");
            received = SslReadUntilClosed(ssl.get());
        }
    });
    {
        CPopSocket socket;
        ASSERT_TRUE(ConnectTo(socket, peer));
        // The capacity is exactly the answer's 15 bytes, so the injected line stays behind, unread
        // by the caller, when StartTls begins.
        EXPECT_EQ(ReceiveOnce(socket, static_cast<int>(answer.size())), answer);
        ASSERT_TRUE(socket.StartTls(Trusting("localhost"))) << socket.TlsError();
        EXPECT_EQ(ReceiveOnce(socket), "+OK secure\r\n");
        EXPECT_EQ(socket.Send("QUIT\r\n", 6), 6);
    }
    peer.Join();
    EXPECT_EQ(received, "QUIT\r\n");
}

class PopSocketTlsCloseTest : public PopSocketTlsTest, public testing::WithParamInterface<bool> {};

TEST_P(PopSocketTlsCloseTest, PeerCloseGivesZero) {
    const bool bCloseNotify = GetParam();
    CLoopbackPeer peer(AF_INET, [&](int fd) {
        SslPtr ssl = AcceptTls(m_pServerContext.get(), fd);
        if (ssl) {
            SslSendAll(ssl.get(), "+OK bye\r\n");
            // Without the close_notify the client sees the connection end with no TLS goodbye,
            // which OpenSSL reports as a failed read. The socket must still turn that into 0, and
            // repeat it on the next call.
            if (bCloseNotify) {
                SSL_shutdown(ssl.get());
            }
        }
    });
    CPopSocket socket;
    ASSERT_TRUE(ConnectTo(socket, peer));
    ASSERT_TRUE(socket.StartTls(Trusting("localhost"))) << socket.TlsError();
    EXPECT_EQ(ReceiveOnce(socket), "+OK bye\r\n");
    peer.Join();
    char buffer[8];
    EXPECT_EQ(socket.Receive(buffer, sizeof buffer), 0);
    EXPECT_EQ(socket.Receive(buffer, sizeof buffer), 0);
}

INSTANTIATE_TEST_SUITE_P(Closes, PopSocketTlsCloseTest, testing::Bool(), [](const auto& caseInfo) {
    return caseInfo.param ? "WithCloseNotify" : "WithoutCloseNotify";
});

class PopSocketTlsCancelTest : public PopSocketTlsTest, public testing::WithParamInterface<bool> {};

// A silent server, during the handshake or after it: the cancel ends the wait at once.
TEST_P(PopSocketTlsCancelTest, CancelEndsTheWait) {
    const bool bDuringHandshake = GetParam();
    CLoopbackPeer peer(AF_INET, [&](int fd) {
        // Takes in the client's opening handshake bytes but never replies, which leaves StartTls
        // waiting.
        if (bDuringHandshake) {
            ReadUntilClosed(fd);
            return;
        }
        SslPtr ssl = AcceptTls(m_pServerContext.get(), fd);
        if (ssl) {
            SslReadUntilClosed(ssl.get());
        }
    });
    CPopSocket socket;
    ASSERT_TRUE(ConnectTo(socket, peer));
    // For the read phase the handshake is finished before any cancel is sent, so only Receive can
    // be interrupted.
    if (!bDuringHandshake) {
        ASSERT_TRUE(socket.StartTls(Trusting("localhost"))) << socket.TlsError();
    }
    std::atomic<bool> bDone{false};
    bool bOk = true;
    int error = 0;
    std::thread caller([&] {
        char buffer[16];
        bOk = bDuringHandshake ? socket.StartTls(Trusting("localhost"))
                               : socket.Receive(buffer, sizeof buffer) > 0;
        // Taken on the calling thread right after the call, before anything else can change the
        // last error. bDone is set last, and the results are read only after the join.
        error = PopSocketLastError();
        bDone = true;
    });
    // Cancels repeatedly because one sent before the other thread has begun to wait may have no
    // effect.
    while (!bDone) {
        socket.CancelBlockingCall();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    caller.join();
    EXPECT_FALSE(bOk);
    EXPECT_EQ(error, SOCKET_ERROR_INTERRUPTED);
}

INSTANTIATE_TEST_SUITE_P(Phases, PopSocketTlsCancelTest, testing::Bool(), [](const auto& caseInfo) {
    return caseInfo.param ? "Handshake" : "Read";
});

}  // namespace
