// SPDX-License-Identifier: GPL-3.0-or-later
// The end of the browser's part of the sign-in (RFC 8252, loopback redirect): a listener on
// 127.0.0.1 at a port the system chooses, to which the provider sends the browser back with
// the authorization code. It answers the browser with a short page and ignores any other
// request.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

struct SRedirectAnswer {
    enum EStatus {
        CODE,       // the provider granted: strCode, strState
        REFUSED,    // the provider (or the user) refused: strError says what it said
        NOT_OURS,   // no answer of a sign-in: another request
        TIMED_OUT,  // no answer within the time
        CANCELLED,
        FAILED,  // the listener failed: strError
    };
    EStatus status = NOT_OURS;
    std::string strCode;
    std::string strState;
    std::string strError;
};

// What the request target `target` of the redirect ("/?code=...&state=...", or
// "/?error=...&error_description=...") says. CODE, REFUSED or NOT_OURS (a path other than
// "/", or neither code nor error).
SRedirectAnswer ParseRedirectTarget(std::string_view target);

class COAuthRedirectListener {
public:
    COAuthRedirectListener() = default;
    ~COAuthRedirectListener();
    COAuthRedirectListener(const COAuthRedirectListener&) = delete;
    COAuthRedirectListener& operator=(const COAuthRedirectListener&) = delete;

    // Listens on 127.0.0.1 at a free port. False with the reason in `error`.
    bool Listen(std::string& error);
    // "http://127.0.0.1:PORT/", for the authorization request.
    std::string RedirectUri() const;

    // Serves the browser's requests until one brings the answer of the sign-in whose
    // "state" is `expectedState` (one with another state is answered and ignored), `limit`
    // has passed, or `cancel` is set.
    SRedirectAnswer Wait(std::chrono::milliseconds limit, const std::atomic<bool>& cancel,
                         const std::string& expectedState);

private:
    // Reads one request from the connection `fd`, answers it, and says what it brought.
    SRedirectAnswer Serve(int fd, const std::string& expectedState);

    int m_nFd = -1;
    std::uint16_t m_nPort = 0;
};
