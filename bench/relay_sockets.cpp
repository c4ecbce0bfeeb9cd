// SPDX-License-Identifier: GPL-3.0-or-later
#include "relay_sockets.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

// Blocking TCP helpers for IPv4 loopback. OpenRelayListener fills an SRelayListener, SignalStop
// makes its eventfd readable to wake the waiting threads, and CloseRelayListener releases both
// descriptors, so it belongs after those threads have ended. WriteAll loops because send may take
// only part of the data.
bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        // MSG_NOSIGNAL turns a vanished peer into an error return; without it SIGPIPE would by
        // default end the process.
        const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

void SendAtOnce(int fd) {
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

int ConnectToLoopback(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 &&
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        SendAtOnce(fd);
        return fd;
    }
    if (fd >= 0) {
        ::close(fd);
    }
    return -1;
}

bool OpenRelayListener(SRelayListener& listener, int backlog) {
    listener.nListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    listener.nStop = ::eventfd(0, EFD_CLOEXEC);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener.nListen < 0 || listener.nStop < 0 ||
        ::bind(listener.nListen, reinterpret_cast<const sockaddr*>(&address), sizeof address) !=
            0 ||
        ::listen(listener.nListen, backlog) != 0 ||
        ::getsockname(listener.nListen, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // Descriptors already made stay in the listener, for CloseRelayListener to close.
        return false;
    }
    // The bind asked for port 0, so only getsockname tells which port the kernel chose.
    listener.nPort = ntohs(address.sin_port);
    return true;
}

void SignalStop(const SRelayListener& listener) {
    if (listener.nStop >= 0) {
        // An eventfd write takes an eight-byte integer; the counter stays readable until read, so
        // an early stop is not lost.
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(listener.nStop, &one, sizeof one);
    }
}

void CloseRelayListener(SRelayListener& listener) {
    for (int* fd : {&listener.nListen, &listener.nStop}) {
        // Skips what was not opened or is already closed.
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    }
}
