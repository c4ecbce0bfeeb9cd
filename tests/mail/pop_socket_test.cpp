// SPDX-License-Identifier: GPL-3.0-or-later
#include "mail/pop_socket.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "loopback_peer.h"
#include "support/wait_limit.h"

namespace {

// The socket must be created in the family of the peer's address, IPv4 or IPv6; if that fails,
// Connect is not tried.
bool ConnectTo(CPopSocket& socket, const CLoopbackPeer& peer) {
    return socket.Create(peer.Address()->sa_family) &&
           socket.Connect(peer.Address(), peer.AddressLength());
}

// An empty string stands for both 0 (closed) and -1 (error), so tests that must tell them apart
// call Receive themselves.
std::string ReceiveOnce(CPopSocket& socket, int capacity = 256) {
    std::string buffer(static_cast<std::size_t>(capacity), '\0');
    const int n = socket.Receive(buffer.data(), capacity);
    return n > 0 ? buffer.substr(0, static_cast<std::size_t>(n)) : std::string();
}

struct SReceiveResult {
    int nResult = 0;
    int nError = 0;
};

// Runs one Receive on another thread and keeps cancelling it until it returns: the cancel
// must reach the wait whenever it begins.
SReceiveResult ReceiveWhileCancelling(CPopSocket& socket) {
    // Set last, after both fields of the result, and the result is read only after join().
    std::atomic<bool> bDone{false};
    SReceiveResult result;
    std::thread receiver([&] {
        char buffer[16];
        result.nResult = socket.Receive(buffer, sizeof buffer);
        // Read on the receiving thread directly after the call, since the other thread keeps
        // calling into the socket meanwhile.
        result.nError = PopSocketLastError();
        bDone = true;
    });
    while (!bDone) {
        // A cancel that comes before the wait has begun is lost, so a single call could miss it;
        // hence one every millisecond until Receive returns.
        socket.CancelBlockingCall();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    receiver.join();
    return result;
}

TEST(PopSocketTest, ConnectToClosedPortIsRefused) {
    // Bound but not listening: the port stays ours and every connection attempt is reset.
    const int holder = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, so bind picks a free one and getsockname writes it back into the address
    // for the connect below.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&address), length), 0);
    ASSERT_EQ(getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length), 0);

    CPopSocket socket;
    ASSERT_TRUE(socket.Create(AF_INET));
    EXPECT_FALSE(socket.Connect(reinterpret_cast<sockaddr*>(&address), length));
    EXPECT_EQ(PopSocketLastError(), ECONNREFUSED);
    // Held until after the attempt, so that no other program can take the port and start listening
    // on it.
    close(holder);
}

TEST(PopSocketTest, CreateRefusesOtherFamilies) {
    CPopSocket socket;
    // A refused family leaves the object unused: the next Create on it still succeeds.
    EXPECT_FALSE(socket.Create(AF_UNIX));
    EXPECT_TRUE(socket.Create(AF_INET6));
    EXPECT_FALSE(socket.Create(AF_INET6));  // one socket per object
}

class PopSocketFamilyTest : public testing::TestWithParam<int> {};

TEST_P(PopSocketFamilyTest, ConnectsAndTalks) {
    std::string received;
    CLoopbackPeer peer(GetParam(), [&](int fd) {
        SendAll(fd, "+OK ready\r\n");
        received = ReadUntilClosed(fd);
    });
    // A machine may have no IPv6 loopback; that skips the case and does not fail it.
    if (!peer.Listening()) {
        GTEST_SKIP() << "no loopback address of this family here";
    }
    {
        // Leaving this block closes the socket, which ends the peer's ReadUntilClosed. Without it
        // the Join below would wait for ever.
        CPopSocket socket;
        ASSERT_TRUE(ConnectTo(socket, peer));
        EXPECT_EQ(ReceiveOnce(socket), "+OK ready\r\n");
        EXPECT_EQ(socket.Send("QUIT\r\n", 6), 6);
    }
    peer.Join();
    EXPECT_EQ(received, "QUIT\r\n");
}

INSTANTIATE_TEST_SUITE_P(Families, PopSocketFamilyTest, testing::Values(AF_INET, AF_INET6),
                         [](const auto& caseInfo) {
                             return caseInfo.param == AF_INET ? "IPv4" : "IPv6";
                         });

TEST(PopSocketTest, ReceiveReturnsASplitReplyAsItArrives) {
    std::promise<void> firstRead;
    CLoopbackPeer peer(AF_INET, [&](int fd) {
        SendAll(fd, "+OK 2 3");
        // The test goes on at the limit: a test that failed before telling ends all the same.
        firstRead.get_future().wait_for(TEST_WAIT_LIMIT);
        SendAll(fd, "20\r\n");
        ReadUntilClosed(fd);
    });
    CPopSocket socket;
    ASSERT_TRUE(ConnectTo(socket, peer));
    EXPECT_EQ(ReceiveOnce(socket), "+OK 2 3");
    firstRead.set_value();
    EXPECT_EQ(ReceiveOnce(socket), "20\r\n");
}

TEST(PopSocketTest, ReceiveHonoursTheCapacity) {
    CLoopbackPeer peer(AF_INET, [&](int fd) {
        SendAll(fd, "abcdefgh");
        ReadUntilClosed(fd);
    });
    CPopSocket socket;
    ASSERT_TRUE(ConnectTo(socket, peer));
    // Eight bytes sent at once come out as 3, 3 and 2: what does not fit is kept for the next
    // call, and a short rest is returned without waiting to fill the buffer.
    EXPECT_EQ(ReceiveOnce(socket, 3), "abc");
    EXPECT_EQ(ReceiveOnce(socket, 3), "def");
    EXPECT_EQ(ReceiveOnce(socket, 3), "gh");
}

// Two replies in one packet and then silence: the second is handed out without a wait, which
// the cancel flag set in between would have ended; only the next call waits.
TEST(PopSocketTest, BytesReadAheadAreHandedOutWithoutWaiting) {
    CLoopbackPeer peer(AF_INET, [&](int fd) {
        SendAll(fd, "+OK 1 9\r\n+OK 9\r\n");
        ReadUntilClosed(fd);
    });
    std::atomic<bool> bCancel{false};
    CPopSocket socket;
    ASSERT_TRUE(ConnectTo(socket, peer));
    // The socket looks at the flag itself, not at a copy, as the later change to true has to reach
    // it. The flag must therefore outlive its use or be detached with nullptr.
    socket.SetCancelFlag(&bCancel);
    // A capacity of 9 takes exactly the first reply and leaves the 7 bytes of "+OK 9\r\n" unread.
    EXPECT_EQ(ReceiveOnce(socket, 9), "+OK 1 9\r\n");
    bCancel = true;
    EXPECT_EQ(ReceiveOnce(socket, 256), "+OK 9\r\n");
    char buffer[8];
    EXPECT_EQ(socket.Receive(buffer, sizeof buffer), -1);
    EXPECT_EQ(PopSocketLastError(), SOCKET_ERROR_INTERRUPTED);
    socket.SetCancelFlag(nullptr);
}

// The parameter is the capacity given to each Receive.
class PopSocketCloseTest : public testing::TestWithParam<int> {};

// Whatever the caller's pieces, every byte sent before the close comes first, then 0.
TEST_P(PopSocketCloseTest, PeerCloseGivesZeroAfterTheLastByteEveryTime) {
    CLoopbackPeer peer(AF_INET, [&](int fd) { SendAll(fd, "-ERR bye\r\n"); });
    CPopSocket socket;
    ASSERT_TRUE(ConnectTo(socket, peer));
    // The peer is done before the first read, so the data and the close can both be waiting by
    // then.
    peer.Join();
    std::string received;
    // Ends at the first empty piece, be it a close or an error; the direct Receive calls below
    // show that it was the close.
    for (std::string piece; !(piece = ReceiveOnce(socket, GetParam())).empty();) {
        EXPECT_LE(piece.size(), static_cast<std::size_t>(GetParam()));
        received += piece;
    }
    EXPECT_EQ(received, "-ERR bye\r\n");
    char buffer[8];
    EXPECT_EQ(socket.Receive(buffer, sizeof buffer), 0);
    // The end of the stream is lasting: a repeated call gives 0 again. After the socket's own
    // Close the answer is -1 instead.
    EXPECT_EQ(socket.Receive(buffer, sizeof buffer), 0);

    socket.Close();
    EXPECT_EQ(socket.Receive(buffer, sizeof buffer), -1);
    EXPECT_EQ(socket.Send("x", 1), -1);
}

// The reply is 10 bytes long: 1 and 3 split it, 10 fills the buffer exactly so that the close must
// come from a further call, and 256 leaves room to spare.
INSTANTIATE_TEST_SUITE_P(Capacities, PopSocketCloseTest, testing::Values(1, 3, 10, 256),
                         [](const auto& caseInfo) {
                             return "Bytes" + std::to_string(caseInfo.param);
                         });

TEST(PopSocketTest, SilenceLongerThanTheWakeUpPeriodIsWaitedOut) {
    // The periodic wake-up is no time limit: the call goes on waiting for its data.
    CLoopbackPeer peer(AF_INET, [&](int fd) {
        // Must stay longer than the socket's wake-up period, or the test would pass without a
        // wake-up in the middle of the wait.
        std::this_thread::sleep_for(std::chrono::milliseconds(2300));
        SendAll(fd, "+OK slow\r\n");
        ReadUntilClosed(fd);
    });
    CPopSocket socket;
    ASSERT_TRUE(ConnectTo(socket, peer));
    EXPECT_EQ(ReceiveOnce(socket), "+OK slow\r\n");
}

TEST(PopSocketTest, CancelEndsAWaitOnASilentPeer) {
    // Sends nothing and keeps the connection open, so only the cancel can end the Receive.
    CLoopbackPeer peer(AF_INET, [&](int fd) { ReadUntilClosed(fd); });
    CPopSocket socket;
    ASSERT_TRUE(ConnectTo(socket, peer));
    const SReceiveResult result = ReceiveWhileCancelling(socket);
    EXPECT_EQ(result.nResult, -1);
    EXPECT_EQ(result.nError, SOCKET_ERROR_INTERRUPTED);
}

TEST(PopSocketTest, CancelWithNoWaitingCallIsNotRemembered) {
    std::promise<void> sendNow;
    CLoopbackPeer peer(AF_INET, [&](int fd) {
        sendNow.get_future().wait_for(TEST_WAIT_LIMIT);
        SendAll(fd, "+OK late\r\n");
        ReadUntilClosed(fd);
    });
    CPopSocket socket;
    ASSERT_TRUE(ConnectTo(socket, peer));
    socket.CancelBlockingCall();
    socket.CancelBlockingCall();

    std::string received;
    std::thread receiver([&] { received = ReceiveOnce(socket); });
    // Give a stale cancel every chance to end the wait before the data comes.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    sendNow.set_value();
    receiver.join();
    EXPECT_EQ(received, "+OK late\r\n");
}

TEST(PopSocketTest, CancelFlagAlreadySetInterruptsTheNextWait) {
    CLoopbackPeer peer(AF_INET, [&](int fd) { ReadUntilClosed(fd); });
    // Set before Receive is called, so no second thread is needed: the flag counts whenever it was
    // set, unlike CancelBlockingCall.
    std::atomic<bool> bCancel{true};
    CPopSocket socket;
    ASSERT_TRUE(ConnectTo(socket, peer));
    socket.SetCancelFlag(&bCancel);
    char buffer[8];
    EXPECT_EQ(socket.Receive(buffer, sizeof buffer), -1);
    EXPECT_EQ(PopSocketLastError(), SOCKET_ERROR_INTERRUPTED);
    socket.SetCancelFlag(nullptr);
}

// Gives bytes whose loss, repetition or reordering shows up. Steps of 7 letters give a, h, o, v, c
// and repeat every 26 bytes; i / 4096 adds one more letter per 4096-byte block, so byte 4096 is
// 'v' where the plain steps would give 'u'.
std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>('a' + (i * 7 + i / 4096) % 26);
    }
    return bytes;
}

