// SPDX-License-Identifier: GPL-3.0-or-later
#include "capa_refusing_relay.h"

#include "relay_sockets.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <strings.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view CAPA_REFUSAL = "-ERR no capability list here\r\n";

// How long the relay keeps looking for the next piece without sleeping after one went
// through. A thread woken for every piece adds its wake-up to each of the two hops of a round
// trip (tens of microseconds on a busy machine, as much as the server's own answer takes);
// within a conversation the next piece comes well inside this time, so only the pause
// after the last one sleeps.
constexpr auto SPIN_TIME = std::chrono::milliseconds(2);

bool IsCapa(std::string_view line) {
    // The length test comes first, so the comparison stays inside the view. "capa\r\n" matches
    // too, while "CAPA\n" has 5 bytes and goes to the server.
    return line.size() == 6 && ::strncasecmp(line.data(), "CAPA\r\n", 6) == 0;
}

// Forwards the complete lines at the start of `pending` to `server` in as few writes as
// CAPA lines allow, answering those to `client`; what follows the last line stays. false when
// a write failed.
bool ForwardLines(std::string& pending, int client, int server) {
    std::size_t start = 0;  // the first line not yet forwarded
    std::size_t next = 0;   // where the line being looked at begins
    std::size_t end = 0;
    while ((end = pending.find('\n', next)) != std::string::npos) {
        const std::string_view line(pending.data() + next, end + 1 - next);
        if (IsCapa(line)) {
            if (!WriteAll(server, std::string_view(pending).substr(start, next - start)) ||
                !WriteAll(client, CAPA_REFUSAL)) {
                return false;
            }
            start = end + 1;
        }
        next = end + 1;
    }
    const bool bSent = WriteAll(server, std::string_view(pending).substr(start, next - start));
    pending.erase(0, next);
    return bSent;
}

}  // namespace

CCapaRefusingRelay::~CCapaRefusingRelay() {
    SignalStop(m_listener);
    if (m_thread.joinable()) {
        m_thread.join();
    }
    CloseRelayListener(m_listener);
}

bool CCapaRefusingRelay::Start(std::uint16_t serverPort) {
    m_nServerPort = serverPort;
    if (!OpenRelayListener(m_listener, 4)) {
        return false;
    }
    m_thread = std::thread([this] { Serve(); });
    return true;
}

void CCapaRefusingRelay::Serve() {
    for (;;) {
        pollfd fds[2] = {{m_listener.nListen, POLLIN, 0}, {m_listener.nStop, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 && errno != EINTR) {
            return;
        }
        if ((fds[1].revents & POLLIN) != 0) {
            return;
        }
        if ((fds[0].revents & POLLIN) != 0) {
            const int client = ::accept4(m_listener.nListen, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                Relay(client);
                ::close(client);
            }
        }
    }
}

void CCapaRefusingRelay::Relay(int client) {
    const int server = ConnectToLoopback(m_nServerPort);
    if (server < 0) {
        return;
    }
    SendAtOnce(client);
    SendAtOnce(server);
    std::string fromClient;  // what the client sent after its last complete line
    char buffer[16384];
    auto lastPiece = std::chrono::steady_clock::now();
    for (bool bOpen = true; bOpen;) {
        pollfd fds[3] = {{client, POLLIN, 0}, {server, POLLIN, 0}, {m_listener.nStop, POLLIN, 0}};
        const bool bSpin = std::chrono::steady_clock::now() - lastPiece < SPIN_TIME;
        const int ready = ::poll(fds, 3, bSpin ? 0 : -1);
        if (ready < 0) {
            bOpen = errno == EINTR;
            continue;
        }
        if (ready == 0) {
            continue;
        }
        lastPiece = std::chrono::steady_clock::now();
        if ((fds[2].revents & POLLIN) != 0) {
            break;
        }
        if ((fds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            const ssize_t n = ::recv(server, buffer, sizeof buffer, 0);
            bOpen = n > 0 && WriteAll(client, {buffer, static_cast<std::size_t>(n)});
        }
        if (bOpen && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            bOpen = n > 0;
            if (bOpen) {
                // Whole lines only, so CAPA is recognised however the client's bytes arrive.
                fromClient.append(buffer, static_cast<std::size_t>(n));
                bOpen = ForwardLines(fromClient, client, server);
            }
        }
    }
    ::close(server);
}
