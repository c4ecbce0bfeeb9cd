// SPDX-License-Identifier: GPL-3.0-or-later
// A network far away, on loopback: a relay to a server on this machine that holds every piece
// it passes on for a fixed time in each direction, so that a round trip costs twice that
// time while the bytes still flow as fast as they come. The connection's own handshake is
// not delayed (the kernel answers it), only what travels over it.
#pragma once

#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "relay_sockets.h"

class CDelayingRelay {
public:
    CDelayingRelay() = default;
    // Stops the relay and every connection it carries.
    ~CDelayingRelay();
    CDelayingRelay(const CDelayingRelay&) = delete;
    CDelayingRelay& operator=(const CDelayingRelay&) = delete;

    // Listens on 127.0.0.1 (a port the kernel chooses) and relays each connection to
    // `serverPort` there, holding each piece `oneWayMs` milliseconds. false when it cannot
    // listen.
    bool Start(std::uint16_t serverPort, int oneWayMs);
    std::uint16_t Port() const { return m_listener.nPort; }

private:
    void Serve();
    // Relays one accepted connection until both sides have closed or the relay stops.
    void Relay(int client);

    std::uint16_t m_nServerPort = 0;
    int m_nOneWayMs = 0;
    SRelayListener m_listener;
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<std::thread> m_connections;  // guarded by m_mutex
};