// A reply far longer than one read from the connection, taken in the session's pieces while
// it still arrives: every byte once, in order.
TEST(PopSocketTest, LongReplyInSmallPiecesArrivesWhole) {
    // The extra 123 bytes make the total no multiple of 256, so a short rest at the end is covered
    // too.
    const std::string payload = Pattern(1024 * 1024 + 123);
    CLoopbackPeer peer(AF_INET, [&](int fd) { SendAll(fd, payload); });
    CPopSocket socket;
    ASSERT_TRUE(ConnectTo(socket, peer));
    std::string received;
    for (std::string piece; !(piece = ReceiveOnce(socket, 256)).empty();) {
        received += piece;
    }
    // Compared inside EXPECT_TRUE so that a failure prints the size and not a megabyte of text.
    EXPECT_TRUE(received == payload) << "received " << received.size() << " bytes";
}

// Read in place, as the pipelined listing does: what is not consumed stays ahead of every later
// read, however far it outgrows one read from the connection, and the close comes after it.
TEST(PopSocketTest, BytesLeftInPlaceStayAheadOfLaterReads) {
    const std::string payload = Pattern(200 * 1024 + 5);
    CLoopbackPeer peer(AF_INET, [&](int fd) { SendAll(fd, payload); });
    CPopSocket socket;
    ASSERT_TRUE(ConnectTo(socket, peer));
    EXPECT_TRUE(socket.Buffered().empty());
    int received = 0;
    while ((received = socket.ReceiveMore()) > 0) {
    }
    EXPECT_EQ(received, 0);
    EXPECT_TRUE(socket.Buffered() == payload) << socket.Buffered().size() << " bytes buffered";
    socket.Consume(7);
    EXPECT_EQ(socket.Buffered().size(), payload.size() - 7);
    EXPECT_EQ(ReceiveOnce(socket, 3), payload.substr(7, 3));
    socket.Consume(payload.size());  // more than is left: takes what is left
    EXPECT_TRUE(socket.Buffered().empty());
    char buffer[8];
    EXPECT_EQ(socket.Receive(buffer, sizeof buffer), 0);
}

