// SPDX-License-Identifier: GPL-3.0-or-later
// What the benchmark's relays share: a loopback listener with a stop signal, the connection
// onward to the server, and blocking writes of whole pieces.
#pragma once

#include <cstdint>
#include <string_view>

// Writes all of `data`; false when the peer has gone.
bool WriteAll(int fd, std::string_view data);

// Sends each piece at once, never held back for an acknowledgement.
void SendAtOnce(int fd);

// A connection to 127.0.0.1 at `port` that sends at once, or -1.
int ConnectToLoopback(std::uint16_t port);

// A listener on 127.0.0.1 at a port the kernel chooses and an eventfd that tells the relay
// to stop.
struct SRelayListener {
    int nListen = -1;
    int nStop = -1;
    std::uint16_t nPort = 0;
};
// Opens `listener`; false when it cannot listen.
bool OpenRelayListener(SRelayListener& listener, int backlog);
// Signals the stop (the threads that wait on it end; joining them is the caller's).
void SignalStop(const SRelayListener& listener);
// Closes what OpenRelayListener opened.
void CloseRelayListener(SRelayListener& listener);
