// SPDX-License-Identifier: GPL-3.0-or-later
#include "delaying_relay.h"

#include "relay_sockets.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <deque>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// A piece on its way: where it goes and when.
struct SPiece {
    Clock::time_point due;
    std::string bytes;
};

// One direction of a connection.
struct SLane {
    int from = -1;
    int to = -1;
    // Ordered by due time, since each piece is stamped on arrival with the same hold, so looking
    // at the front is enough.
    std::deque<SPiece> pieces;
    bool bEnded = false;     // `from` has closed: once the pieces are out, `to` is shut
    bool bShutDown = false;  // ... and it has been
};

// Passes on every piece of `lane` that is due; false when the far side has gone.
bool Deliver(SLane& lane) {
    while (!lane.pieces.empty() && lane.pieces.front().due <= Clock::now()) {
        if (!WriteAll(lane.to, lane.pieces.front().bytes)) {
            return false;
        }
        lane.pieces.pop_front();
    }
    // The close is passed on only after the last held piece, and only for this direction, so the
    // other lane can still carry a reply.
    if (lane.bEnded && lane.pieces.empty() && !lane.bShutDown) {
        ::shutdown(lane.to, SHUT_WR);
        lane.bShutDown = true;
    }
    return true;
}

}  // namespace

CDelayingRelay::~CDelayingRelay() {
    // One signal reaches the accept thread and the connections, as they poll nStop without reading
    // it. The accept thread is joined first so that no connection is added while the others are
    // joined; the listener closes last because they still poll it.
    SignalStop(m_listener);
    if (m_thread.joinable()) {
        m_thread.join();
    }
    {
        std::lock_guard lock(m_mutex);
        for (std::thread& connection : m_connections) {
            connection.join();
        }
    }
    CloseRelayListener(m_listener);
}

bool CDelayingRelay::Start(std::uint16_t serverPort, int oneWayMs) {
    m_nServerPort = serverPort;
    m_nOneWayMs = oneWayMs;
    if (!OpenRelayListener(m_listener, 16)) {
        return false;
    }
    // Started after the fields and the listener are set, as Serve and Relay read them without a
    // lock.
    m_thread = std::thread([this] { Serve(); });
    return true;
}

void CDelayingRelay::Serve() {
    for (;;) {
        pollfd fds[2] = {{m_listener.nListen, POLLIN, 0}, {m_listener.nStop, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if ((fds[1].revents & POLLIN) != 0) {
            return;
        }
        const int client = ::accept4(m_listener.nListen, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            continue;
        }
        SendAtOnce(client);
        std::lock_guard lock(m_mutex);
        m_connections.emplace_back([this, client] { Relay(client); });
    }
}

void CDelayingRelay::Relay(int client) {
    const int server = ConnectToLoopback(m_nServerPort);
    if (server < 0) {
        ::close(client);
        return;
    }
    const auto hold = std::chrono::milliseconds(m_nOneWayMs);
    SLane lanes[2] = {{client, server, {}, false, false}, {server, client, {}, false, false}};
    char buffer[65536];
    for (;;) {
        bool bSound = Deliver(lanes[0]) && Deliver(lanes[1]);
        if (!bSound || (lanes[0].bShutDown && lanes[1].bShutDown)) {
            break;
        }
        // Wait for the next piece to read or the next one due, whichever comes first.
        int wait = -1;
        for (const SLane& lane : lanes) {
            if (!lane.pieces.empty()) {
                // Rounded up, so 0.4 ms left waits 1 ms; rounded down to 0, poll would return at
                // once and the loop would spin until the piece is due. An overdue piece is clamped
                // to 0, as a negative timeout waits without end.
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(
                    lane.pieces.front().due - Clock::now());
                const int ms = static_cast<int>(std::max<std::int64_t>(left.count(), 0));
                wait = wait < 0 ? ms : std::min(wait, ms);
            }
        }
        // poll skips a descriptor of -1, so a side that has ended, and would stay readable, no
        // longer wakes the loop.
        pollfd fds[3] = {{lanes[0].bEnded ? -1 : client, POLLIN, 0},
                         {lanes[1].bEnded ? -1 : server, POLLIN, 0},
                         {m_listener.nStop, POLLIN, 0}};
        const int ready = ::poll(fds, 3, wait);
        if (ready < 0 && errno != EINTR) {
            break;
        }
        // Stopping drops the pieces still held.
        if (ready > 0 && (fds[2].revents & POLLIN) != 0) {
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // After an interrupted or timed-out poll nothing is read; the next turn of the outer
            // loop delivers what is due.
            if (ready <= 0 || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
                continue;
            }
            const ssize_t n = ::recv(lanes[i].from, buffer, sizeof buffer, 0);
            if (n > 0) {
                // Stamped as it is read: pieces arriving at 0 and 5 ms with a 10 ms hold fall due
                // at 10 and 15, so the delay does not add up from piece to piece.
                lanes[i].pieces.push_back(
                    {Clock::now() + hold, std::string(buffer, static_cast<std::size_t>(n))});
            } else if (n == 0 || errno != EINTR) {
                // A receive error counts as a close, so what was read before it is still
                // delivered.
                lanes[i].bEnded = true;
            }
        }
    }
    ::close(server);
    ::close(client);
}