TEST(PopSocketTest, LargeSendToASlowReaderCompletes) {
    // Meant to be far more than the connection buffers at once, so one Send has to wait for the
    // reader and go on, yet still report the full size and not a part of it.
    const std::string payload = Pattern(16 * 1024 * 1024);
    std::string received;
    CLoopbackPeer peer(AF_INET, [&](int fd) {
        // Start late and read in small pieces, so the sender has to wait for room many times.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        char buffer[4096];
        ssize_t n = 0;
        while ((n = recv(fd, buffer, sizeof buffer, 0)) > 0) {
            received.append(buffer, static_cast<std::size_t>(n));
        }
    });
    {
        // The end of this block closes the socket, which makes the peer's recv return 0 and lets
        // Join finish.
        CPopSocket socket;
        ASSERT_TRUE(ConnectTo(socket, peer));
        EXPECT_EQ(socket.Send(payload.data(), static_cast<int>(payload.size())),
                  static_cast<int>(payload.size()));
    }
    peer.Join();
    EXPECT_TRUE(received == payload) << "received " << received.size() << " bytes";
}

TEST(PopSocketTest, SendToAClosedPeerFailsWithoutASignal) {
    CLoopbackPeer peer(AF_INET, [](int) {});
    CPopSocket socket;
    ASSERT_TRUE(ConnectTo(socket, peer));
    peer.Join();
    char buffer[8];
    // Waits until the close has arrived, so the Send below surely starts on a connection that the
    // peer has left.
    EXPECT_EQ(socket.Receive(buffer, sizeof buffer), 0);
    // The system may still accept the first bytes after the peer has closed; a payload this large
    // keeps Send going until the failure reaches it.
    const std::string payload = Pattern(16 * 1024 * 1024);
    EXPECT_EQ(socket.Send(payload.data(), static_cast<int>(payload.size())), -1);
    // Which of the two errors comes depends on when the peer's reset arrives. A SIGPIPE would by
    // default have ended the test program before this line.
    EXPECT_TRUE(PopSocketLastError() == EPIPE || PopSocketLastError() == ECONNRESET)
        << PopSocketLastError();
}

