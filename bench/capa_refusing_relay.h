// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in for a POP3 server without RFC 2449 capabilities: it relays one connection at a
// time to a real server on loopback and answers CAPA itself with -ERR, so the clients meet
// exactly the real server's replies to everything else. Both clients of a comparison pass it, so
// it forwards each piece at once and looks for the next one without sleeping for a moment
// after each, adding little to a round trip.
#pragma once

#include <cstdint>
#include <thread>

#include "relay_sockets.h"

class CCapaRefusingRelay {
public:
    CCapaRefusingRelay() = default;
    // Stops the relay.
    ~CCapaRefusingRelay();
    CCapaRefusingRelay(const CCapaRefusingRelay&) = delete;
    CCapaRefusingRelay& operator=(const CCapaRefusingRelay&) = delete;

    // Listens on 127.0.0.1 (a port the kernel chooses) and relays to `serverPort` there.
    // false when it cannot listen.
    bool Start(std::uint16_t serverPort);
    std::uint16_t Port() const { return m_listener.nPort; }

private:
    void Serve();
    // Relays one accepted connection until either side closes it or the relay stops.
    void Relay(int client);

    std::uint16_t m_nServerPort = 0;
    SRelayListener m_listener;
    std::thread m_thread;
};
