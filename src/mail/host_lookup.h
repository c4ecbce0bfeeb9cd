// SPDX-License-Identifier: GPL-3.0-or-later
// The asynchronous lookup of the POP3 server's address and the process-wide record that keeps
// its result for every later connection.
#pragma once

#include <sys/socket.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/window_system.h"

// One resolved server address; the port is left 0 (ServerPort supplies it).
struct SHostAddress {
    int family = 0;  // AF_INET or AF_INET6
    sockaddr_storage address{};
    socklen_t length = 0;
};

// Error codes carried in the high 16 bits of WM_HOST_RESOLVED's lParam (0 = success).
inline constexpr std::uint16_t HOST_ERROR_NOT_FOUND = 11001;    // no such host
inline constexpr std::uint16_t HOST_ERROR_TRY_AGAIN = 11002;    // temporary resolver failure
inline constexpr std::uint16_t HOST_ERROR_NO_RECOVERY = 11003;  // resolver failed for good
inline constexpr std::uint16_t HOST_ERROR_NO_DATA = 11004;      // name known, no address

// Starts a lookup of `serverName` (unchanged, no trimming) on a short-lived thread. A numeric
// IPv4 or IPv6 address is taken as it is, without any lookup. When done, the result goes into
// the process-wide record and WM_HOST_RESOLVED (wParam = handle, lParam = MAKELPARAM(bytes
// used, error)) is posted to `window` through `windows.PostMessage`. Returns the handle (never
// 0, unique), 0 when the lookup could not be launched. `windows` must stay alive until the
// answer has been posted or the lookup is cancelled.
UINT_PTR StartHostLookup(IWindowSystem& windows, HWND window, const std::string& serverName);

// Drops the result of lookup `handle`: once this returns, nothing more is posted for it and
// the record is not changed by it. true when the lookup was still running; false when it had
// already finished (its WM_HOST_RESOLVED may still be queued, so the receiver compares wParam
// with the handle it is waiting for) or the handle is unknown.
bool CancelHostLookup(UINT_PTR handle);

// The first address of the record after the last successful lookup; nullopt before one has
// succeeded.
std::optional<SHostAddress> ResolvedHostAddress();

// Every address of the record, in the order to try them (RFC 8305): the resolver's first,
// then IPv6 and IPv4 in turn, each family in the resolver's order. Empty before a lookup has
// succeeded.
std::vector<SHostAddress> ResolvedHostAddresses();

// What looks names up: fills `addresses` with every TCP address of `name` in the order the
// resolver prefers them; 0, or a HOST_ERROR_* code.
using HostResolver =
    std::function<std::uint16_t(const std::string& name, std::vector<SHostAddress>& addresses)>;
// Puts `resolver` in the place of the system's for names from the next lookup on (numeric
// addresses never reach a resolver); an empty one puts the system's back. For tests, which
// must not depend on the machine's name service.
void SetHostResolver(HostResolver resolver);

// The server's port in host byte order: `configured` when non-zero, else the service "pop3"
// (security 0 or 1) or "pop3s" (security 2) from the system's service list, else 110 or 995.
uint16_t ServerPort(int security, int configured);