TEST(PopSocketTest, CancelEndsAPendingConnect) {
    // A listener that never accepts and whose queue is full drops further connection
    // requests silently, so the next connect keeps waiting.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    ASSERT_EQ(listen(listener, 0), 0);
    std::vector<int> fillers;
    // With a backlog of 0 Linux still queues one connection, so the first filler takes that place
    // and the second finds the queue full.
    for (int i = 0; i < 2; ++i) {
        // Non-blocking, so that the connect that gets no answer returns at once and does not hold
        // up the test; its result does not matter.
        fillers.push_back(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        connect(fillers.back(), reinterpret_cast<sockaddr*>(&address), length);
    }

    CPopSocket socket;
    ASSERT_TRUE(socket.Create(AF_INET));
    std::atomic<bool> bDone{false};
    // Starts as true so that the check below passes only if Connect really returned false.
    bool bConnected = true;
    int error = 0;
    std::thread connector([&] {
        bConnected = socket.Connect(reinterpret_cast<sockaddr*>(&address), length);
        error = PopSocketLastError();
        bDone = true;
    });
    while (!bDone) {
        // Repeated for the same reason as in ReceiveWhileCancelling: the connector thread may not
        // be waiting yet.
        socket.CancelBlockingCall();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    connector.join();
    EXPECT_FALSE(bConnected);
    EXPECT_EQ(error, SOCKET_ERROR_INTERRUPTED);
    // The fillers and the listener stay open until the connector has ended; closing them sooner
    // could free the queue or get the attempt refused, and it would not end by the cancel.
    for (const int fd : fillers) {
        close(fd);
    }
    close(listener);
}

}  // namespace
