// SPDX-License-Identifier: GPL-3.0-or-later
#include "loopback_peer.h"

#include <netinet/in.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

// Runs the server end of a test connection. The constructor binds and listens on the calling
// thread, so a client may connect as soon as it returns; a second thread then accepts one
// connection, runs the body on it and closes it. If setup fails, the listener stays -1 and no
// thread starts, which callers must check through Listening().
CLoopbackPeer::CLoopbackPeer(int family, Body body, int bufferBytes) {
    m_nListener = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_nListener >= 0 && bufferBytes > 0) {
        // Set before listening, so the connection starts with them.
        setsockopt(m_nListener, SOL_SOCKET, SO_RCVBUF, &bufferBytes, sizeof bufferBytes);
        setsockopt(m_nListener, SOL_SOCKET, SO_SNDBUF, &bufferBytes, sizeof bufferBytes);
    }
    if (family == AF_INET6) {
        auto& address = reinterpret_cast<sockaddr_in6&>(m_address);
        address.sin6_family = AF_INET6;
        address.sin6_addr = in6addr_loopback;
        m_nAddressLength = sizeof address;
    } else {
        auto& address = reinterpret_cast<sockaddr_in&>(m_address);
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_nAddressLength = sizeof address;
    }
    // The port is still zero at bind, so the kernel picks one; getsockname then writes it into
    // m_address, where Address() hands it to clients.
    if (m_nListener < 0 ||
        bind(m_nListener, reinterpret_cast<sockaddr*>(&m_address), m_nAddressLength) != 0 ||
        getsockname(m_nListener, reinterpret_cast<sockaddr*>(&m_address), &m_nAddressLength) != 0 ||
        listen(m_nListener, 4) != 0) {
        if (m_nListener >= 0) {
            close(m_nListener);
        }
        m_nListener = -1;
        return;
    }
    m_thread = std::thread([listener = m_nListener, body = std::move(body)] {
        // The peer may write to a client that has gone (OpenSSL's server side writes with
        // write()); that must fail here, not end the test. Only this thread is shielded.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            return;
        }
        body(fd);
        close(fd);
    });
}

CLoopbackPeer::~CLoopbackPeer() {
    if (m_nListener >= 0) {
        shutdown(m_nListener, SHUT_RDWR);  // wakes an accept that no client will answer
    }
    // Joined before the close, so the descriptor number cannot be reused while the thread may
    // still accept on it. A body already running is not interrupted and has to return by itself.
    Join();
    if (m_nListener >= 0) {
        close(m_nListener);
    }
}

void CLoopbackPeer::Join() {
    // False after a failed setup or an earlier Join, so the destructor may follow an explicit
    // call.
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

bool SendAll(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // One send may take only part of the bytes, hence the loop from the current offset.
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

std::string ReadUntilClosed(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t n = 0;
    // Zero is the client's orderly close and -1 an error; both end the loop and keep what came
    // before.
    while ((n = recv(fd, buffer, sizeof buffer, 0)) > 0) {
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}
