// SPDX-License-Identifier: GPL-3.0-or-later
// The far end of a test connection: a loopback listener on a kernel-chosen port that accepts
// one connection on its own thread and hands it to the test's code.
#pragma once

#include <sys/socket.h>

#include <functional>
#include <string>
#include <thread>

class CLoopbackPeer {
public:
    using Body = std::function<void(int fd)>;

    // Listens on 127.0.0.1 (AF_INET) or ::1 (AF_INET6). When a client connects, `body` runs
    // with the connection on the peer's thread; the connection is closed when it returns.
    // `bufferBytes`, when not 0, makes the connection's kernel buffers that small, so that a
    // peer that reads or writes slowly soon holds the client up.
    CLoopbackPeer(int family, Body body, int bufferBytes = 0);
    // Stops listening (a peer still waiting for its client gives up) and waits for the body.
    ~CLoopbackPeer();
    CLoopbackPeer(const CLoopbackPeer&) = delete;
    CLoopbackPeer& operator=(const CLoopbackPeer&) = delete;

    // false when the loopback address of the family cannot be used here.
    bool Listening() const { return m_nListener >= 0; }
    const sockaddr* Address() const { return reinterpret_cast<const sockaddr*>(&m_address); }
    socklen_t AddressLength() const { return m_nAddressLength; }

    // Waits for the body to finish.
    void Join();

private:
    int m_nListener = -1;
    sockaddr_storage m_address{};
    socklen_t m_nAddressLength = 0;
    std::thread m_thread;
};

// Blocking helpers for the peer side.
bool SendAll(int fd, const std::string& bytes);
// Everything the client sends until it closes the connection.
std::string ReadUntilClosed(int fd);
